// The save dispatch. Writers always get their own copy of the info block, so
// none of them can change the document's header; images of 1 and 4 bits are
// narrowed into a separate buffer, never in place.
#include <cstring>

#include "codec_link.h"
#include "document/document.h"
#include "fileio.h"
#include "orv/lockedblock.h"
#include "nearest.h"
#include "orv/pixbuf.h"
#include "prefs.h"
#include "shell/settings.h"
#include "shell/shell.h"
#include "trifmt.h"

using orv::LockedInfo;

int (*gGrayScaleForJpeg)(HWND owner) = nullptr;

namespace {

constexpr char kGifReducedText[] =
    "GIF format supports only 256 colors or less\nGif was saved as 8 bit(256 color) image";
constexpr char kCcittText[] =
    "CCITT TIFF types of TIFF compression can save only 1 BPP (Black and White) image.";

int Clamp(int v, int lo, int hi) {
    return v < lo ? lo : v > hi ? hi : v;
}

struct SavePrefs {
    int jpegQuality;
    int jpegSmoothing;
    int pngValue;
    int tiffValue;
    int gifChoice;
    int gifNewIndex;
};

// The preferences as the writers may use them: every value inside the range
// its library accepts, whatever the settings file or the dialog's edits
// left there (a smoothing factor above 100 makes libjpeg write a broken file).
SavePrefs CurrentPrefs() {
    SavePrefs p;
    p.jpegQuality = PrefJpegQuality();
    p.jpegSmoothing = PrefJpegSmoothing();
    p.pngValue = PrefPngCompression();
    p.tiffValue = PrefTiffCompression();
    p.gifChoice = PrefGifTransparency();
    p.gifNewIndex = PrefGifNewTransparentIndex();
    return p;
}

// A writer's own copy of the header, and the buffer it is to write: the
// image's own pixels, or a narrowed or widened copy that is freed again.
struct WriterInput {
    HGLOBAL info = nullptr;
    BYTE* pixels = nullptr;
    BYTE* owned = nullptr;
    uint64_t ownedBytes = 0;

