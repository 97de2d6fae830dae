// What the three module edges share: the caller's info block locked for one
// call, and the message box of a failed load.
#pragma once
#include <windows.h>

#include "codec_common.h"
#include "orv/dibtypes.h"
#include "orv/lockedblock.h"

namespace orvcodec {

using orv::LockedInfo;

using CoreRead = uint8_t* (*)(const char*, orv::InfoBlock*, CodecError*);

// Locking a range makes its pages present in one call instead of one fault
// per page; they stay present once unlocked. Where the system refuses the
// lock (a working-set quota) the pages simply fault in as they are written.
inline void PopulatePages(void* start, size_t bytes) {
    if (VirtualLock(start, bytes)) VirtualUnlock(start, bytes);
}

// Runs a core reader on a copy of the block, so a refused file leaves the
// caller's block as it was, and shows the reason when asked to.
inline BYTE* LoadThroughCore(CoreRead read, const char* fileName, HGLOBAL info, int messages,
                             const char* caption) {
    CodecError err;
    uint8_t* pixels = nullptr;
    SetPopulate(PopulatePages);
    {
        LockedInfo locked(info);
        if (!locked.data || !fileName) {
            err.say("The image could not be loaded.");
        } else {
            orv::InfoBlock result = *locked.data;
            pixels = read(fileName, &result, &err);
            if (pixels) *locked.data = result;
        }
    }
    if (!pixels && messages == 1)
        MessageBoxA(nullptr, err.set ? err.text : "The image could not be loaded.", caption,
                    MB_OK | MB_ICONHAND);
    return pixels;
}

// A private copy of the caller's block for a writer, so that nothing a
// library does can reach the caller's header or table.
inline bool CopyInfo(HGLOBAL info, orv::InfoBlock* out) {
    LockedInfo locked(info);
    if (!locked.data) return false;
    *out = *locked.data;
    return true;
}

} // namespace orvcodec
