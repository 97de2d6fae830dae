// The load dispatch: every reader's result is checked before the document
// takes it, and a failed load leaves no image.
#include <cstring>

#include "codec_link.h"
#include "document/document.h"
#include "fileio.h"
#include "orv/lockedblock.h"
#include "nearest.h"
#include "orv/fileio.h"
#include "orv/pixbuf.h"
#include "shell/shell.h"
#include "trifmt.h"

using orv::LockedInfo;

namespace {

constexpr char kLoadFailedText[] = "Error was ocured while reading/loading a image";
constexpr char kBadMasksText[] = "Invalid Color Masks on 16/32 bit per pixel bitmap!!!";

// Bit counts a loader may hand back, as sets of 1 << bits.
constexpr uint64_t Bits(int a) {
    // The shift is done in 64 bits so that the set can hold any count up to 63. Bits(1) | Bits(4)
    // | Bits(8) is 2 + 16 + 256 = 274.
    return uint64_t(1) << a;
}
constexpr uint64_t kPaletteBits = Bits(1) | Bits(4) | Bits(8);

HGLOBAL NewInfoBlock() {
    return GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(orv::InfoBlock));
}

// Frees what a loader returned; the size does not matter for the release.
void DiscardLoaded(HGLOBAL info, BYTE* pixels) {
    orv::PixFree(pixels, 0);
    if (info) GlobalFree(info);
}

// From here the document owns both the info handle and the pixels, so a caller must not discard
// them afterwards. The transparency flag is cleared for every format, which is why LoadGif sets
// its own only after this call.
void Adopt(HGLOBAL info, BYTE* pixels, int logicalDepth) {
    ImageDocument& d = gDocument;
    LockedInfo lock(info);
    d.info = info;
    d.pixels = pixels;
    d.logicalDepth = BYTE(logicalDepth);
    d.width = lock.data ? lock.data->h.biWidth : 0;
    d.height = lock.data ? lock.data->h.biHeight : 0;
    d.gifTransparencyPresent = 0;
}

// The colour count a logical depth keeps in biClrUsed.
uint32_t ColoursOf(int depth) {
    // This is the depth of the file, not of the buffer: a 4-bit image widened to 8 bits still
    // keeps 16 here.
    return depth == 1 ? 2 : depth == 4 ? 16 : 256;
}

// Widens a 1- or 4-bit buffer to one byte per pixel; the header follows.
BYTE* Widen(HGLOBAL info, BYTE* pixels, int depth) {
    // On failure the original pixels still belong to the caller, which has to free them. On
    // success the caller goes on with the returned buffer alone.
    BYTE* wide = changeBits(info, pixels, BYTE(depth), 8, 1);
    if (!wide) return nullptr;
    LockedInfo lock(info);
    if (lock.data) lock.data->h.biClrUsed = ColoursOf(depth);
    return wide;
}

bool LoadGif(const char* path) {
    HGLOBAL info = NewInfoBlock();
    BYTE* pixels = info ? gifinfo(path, info, 1, gDocumentLinks.progressBegin,
                                  gDocumentLinks.progressStep, gDocumentLinks.progressEnd)
                        : nullptr;
    // A depth of 0 marks failure throughout: it stays 0 when there is no block, no pixels, no lock
    // or no sound header, so one test below covers them all.
    int depth = 0, transparent = -1;
    if (pixels) {
        LockedInfo lock(info);
        orv::DibHeader* h = lock.data ? &lock.data->h : nullptr;
        // The buffer already has one byte per pixel while biBitCount still tells the file's depth.
        // The size is therefore checked for 8 bits, and biBitCount is set to 8 only after the
        // depth has been noted.
        if (h && orv::LoadedHeaderIsSound(*h, 8, kPaletteBits)) {
            depth = h->biBitCount;
            // The reader passes transparency through the two resolution fields: a nonzero X says
            // there is a transparent colour, and the low byte of Y is its index, so X = 1 and Y =
            // 5 give index 5. Both are then cleared so that nothing later takes them for a
            // resolution.
            if (h->biXPelsPerMeter != 0) transparent = h->biYPelsPerMeter & 0xFF;
            h->biXPelsPerMeter = 0;
            h->biYPelsPerMeter = 0;
            h->biBitCount = 8;
            h->biClrUsed = ColoursOf(depth);
        }
    }
    if (!depth) {
        DiscardLoaded(info, pixels);
        KovMessages(gShell.mainWindow, 8001, nullptr, MB_ICONHAND);
        return false;
    }
    Adopt(info, pixels, depth);
    // Must follow Adopt, which resets the flag. The index is left alone when there is no
    // transparent colour, so it means something only while the flag is set.
    gDocument.gifTransparencyPresent = transparent >= 0;
    if (transparent >= 0) gDocument.gifTransparentIndex = transparent;
    return true;
}