    WriterInput() = default;
    WriterInput(const WriterInput&) = delete;
    WriterInput& operator=(const WriterInput&) = delete;
    ~WriterInput() {
        orv::PixFree(owned, ownedBytes);
        if (info) GlobalFree(info);
    }
};

// Prepares the image at the given bits per pixel: the 8- or 24-bit image
// as it is, an 8-bit one of logical depth 1 or 4 packed to that depth, or
// an 8-bit one widened to 24 bits through its table.
bool PrepareWriter(HGLOBAL info, BYTE* pixels, int bits, WriterInput* in) {
    in->info = CopyHandle(info);
    if (!in->info) return false;
    LockedInfo lock(in->info);
    if (!lock.data) return false;
    orv::DibHeader& h = lock.data->h;
    if (bits == h.biBitCount) {
        in->pixels = pixels;
        return true;
    }
    if (h.biBitCount != 8 || (bits != 1 && bits != 4 && bits != 24)) return false;
    uint64_t bytes = 0;
    if (!orv::ImageBytes(h.biWidth, h.biHeight, bits, &bytes)) return false;
    // Commit 0: the source header and buffer stay as they are.
    in->owned = changeBits(info, pixels, 8, BYTE(bits), 0);
    if (!in->owned) return false;
    in->ownedBytes = bytes;
    in->pixels = in->owned;
    h.biBitCount = WORD(bits);
    h.biSizeImage = DWORD(bytes);
    h.biClrUsed = bits == 24 ? 256 : 1u << bits;
    return true;
}

// The bits a narrowing writer gets for a logical depth.
int NarrowBits(int depth, int inMemoryBits) {
    return depth == 1 || depth == 4 ? depth : inMemoryBits;
}

int InMemoryBits(HGLOBAL info) {
    LockedInfo lock(info);
    return lock.data ? lock.data->h.biBitCount : 0;
}

void ReportSaveFailure() {
    KovMessages(gShell.mainWindow, 8012, nullptr, MB_ICONHAND);
}

bool SaveBmp(const char* path, HGLOBAL info, BYTE* pixels, int depth) {
    WriterInput in;
    return PrepareWriter(info, pixels, NarrowBits(depth, InMemoryBits(info)), &in) &&
           SaveDIB(path, in.info, in.pixels, gDocumentLinks.progressBegin,
                   gDocumentLinks.progressStep, gDocumentLinks.progressEnd) != 0;
}

bool SavePcx(const char* path, HGLOBAL info, BYTE* pixels, int depth) {
    WriterInput in;
    return PrepareWriter(info, pixels, NarrowBits(depth, InMemoryBits(info)), &in) &&
           PCXSave(path, in.info, in.pixels) != 0;
}

bool SavePpm(const char* path, HGLOBAL info, BYTE* pixels) {
    WriterInput in;
    return PrepareWriter(info, pixels, 24, &in) && PPMSave(path, in.info, in.pixels, 0) != 0;
}

bool SaveTga(const char* path, HGLOBAL info, BYTE* pixels) {
    WriterInput in;
    return PrepareWriter(info, pixels, 24, &in) && TGASave(path, in.info, in.pixels) != 0;
}

#if ORV_HAVE_CODECS
bool IsCcitt(int tiffValue) {
    return tiffValue == 2 || tiffValue == 3 || tiffValue == 4 || tiffValue == 32771;
}

bool SaveTiff(const char* path, HGLOBAL info, BYTE* pixels, int depth, int value) {
    WriterInput in;
    return PrepareWriter(info, pixels, NarrowBits(depth, InMemoryBits(info)), &in) &&
           _TIFFSave(path, in.info, in.pixels, value) != 0;
}

bool SavePng(const char* path, HGLOBAL info, BYTE* pixels, int value) {
    WriterInput in;
    return PrepareWriter(info, pixels, InMemoryBits(info), &in) &&
           PNGSave(path, in.info, in.pixels, value, 0) != 0;
}

// Palette images go out as grey: the copy takes the grey ramp (the
// document keeps its own depth and table).
bool SaveJpeg(const char* path, HGLOBAL info, BYTE* pixels, int depth, const SavePrefs& p) {
    WriterInput in;
    if (!PrepareWriter(info, pixels, InMemoryBits(info), &in)) return false;
    if (depth <= 8) {
        LockedInfo lock(in.info);
        if (!lock.data) return false;
        uint64_t bytes = lock.data->h.biSizeImage;
        in.owned = orv::PixAlloc(bytes);
        if (!in.owned) return false;
        in.ownedBytes = bytes;
        std::memcpy(in.owned, pixels, size_t(bytes));
        in.pixels = in.owned;
        LoadPalette(nullptr, in.info, in.pixels, 100, WORD(depth), gDocumentLinks.progressBegin,
                    gDocumentLinks.progressStep, gDocumentLinks.progressEnd);
    }
    return JPEGSave(path, in.info, in.pixels, p.jpegQuality, p.jpegSmoothing) != 0;
}
#endif

// The GIF rules. A 24-bit image is reduced to at most 256 colours for the
// file and, once the file is written, keeps the reduced colours itself: the
// returned buffer replaces the one passed in, under the same info block.
BYTE* SaveGif(const char* path, HGLOBAL info, BYTE* pixels, int depth, const SavePrefs& p,
              bool* ok) {
    ImageDocument& d = gDocument;
    int opaque = 1;
    if (p.gifChoice == 0) {
        opaque = d.gifTransparencyPresent ? 0 : 1;
    } else if (p.gifChoice == 2) {
        opaque = 2;
        d.gifTransparentIndex = p.gifNewIndex;
    }
    BYTE index = BYTE(Clamp(d.gifTransparentIndex, 0, 255));
    if (depth != 24) {
        WriterInput in;
        if (!PrepareWriter(info, pixels, 8, &in)) return pixels;
        {
            LockedInfo lock(in.info);
            if (!lock.data) return pixels;
            lock.data->h.biBitCount = WORD(depth == 1 || depth == 4 ? depth : 8);
        }
        *ok = gifout(path, in.info, in.pixels, index, opaque, gDocumentLinks.progressBegin,
                     gDocumentLinks.progressStep, gDocumentLinks.progressEnd) == 1;
        return pixels;
    }

    // The header is restored from this copy whenever the image stays as it was.
    HGLOBAL before = CopyHandle(info);
    if (!before) return pixels;
    HPALETTE palette = d.displayPalette;
    HPALETTE temporary = nullptr;
    if (!palette) {
        LockedInfo lock(info);
        if (lock.data)
            temporary =
                CreateBIPalette(reinterpret_cast<BITMAPINFOHEADER*>(&lock.data->h), pixels, 0);
        palette = temporary;
    }
    BYTE* eight = palette ? ReduceForGif(info, pixels, palette, gDocumentLinks.progressBegin,
                                         gDocumentLinks.progressStep, gDocumentLinks.progressEnd)
                          : nullptr;
    if (temporary) DeleteObject(temporary);
    BYTE* wide = nullptr;
    if (eight) {
        *ok = gifout(path, info, eight, index, opaque, gDocumentLinks.progressBegin,
                     gDocumentLinks.progressStep, gDocumentLinks.progressEnd) == 1;
        if (*ok)
            wide = changeBPP824(info, eight, gDocumentLinks.progressBegin,
                                gDocumentLinks.progressStep, gDocumentLinks.progressEnd);
        uint64_t eightBytes = 0;
        {
            LockedInfo lock(info);
            if (lock.data)
                orv::ImageBytes(lock.data->h.biWidth, lock.data->h.biHeight, 8, &eightBytes);
        }
        orv::PixFree(eight, eightBytes);
    }
    if (!wide) {
        LockedInfo dst(info), src(before);
        if (dst.data && src.data) *dst.data = *src.data;
        GlobalFree(before);
        return pixels;
    }
    {
        LockedInfo src(before);
        orv::PixFree(pixels, src.data ? src.data->h.biSizeImage : 0);
    }
    GlobalFree(before);
    MessageBoxA(gShell.mainWindow, kGifReducedText, "Information", MB_ICONEXCLAMATION);
    return wide;
}

} // namespace

