// An info block locked for the life of one scope; block is null when the
// handle is null or cannot be locked.
#pragma once
#include <windows.h>

#include "orv/dibtypes.h"

struct LockedInfo {
    HGLOBAL handle;
    orv::InfoBlock* block;
    explicit LockedInfo(HGLOBAL h)
        : handle(h), block(h ? static_cast<orv::InfoBlock*>(GlobalLock(h)) : nullptr) {}
    ~LockedInfo() {
        if (block) GlobalUnlock(handle);
    }
    LockedInfo(const LockedInfo&) = delete;
    LockedInfo& operator=(const LockedInfo&) = delete;
};