// Loaders that deliver the top row first at their file's depth (JPEG,
// PPM, TIFF, TGA, PCX): 1 and 4 bits are widened here.
bool LoadTopDown(BYTE* (*load)(const char*, HGLOBAL, int), const char* path, uint64_t allowed) {
    HGLOBAL info = NewInfoBlock();
    if (!info) return false;
    BYTE* pixels = load(path, info, 1);
    int depth = 0;
    if (pixels) {
        LockedInfo lock(info);
        orv::DibHeader* h = lock.data ? &lock.data->h : nullptr;
        // Unlike the GIF and PNG buffers, this one is laid out at the depth the header gives, so
        // the header's own bit count is used for the size check.
        if (h && orv::LoadedHeaderIsSound(*h, h->biBitCount, allowed)) {
            depth = h->biBitCount;
            // Stays at 256 for 8 and 24 bits; Widen replaces it with 2 or 16 for the lower depths.
            h->biClrUsed = 256;
        }
    }
    if (depth == 1 || depth == 4) {
        // The lock above has been released by now. If widening fails, pixels still names the
        // loader's buffer, and the zero depth sends it to DiscardLoaded.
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
    Adopt(info, pixels, depth);
    return true;
}

// The readers that deliver the top row first, with the bit counts each may
// hand back: the editor and the viewer's loader pick them from here.
struct TopDownReader {
    int code;
    BYTE* (*load)(const char*, HGLOBAL, int);
    uint64_t allowed;
};
const TopDownReader kTopDownReaders[] = {
    {orv::kFormatPpm, PPMLoad, Bits(24)},
    {orv::kFormatTga, TGALoad, Bits(24)},
    {orv::kFormatPcx, PCXLoad, kPaletteBits | Bits(24)},
#if ORV_HAVE_CODECS
    {orv::kFormatJpeg, JPEGLoad, Bits(8) | Bits(24)},
    {orv::kFormatTiff, _TIFFLoad, kPaletteBits | Bits(24)},
#endif
};

// Null means the code has no reader of this kind: either the format has its own branch in the
// callers, or it is unknown or was built without codecs. The callers then reach the default case
// of their switch and end up with no pixels.
const TopDownReader* FindTopDownReader(int code) {
    for (const TopDownReader& r : kTopDownReaders)
        if (r.code == code) return &r;
    return nullptr;
}

#if ORV_HAVE_CODECS
// The logical depth of a paletted PNG of the given bits per pixel: 2-bit
// files have no depth of their own in the editor and keep 16 colours.
int PngLogicalDepth(int bits) {
    return bits == 1 ? 1 : bits <= 4 ? 4 : 8;
}

// PNG files come as 24-bit rows; a paletted one carries its palette in the
// table and its depth in biBitCount, and is mapped back to indices here.
bool LoadPng(const char* path) {
    HGLOBAL info = NewInfoBlock();
    if (!info) return false;
    BYTE* pixels = PNGLoad(path, info, 1);
    int depth = 0;
    BYTE* eight = nullptr;
    if (pixels) {
        LockedInfo lock(info);
        orv::InfoBlock* b = lock.data;
        // The rows are 24-bit even for a paletted file, so the size is checked for 24 bits while
        // biBitCount may be any PNG depth. The check also clamps biClrUsed to 256, which keeps the
        // copy into pal within its bounds.
        if (b &&
            orv::LoadedHeaderIsSound(b->h, 24, Bits(1) | Bits(2) | Bits(4) | Bits(8) | Bits(24))) {
            if (b->h.biBitCount == 24) {
                depth = 24;
                b->h.biClrUsed = 256;
            } else {
                depth = PngLogicalDepth(b->h.biBitCount);
                // A zero biClrUsed means the full table for the depth, so a 2-bit file gets 1 << 2
                // = 4 entries, although its logical depth becomes 4.
                uint32_t n = b->h.biClrUsed ? b->h.biClrUsed : 1u << b->h.biBitCount;
                // Computed in 64 bits, as width times height can exceed 32. Rows are padded to 4
                // bytes: 10 pixels by 5 rows take 12 * 5 = 60 bytes.
                uint64_t bytes = orv::RowBytes64(b->h.biWidth, 8) * uint64_t(b->h.biHeight);
                eight = orv::PixAlloc(bytes);
                orv::PalEntry pal[256];
                for (uint32_t i = 0; i < n; ++i)
                    pal[i] = {b->colors[i].rgbRed, b->colors[i].rgbGreen, b->colors[i].rgbBlue, 0};
                if (eight && orvlib::MapToPalette(pixels, eight, b->h.biWidth, b->h.biHeight, pal,
                                                  int(n), orvlib::Progress{})) {
                    // The old rows are released while biSizeImage still holds their size; the
                    // lines after this make the header describe the 8-bit buffer.
                    orv::PixFree(pixels, b->h.biSizeImage);
                    pixels = eight;
                    b->h.biBitCount = 8;
                    b->h.biSizeImage = uint32_t(bytes);
                    b->h.biClrUsed = ColoursOf(depth);
                } else {
                    // pixels still points at the 24-bit rows here, so only the new buffer goes now
                    // and DiscardLoaded takes the rest.
                    orv::PixFree(eight, bytes);
                    depth = 0;
                }
            }
        }
    }
    if (!depth) {
        DiscardLoaded(info, pixels);
        return false;
    }
    Adopt(info, pixels, depth);
    return true;
}
#endif

void ShowLoadFailure() {
    // With no image left there is nothing to scroll, so both ranges are emptied and the view is
    // repainted without the old picture.
    if (HWND view = gShell.imageWindow) {
        SetScrollRange(view, SB_HORZ, 0, 0, TRUE);
        SetScrollRange(view, SB_VERT, 0, 0, TRUE);
        InvalidateRect(view, nullptr, TRUE);
    }
    MessageBoxA(gShell.mainWindow, kLoadFailedText, nullptr, MB_ICONHAND);
}

} // namespace