BYTE* ReduceForGif(HGLOBAL info, BYTE* pixels24, HPALETTE palette, ProgressBeginProc begin,
                   ProgressStepProc step, ProgressEndProc end) {
    LockedInfo lock(info);
    if (!lock.data || !pixels24 || lock.data->h.biBitCount != 24) return nullptr;
    orv::DibHeader& h = lock.data->h;
    uint64_t bytes = 0;
    if (!orv::ImageBytes(h.biWidth, h.biHeight, 8, &bytes)) return nullptr;
    BYTE* eight = orv::PixAlloc(bytes);
    if (!eight) return nullptr;
    orvlib::Progress progress;
    progress.begin = begin;
    progress.step = step;
    progress.end = end;
    // The colours the table holds now are kept for a palette it may need.
    orv::RgbQuad saved[256];
    std::memcpy(saved, lock.data->colors, sizeof saved);
    progress.Begin(1);
    int listed = orv::ListExactColours(*lock.data, pixels24, eight);
    progress.Step();
    progress.End();
    if (listed < 0) {
        orv::PalEntry entries[256];
        int n =
            palette
                ? int(GetPaletteEntries(palette, 0, 256, reinterpret_cast<PALETTEENTRY*>(entries)))
                : 0;
        if (n <= 0 ||
            !orvlib::MapToPalette(pixels24, eight, h.biWidth, h.biHeight, entries, n, progress)) {
            std::memcpy(lock.data->colors, saved, sizeof saved);
            orv::PixFree(eight, bytes);
            return nullptr;
        }
        for (int i = 0; i < n; ++i)
            lock.data->colors[i] = {entries[i].blue, entries[i].green, entries[i].red, 0};
    }
    h.biBitCount = 8;
    h.biClrUsed = 256;
    h.biSizeImage = DWORD(bytes);
    return eight;
}

BYTE* SaveImageFile(const char* path, HGLOBAL info, BYTE* pixels, int* saved) {
    *saved = 0;
    const int code = Clamp(gSettings.formatCode, orv::kFormatBmp, orv::kFormatPcx);
    if (!info || !pixels) {
        if (code == orv::kFormatGif)
            KovMessages(gShell.mainWindow, 9007, nullptr, MB_ICONEXCLAMATION);
        return pixels;
    }
    const int depth = gDocument.logicalDepth;
    const SavePrefs prefs = CurrentPrefs();
    bool ok = false;
    switch (code) {
    case orv::kFormatBmp:
        ok = SaveBmp(path, info, pixels, depth);
        break;
    case orv::kFormatGif:
        pixels = SaveGif(path, info, pixels, depth, prefs, &ok);
        break;
    case orv::kFormatPpm:
        ok = SavePpm(path, info, pixels);
        break;
    case orv::kFormatTga:
        ok = SaveTga(path, info, pixels);
        break;
    case orv::kFormatPcx:
        ok = SavePcx(path, info, pixels, depth);
        break;
#if ORV_HAVE_CODECS
    case orv::kFormatJpeg:
        if (depth <= 8 && gGrayScaleForJpeg && !gGrayScaleForJpeg(gShell.mainWindow))
            return pixels; // abandoned by the user: nothing written, nothing to report
        ok = SaveJpeg(path, info, pixels, depth, prefs);
        break;
    case orv::kFormatTiff:
        if (IsCcitt(prefs.tiffValue) && depth != 1) {
            MessageBoxA(gShell.mainWindow, kCcittText, nullptr, MB_ICONEXCLAMATION);
            return pixels;
        }
        ok = SaveTiff(path, info, pixels, depth, prefs.tiffValue);
        break;
    case orv::kFormatPng:
        ok = SavePng(path, info, pixels, prefs.pngValue);
        break;
#endif
    default:
        break;
    }
    if (!ok) ReportSaveFailure();
    *saved = ok;
    return pixels;
}
