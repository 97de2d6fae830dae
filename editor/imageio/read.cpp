// Reading files: the readers of the format table, the document's read and
// the viewer's thumbnail read. Every reader's result is checked before it is
// used.
#include "imageio/read.h"

#include <cstring>

#include "document/document.h"
#include "imageio/codec_link.h"
#include "nearest.h"
#include "orv/fileio.h"
#include "orv/lockedblock.h"
#include "orv/pixbuf.h"
#include "ui/statusbar.h"
#include "ui/ui.h"

using orv::LockedInfo;

namespace {

constexpr char kLoadFailedText[] = "Error was ocured while reading/loading a image";
constexpr char kBadMasksText[] = "Invalid Color Masks on 16/32 bit per pixel bitmap!!!";

// The library's progress arguments for a read.
struct LoadProgress {
    ProgressBeginProc begin = nullptr;
    ProgressStepProc step = nullptr;
    ProgressEndProc end = nullptr;
    int flag = 0; // the loaders' "report progress" argument
};

LoadProgress ProgressFor(ReadFor purpose) {
    LoadProgress p;
    if (purpose == ReadFor::kDocument) p = {ProgressBegin, ProgressStep, ProgressEnd, 1};
    return p;
}

// Frees what a loader returned; the size does not matter for the release.
void DiscardLoaded(HGLOBAL info, BYTE* pixels) {
    orv::PixFree(pixels, 0);
    if (info) GlobalFree(info);
}

// The colour count a logical depth keeps in biClrUsed.
uint32_t ColoursOf(int depth) {
    return depth == 1 ? 2 : depth == 4 ? 16 : 256;
}

// Widens a 1- or 4-bit buffer to one byte per pixel; the header follows.
BYTE* Widen(HGLOBAL info, BYTE* pixels, int depth) {
    BYTE* wide = changeBits(info, pixels, BYTE(depth), 8, 1);
    if (!wide) return nullptr;
    LockedInfo lock(info);
    if (lock.data) lock.data->h.biClrUsed = ColoursOf(depth);
    return wide;
}

#if ORV_HAVE_CODECS
// The logical depth of a paletted PNG of the given bits per pixel: 2-bit
// files have no depth of their own in the editor and keep 16 colours.
int PngLogicalDepth(int bits) {
    return bits == 1 ? 1 : bits <= 4 ? 4 : 8;
}

// The 24-bit rows of a paletted PNG mapped back to indices of its palette.
BYTE* PngToIndices(orv::InfoBlock* b, BYTE* pixels, int depth) {
    const uint32_t n = b->h.biClrUsed ? b->h.biClrUsed : 1u << b->h.biBitCount;
    const uint64_t bytes = orv::RowBytes64(b->h.biWidth, 8) * uint64_t(b->h.biHeight);
    BYTE* eight = orv::PixAlloc(bytes);
    orv::PalEntry pal[256];
    for (uint32_t i = 0; i < n && i < 256; ++i)
        pal[i] = {b->colors[i].rgbRed, b->colors[i].rgbGreen, b->colors[i].rgbBlue, 0};
    if (!eight || !orvlib::MapToPalette(pixels, eight, b->h.biWidth, b->h.biHeight, pal,
                                        int(n > 256 ? 256 : n), orvlib::Progress{})) {
        orv::PixFree(eight, bytes);
        return nullptr;
    }
    orv::PixFree(pixels, b->h.biSizeImage);
    b->h.biBitCount = 8;
    b->h.biSizeImage = uint32_t(bytes);
    b->h.biClrUsed = ColoursOf(depth);
    return eight;
}
#endif

// 8-bit rows widened through the table: the viewer shows every picture as
// 24 bits.
BYTE* ToTrueColour(HGLOBAL info, BYTE* pixels) {
    BYTE* wide = changeBits(info, pixels, 8, 24, 1);
    if (!wide) return nullptr;
    LockedInfo lock(info);
    if (lock.data) lock.data->h.biClrUsed = 256;
    return wide;
}

// Runs the format's loader; a picture read for the document is offered the
// buffer of the image freed last, which is given back when the loader did
// not decode into it (the image being replaced refills the slot next).
BYTE* LoadPixels(const FileFormat& format, TopDownLoadFn load, const char* path, HGLOBAL info,
                 ReadFor purpose) {
    const int flag = ProgressFor(purpose).flag;
    if (purpose != ReadFor::kDocument || !format.loadInto)
        return load ? load(path, info, flag) : nullptr;
    const SparePixels spare = TakeSparePixels();
    BYTE* pixels = format.loadInto(path, info, flag, spare.pixels, spare.bytes);
    if (pixels != spare.pixels || !pixels) DropSparePixels(spare);
    return pixels;
}

void ReportLoadFailure(const FileFormat* format) {
    if (format && format->failureMessage)
        KovMessages(gUi.mainWindow, format->failureMessage, nullptr, MB_ICONHAND);
    else
        MessageBoxA(gUi.mainWindow, kLoadFailedText, nullptr, MB_ICONHAND);
}

} // namespace