int ReadBmp(const char* path) {
    ProgressBeginProc begin = gDocumentLinks.progressBegin;
    ProgressStepProc step = gDocumentLinks.progressStep;
    ProgressEndProc end = gDocumentLinks.progressEnd;
    // Three steps are announced and three follow once the file is open: opened, decoded, stored.
    // If it does not open, none is made, but the end call still comes, so begin and end stay
    // paired.
    if (begin) begin(3);
    orv::FileView file;
    HGLOBAL info = nullptr;
    orv::BmpDecoded out;
    // Starts as a failure so that a file that cannot be opened takes the same exit as one that is
    // no BMP.
    orv::BmpStatus status = orv::kBmpNotBmp;
    if (file.open(path)) {
        if (step) step();
        orv::InfoBlock block;
        // Decoding goes into a block on the stack; the global block is allocated only once the
        // file has proved good.
        status = orv::DecodeBmp(file.data(), file.size(), orv::kBmpWorking, &block, &out);
        if (step) step();
        if (status == orv::kBmpOk) {
            info = NewInfoBlock();
            LockedInfo lock(info);
            // If the block cannot be locked, a successful decode is turned into a failure, so the
            // decoded pixels are freed below rather than adopted without a header.
            if (lock.data)
                *lock.data = block;
            else
                status = orv::kBmpNoMemory;
        }
        if (step) step();
    }
    file.close();
    if (end) end();
    if (status != orv::kBmpOk) {
        DiscardLoaded(info, out.pixels);
        return 0;
    }
    Adopt(info, out.pixels, out.logicalDepth);
    // Only a notice: the image has already been adopted and the load still counts as successful.
    if (out.irregularMasks)
        MessageBoxA(nullptr, kBadMasksText, gShell.resourceName, MB_ICONINFORMATION);
    return 1;
}

