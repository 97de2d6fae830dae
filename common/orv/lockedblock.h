// A global memory block locked for the life of one scope, as the record T.
// data is null when the handle is null, the lock fails or the block is
// smaller than a T, so a short block is never read or written as a whole
// record (the loaders write an info block's colour table). Windows only.
#pragma once
#include <windows.h>

#include "orv/dibtypes.h"

namespace orv {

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

using LockedInfo = LockedBlock<InfoBlock>;

} // namespace orv