void ReportIrregularMasks() {
    MessageBoxA(nullptr, kBadMasksText, gUi.resourceName, MB_ICONINFORMATION);
}

bool ReadBmpFormat(const FileFormat&, const char* path, ReadFor purpose, ReadResult* out) {
    const LoadProgress p = ProgressFor(purpose);
    if (p.begin) p.begin(3);
    orv::FileView file;
    HGLOBAL info = nullptr;
    scan::BmpDecoded decoded;
    scan::BmpStatus status = scan::kBmpNotBmp;
    if (file.open(path)) {
        if (p.step) p.step();
        orv::InfoBlock block;
        status = scan::DecodeBmp(file.data(), file.size(), scan::kBmpWorking, &block, &decoded);
        if (p.step) p.step();
        if (status == scan::kBmpOk) {
            info = NewInfoBlock(&block);
            if (!info) status = scan::kBmpNoMemory;
        }
        if (p.step) p.step();
    }
    file.close();
    if (p.end) p.end();
    if (status != scan::kBmpOk) {
        DiscardLoaded(info, decoded.pixels);
        return false;
    }
    out->image = ImageFromParts(info, decoded.pixels, decoded.logicalDepth);
    out->irregularMasks = decoded.irregularMasks;
    return true;
}

bool ReadGifFormat(const FileFormat& format, const char* path, ReadFor purpose, ReadResult* out) {
    const LoadProgress p = ProgressFor(purpose);
    HGLOBAL info = NewInfoBlock();
    BYTE* pixels = info ? gifinfo(path, info, p.flag, p.begin, p.step, p.end) : nullptr;
    int depth = 0, transparent = -1;
    if (pixels) {
        LockedInfo lock(info);
        orv::DibHeader* h = lock.data ? &lock.data->h : nullptr;
        if (h && scan::LoadedHeaderIsSound(*h, 8, format.loadDepths)) {
            depth = h->biBitCount;
            if (h->biXPelsPerMeter != 0) transparent = h->biYPelsPerMeter & 0xFF;
            h->biXPelsPerMeter = 0;
            h->biYPelsPerMeter = 0;
            h->biBitCount = 8;
            h->biClrUsed = ColoursOf(depth);
        }
    }
    if (!depth) {
        DiscardLoaded(info, pixels);
        return false;
    }
    out->image = ImageFromParts(info, pixels, depth);
    out->gifTransparentIndex = transparent;
    return true;
}

