// The exports: lock the caller's info block, run the platform-free core
// and show what it reported.
#include "trifmt.h"

#include <cstdio>

#include "orv/dibtypes.h"
#include "orv/lockedblock.h"
#include "orv/pixbuf.h"
#include "pcx.h"
#include "ppm.h"
#include "tga.h"

namespace {

// Shows each diagnostic as a message box with no owner and the system's
// default caption, or writes it to standard error when it is a stream one.
void Report(const trifmt::Diagnostics& diags) {
    for (int i = 0; i < diags.count; ++i) {
        char text[256];
        trifmt::FormatDiagnostic(diags.items[i], text, sizeof text);
        switch (trifmt::SinkOf(diags.items[i].code)) {
        case trifmt::kSinkStream:
            std::fputs(text, stderr);
            break;
        case trifmt::kSinkBoxError:
            MessageBoxA(nullptr, text, nullptr, MB_OK | MB_ICONERROR);
            break;
        case trifmt::kSinkBox:
            MessageBoxA(nullptr, text, nullptr, MB_OK);
            break;
        }
    }
}

using orv::LockedInfo;

// read(fileName, block, diags): a core reader, or one bound to a spare buffer.
template <class Read> BYTE* Load(Read read, const char* fileName, HGLOBAL info, int messages) {
    LockedInfo locked(info);
    trifmt::Diagnostics diags;
    uint8_t* pixels = nullptr;
    if (locked.data) {
        // The core writes into a copy so that a refused file leaves the
        // caller's block as it was.
        orv::InfoBlock result = *locked.data;
        pixels = read(fileName, &result, &diags);
        if (pixels) *locked.data = result;
    }
    if (messages == 1) Report(diags);
    return pixels;
}

} // namespace

BYTE* TGALoad(const char* fileName, HGLOBAL info, int messages) {
    return Load(trifmt::TgaRead, fileName, info, messages);
}

int TGASave(const char* fileName, HGLOBAL info, BYTE* pixels) {
    LockedInfo locked(info);
    if (!locked.data) return 0;
    trifmt::SaveStatus status = trifmt::TgaWrite(fileName, locked.data->h, pixels);
    if (status == trifmt::kSaveCannotCreate) {
        trifmt::Diagnostics diags;
        diags.add(trifmt::kDiagTgaSaveOpen);
        Report(diags);
    }
    return status == trifmt::kSaveOk ? 1 : 0;
}

BYTE* PPMLoad(const char* fileName, HGLOBAL info, int messages) {
    return Load(trifmt::PpmRead, fileName, info, messages);
}

BYTE* PPMLoadInto(const char* fileName, HGLOBAL info, int messages, BYTE* spare,
                  SIZE_T spareBytes) {
    orv::PixReuse reuse;
    reuse.buffer = spare;
    reuse.bytes = spare ? uint64_t(spareBytes) : 0;
    return Load(
        [&reuse](const char* name, orv::InfoBlock* block, trifmt::Diagnostics* diags) {
            return trifmt::PpmReadInto(name, block, diags, &reuse);
        },
        fileName, info, messages);
}

int PPMSave(const char* fileName, HGLOBAL info, BYTE* pixels, int mode) {
    LockedInfo locked(info);
    if (!locked.data) return 0;
    // Text files keep the CR LF line ends of a text-mode stream.
    return trifmt::PpmWrite(fileName, locked.data->h, pixels, mode, true) == trifmt::kSaveOk ? 1
                                                                                             : 0;
}

BYTE* PCXLoad(const char* fileName, HGLOBAL info, int messages) {
    return Load(trifmt::PcxRead, fileName, info, messages);
}

int PCXSave(const char* fileName, HGLOBAL info, BYTE* pixels) {
    LockedInfo locked(info);
    if (!locked.data) return 0;
    locked.data->h.biSize = sizeof(orv::DibHeader);
    return trifmt::PcxWrite(fileName, *locked.data, pixels) == trifmt::kSaveOk ? 1 : 0;
}
