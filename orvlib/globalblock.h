// A movable global block locked for the life of one scope.
#pragma once
#include <windows.h>

#include <cstddef>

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

} // namespace orvlib