// Fills a block the caller owns and leaves the document and the progress display alone. The block
// is written only on success and is never freed here; the returned pixels are the caller's to
// release.
BYTE* ReadBmpPlain(const char* path, HGLOBAL info) {
    orv::FileView file;
    if (!info || !file.open(path)) return nullptr;
    orv::InfoBlock block;
    orv::BmpDecoded out;
    if (orv::DecodeBmp(file.data(), file.size(), orv::kBmpPlain, &block, &out) != orv::kBmpOk)
        return nullptr;
    LockedInfo lock(info);
    if (!lock.data) {
        orv::PixFree(out.pixels, block.h.biSizeImage);
        return nullptr;
    }
    *lock.data = block;
    return out.pixels;
}

BYTE* BitfieldsTo24(HGLOBAL info, BYTE* pixels, const DWORD* masks, int warn) {
    LockedInfo lock(info);
    if (!lock.data || !pixels) return nullptr;
    // Read before the conversion, which is handed this same header to work on; the release below
    // needs the size of the old buffer.
    uint32_t oldBytes = lock.data->h.biSizeImage;
    uint32_t m[3];
    if (masks)
        for (int i = 0; i < 3; ++i)
            m[i] = masks[i];
    bool irregular = false;
    BYTE* wide = orv::BitfieldsTo24Core(*lock.data, pixels, masks ? m : nullptr, &irregular);
    // On null the caller still owns the original pixels; they are freed only after a successful
    // conversion.
    if (!wide) return nullptr;
    orv::PixFree(pixels, oldBytes);
    if (irregular && warn)
        MessageBoxA(nullptr, kBadMasksText, gShell.resourceName, MB_ICONINFORMATION);
    return wide;
}

int LoadImageFile(int code) {
    // The old image goes before the new one is read, so a failed load cannot bring it back.
    FreeImage(1);
    const char* path = gDocument.filePath;
    bool ok = false, flip = false;
    const TopDownReader* reader = FindTopDownReader(code);
    if (reader) {
        ok = LoadTopDown(reader->load, path, reader->allowed);
        flip = true;
    }
    // When a top-down reader has done the work, the switch is given the unknown code and so falls
    // through to default instead of loading twice.
    switch (reader ? orv::kFormatUnknown : code) {
    case orv::kFormatBmp:
        ok = ReadBmp(path) != 0;
        break;
    case orv::kFormatGif:
        // The GIF reader's failure has its own message.
        if (!LoadGif(path)) {
            // LoadGif has already shown its message and adopted nothing, so the view is only
            // repainted and ShowLoadFailure is skipped.
            if (HWND view = gShell.imageWindow) InvalidateRect(view, nullptr, TRUE);
            return 0;
        }
        ok = true;
        break;
#if ORV_HAVE_CODECS
    case orv::kFormatPng:
        ok = LoadPng(path);
        flip = true;
        break;
#endif
    default:
        break;
    }
    if (!ok) {
        FreeImage(1);
        ShowLoadFailure();
        return 0;
    }
    ImageDocument& d = gDocument;
    // The document counts file types from 0 and the codes start at 1, so BMP, code 1, is stored as
    // 0.
    d.fileType = BYTE(code - 1);
    RebuildDisplayPalette(0);
    // Top-down rows are turned over in place, after Adopt, because the editor keeps its images
    // bottom row first.
    if (flip) obrniImage(d.info, d.pixels, 0, nullptr, nullptr, nullptr);
    d.modified = 0;
    if (gDocumentLinks.resetUndoPages) gDocumentLinks.resetUndoPages();
    return 1;
}

