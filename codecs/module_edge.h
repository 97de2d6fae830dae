// What the three module edges share: the caller's info block locked for one
// call, and the message box of a failed load.
#pragma once
#include <windows.h>

#include "codec_common.h"
#include "orv/dibtypes.h"
#include "orv/lockedblock.h"
#include "orv/pixbuf.h"

namespace orvcodec {

using orv::LockedInfo;

// Runs a core reader on a copy of the block, so a refused file leaves the
// caller's block as it was, and shows the reason when asked to. The cores
// refuse what they cannot allocate; should anything still throw, it stops
// here as a failed load, since an exception leaving the export would end the
// caller's program. read(fileName, block, err) is a core reader, or one bound
// to a spare buffer.
template <class Read>
BYTE* LoadThroughCore(Read read, const char* fileName, HGLOBAL info, int messages,
                      const char* caption) {
    CodecError err;
    uint8_t* pixels = nullptr;
    SetPopulate(orv::MakePresent);
    {
        LockedInfo locked(info);
        if (!locked.data || !fileName) {
            err.say("The image could not be loaded.");
        } else {
            orv::InfoBlock result = *locked.data;
            try {
                pixels = read(fileName, &result, &err);
            } catch (...) {
                err.say("There is not enough memory to load the image.");
            }
            if (pixels) *locked.data = result;
        }
    }
    if (!pixels && messages == 1)
        MessageBoxA(nullptr, err.set ? err.text : "The image could not be loaded.", caption,
                    MB_OK | MB_ICONHAND);
    return pixels;
}

// A load export offered a spare buffer: the core reader with the buffer
// (null or too small: a new one, as the plain export).
template <class ReadInto>
BYTE* LoadIntoThroughCore(ReadInto read, const char* fileName, HGLOBAL info, int messages,
                          BYTE* spare, SIZE_T spareBytes, const char* caption) {
    orv::PixReuse reuse;
    reuse.buffer = spare;
    reuse.bytes = spare ? uint64_t(spareBytes) : 0;
    return LoadThroughCore([&](const char* name, orv::InfoBlock* block,
                               CodecError* err) { return read(name, block, err, &reuse); },
                           fileName, info, messages, caption);
}

// A private copy of the caller's block for a writer, so that nothing a
// library does can reach the caller's header or table.
inline bool CopyInfo(HGLOBAL info, orv::InfoBlock* out) {
    LockedInfo locked(info);
    if (!locked.data) return false;
    *out = *locked.data;
    return true;
}

// Runs write(copy of the block, err) for a save export: 1 when it returns
// true, else 0. An exception stops here as a failed save (the writer's
// temporary file goes with it, the old file stays), never leaving the export.
template <class Write> int SaveThroughCore(const char* fileName, HGLOBAL info, Write write) {
    try {
        orv::InfoBlock copy;
        if (!fileName || !CopyInfo(info, &copy)) return 0;
        CodecError err;
        return write(copy, &err) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

} // namespace orvcodec
