// Helpers shared by the library's Win32 files: global blocks locked for the
// life of one scope, and the caller's progress callbacks as the cores take them.
#pragma once
#include <windows.h>

#include <cstddef>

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

// Locks a global block for one scope as a T; data is null when the handle is
// null, the lock fails or the block is smaller than a T.
template <typename T> struct LockedBlock {
    HGLOBAL handle;
    T* data = nullptr;
    explicit LockedBlock(HGLOBAL h) : handle(h) {
        if (!h) return;
        void* p = GlobalLock(h);
        if (p && GlobalSize(h) < sizeof(T)) {
            GlobalUnlock(h);
            p = nullptr;
        }
        data = static_cast<T*>(p);
    }
    ~LockedBlock() {
        if (data) GlobalUnlock(handle);
    }
    LockedBlock(const LockedBlock&) = delete;
    LockedBlock& operator=(const LockedBlock&) = delete;
};

inline Progress ProgressOf(ProgressBeginProc begin, ProgressStepProc step, ProgressEndProc end) {
    return Progress{begin, step, end};
}

} // namespace orvlib
