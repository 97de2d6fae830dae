// Helpers shared by the library's Win32 files: global blocks locked for the
// life of one scope, and the caller's progress callbacks as the cores take them.
#pragma once
#include <windows.h>

#include <cstddef>

#include "orv/lockedblock.h"
#include "orvlib.h"
#include "progress.h"

namespace orvlib {

struct GlobalLockGuard {
    HGLOBAL handle;
    void* data;
    explicit GlobalLockGuard(HGLOBAL h) : handle(h), data(h ? GlobalLock(h) : nullptr) {}
    ~GlobalLockGuard() {
        if (data) GlobalUnlock(handle);
    }
    GlobalLockGuard(const GlobalLockGuard&) = delete;
    GlobalLockGuard& operator=(const GlobalLockGuard&) = delete;
    size_t size() const { return data ? GlobalSize(handle) : 0; }
};

using orv::LockedBlock;

inline Progress ProgressOf(ProgressBeginProc begin, ProgressStepProc step, ProgressEndProc end) {
    return Progress{begin, step, end};
}

} // namespace orvlib