// Readers that deliver the top row first at their file's depth (JPEG, PPM,
// TIFF, TGA, PCX): 1 and 4 bits are widened, and the rows turned upright.
bool ReadTopDownFormat(const FileFormat& format, const char* path, ReadFor purpose,
                       ReadResult* out) {
    if (!format.topDownLoad) return false;
    HGLOBAL info = NewInfoBlock();
    if (!info) return false;
    BYTE* pixels = LoadPixels(format, format.topDownLoad, path, info, purpose);
    int depth = 0;
    if (pixels) {
        LockedInfo lock(info);
        orv::DibHeader* h = lock.data ? &lock.data->h : nullptr;
        if (h && scan::LoadedHeaderIsSound(*h, h->biBitCount, format.loadDepths)) {
            depth = h->biBitCount;
            h->biClrUsed = depth == 24 ? 256 : ColoursOf(depth);
        }
    }
    if (depth == 1 || depth == 4) {
        BYTE* wide = Widen(info, pixels, depth);
        if (!wide)
            depth = 0;
        else
            pixels = wide;
    }
    if (!depth) {
        DiscardLoaded(info, pixels);
        return false;
    }
    obrniImage(info, pixels, 0, nullptr, nullptr, nullptr);
    out->image = ImageFromParts(info, pixels, depth);
    return true;
}

#if ORV_HAVE_CODECS
// PNG files come as 24-bit rows; a paletted one carries its palette in the
// table and its depth in biBitCount, and is mapped back to indices here.
bool ReadPngFormat(const FileFormat& format, const char* path, ReadFor purpose, ReadResult* out) {
    HGLOBAL info = NewInfoBlock();
    if (!info) return false;
    BYTE* pixels = LoadPixels(format, PNGLoad, path, info, purpose);
    int depth = 0;
    if (pixels) {
        LockedInfo lock(info);
        orv::InfoBlock* b = lock.data;
        if (b && scan::LoadedHeaderIsSound(b->h, 24, format.loadDepths)) {
            if (b->h.biBitCount == 24) {
                depth = 24;
                b->h.biClrUsed = 256;
            } else {
                depth = PngLogicalDepth(b->h.biBitCount);
                BYTE* eight = PngToIndices(b, pixels, depth);
                if (eight)
                    pixels = eight;
                else
                    depth = 0;
            }
        }
    }
    if (!depth) {
        DiscardLoaded(info, pixels);
        return false;
    }
    obrniImage(info, pixels, 0, nullptr, nullptr, nullptr);
    out->image = ImageFromParts(info, pixels, depth);
    return true;
}
#else
bool ReadPngFormat(const FileFormat&, const char*, ReadFor, ReadResult*) {
    return false;
}
#endif

BYTE* BitfieldsTo24(HGLOBAL info, BYTE* pixels, const DWORD* masks, int warn) {
    LockedInfo lock(info);
    if (!lock.data || !pixels) return nullptr;
    uint32_t oldBytes = lock.data->h.biSizeImage;
    uint32_t m[3];
    if (masks)
        for (int i = 0; i < 3; ++i)
            m[i] = masks[i];
    bool irregular = false;
    BYTE* wide = scan::BitfieldsTo24Core(*lock.data, pixels, masks ? m : nullptr, &irregular);
    if (!wide) return nullptr;
    orv::PixFree(pixels, oldBytes);
    if (irregular && warn) ReportIrregularMasks();
    return wide;
}

bool ReadImageFile(const char* path, int code, ReadResult* out) {
    const FileFormat* format = FindFormat(code);
    ReadResult r;
    if (!format || !format->read(*format, path, ReadFor::kDocument, &r) || !ImageHolds(r.image)) {
        ImageRelease(&r.image);
        ReportLoadFailure(format);
        return false;
    }
    *out = r;
    return true;
}

BYTE* LoadThumbnailImage(const char* path, HGLOBAL info, int code) {
    const FileFormat* format = FindFormat(code);
    ReadResult r;
    if (!info || !format || !format->read(*format, path, ReadFor::kThumbnail, &r)) return nullptr;
    BYTE* pixels = r.image.pixels;
    orv::InfoBlock block;
    const bool read = ImageReadHeader(r.image, &block);
    GlobalFree(r.image.info);
    if (!read) {
        orv::PixFree(pixels, 0);
        return nullptr;
    }
    {
        LockedInfo lock(info);
        if (!lock.data) {
            orv::PixFree(pixels, 0);
            return nullptr;
        }
        *lock.data = block;
    }
    if (block.h.biBitCount == 24) return pixels;
    BYTE* wide = ToTrueColour(info, pixels);
    if (!wide) orv::PixFree(pixels, 0);
    return wide;
}