// Always ends in 24-bit pixels, bottom row first, or null. The caller owns info whatever happens;
// pixels that fail a check or a conversion are freed here. The document is not touched.
BYTE* LoadThumbnailImage(const char* path, HGLOBAL info, int code) {
    BYTE* pixels = nullptr;
    bool flip = false;
    const TopDownReader* reader = FindTopDownReader(code);
    if (reader) {
        pixels = reader->load(path, info, 0);
        flip = true;
    }
    switch (reader ? orv::kFormatUnknown : code) {
    case orv::kFormatGif:
        pixels = gifinfo(path, info, 0, nullptr, nullptr, nullptr);
        if (pixels) {
            LockedInfo lock(info);
            if (!lock.data || !orv::LoadedHeaderIsSound(lock.data->h, 8, kPaletteBits)) {
                orv::PixFree(pixels, 0);
                return nullptr;
            }
            lock.data->h.biBitCount = 8;
            lock.data->h.biXPelsPerMeter = lock.data->h.biYPelsPerMeter = 0;
        }
        break;
    case orv::kFormatBmp:
        pixels = ReadBmpPlain(path, info);
        break;
#if ORV_HAVE_CODECS
    case orv::kFormatPng:
        pixels = PNGLoad(path, info, 0);
        flip = true;
        if (pixels) {
            // The picture is in the 24-bit rows whatever the file's depth.
            LockedInfo lock(info);
            if (lock.data && lock.data->h.biBitCount != 24 &&
                orv::LoadedHeaderIsSound(lock.data->h, 24,
                                         Bits(1) | Bits(2) | Bits(4) | Bits(8))) {
                // The header is made to match the 24-bit rows, so the common check below measures
                // the right row size and no widening is tried.
                lock.data->h.biBitCount = 24;
                lock.data->h.biClrUsed = 256;
            }
        }
        break;
#endif
    default:
        break; // a top-down reader above, or an unknown code: no pixels
    }
    if (!pixels) return nullptr;
    LockedInfo lock(info);
    orv::DibHeader* h = lock.data ? &lock.data->h : nullptr;
    if (!h || !orv::LoadedHeaderIsSound(*h, h->biBitCount, kPaletteBits | Bits(8) | Bits(24))) {
        orv::PixFree(pixels, 0);
        return nullptr;
    }
    if (h->biBitCount != 24) {
        BYTE* wide = nullptr;
        if (h->biBitCount == 8) {
            wide = changeBits(info, pixels, 8, 24, 1);
        } else {
            // 1 and 4 bits go to 24 in two steps, through 8.
            BYTE* eight = changeBits(info, pixels, BYTE(h->biBitCount), 8, 1);
            if (eight) {
                wide = changeBits(info, eight, 8, 24, 1);
                // The first step has already used up the original buffer, so on failure the 8-bit
                // one is what must be freed below.
                if (!wide) pixels = eight;
            }
        }
        if (!wide) {
            orv::PixFree(pixels, 0);
            return nullptr;
        }
        pixels = wide;
        h->biClrUsed = 256;
    }
    if (flip) obrniImage(info, pixels, 0, nullptr, nullptr, nullptr);
    return pixels;
}
