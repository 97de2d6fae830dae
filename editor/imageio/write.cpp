// The save dispatch. Writers always get their own copy of the info block, so
// none of them can change the document's header; images of 1 and 4 bits are
// narrowed into a separate buffer, never in place.
#include "imageio/write.h"

#include <cstdio>
#include <cstring>

#include "document/document.h"
#include "imageio/codec_link.h"
#include "imageio/save_failure_core.h"
#include "imageio/save_prefs.h"
#include "msgids.h"
#include "nearest.h"
#include "orv/lockedblock.h"
#include "orv/pixbuf.h"
#include "pickers/pickers.h"
#include "trifmt.h"
#include "ui/statusbar.h"
#include "ui/ui.h"

using orv::LockedInfo;

int (*gTestSeamJpegGreyQuestion)(HWND owner) = OpenGrayScaleDialog;

namespace {

constexpr char kGifReducedText[] =
    "GIF format supports only 256 colors or less\nGif was saved as 8 bit(256 color) image";
constexpr char kCcittText[] =
    "CCITT TIFF types of TIFF compression can save only 1 BPP (Black and White) image.";

int Clamp(int v, int lo, int hi) {
    return v < lo ? lo : v > hi ? hi : v;
}

// The preferences as the writers may use them: every value inside the range
// its library accepts, whatever the settings file or the dialog's edits
// left there (a smoothing factor above 100 makes libjpeg write a broken file).
// The GIF's transparency follows the choice: the file's own index, none, or
// the new index set in the dialog.
SavePrefs CurrentPrefs() {
    SavePrefs p;
    p.jpegQuality = PrefJpegQuality();
    p.jpegSmoothing = PrefJpegSmoothing();
    p.pngValue = PrefPngCompression();
    p.tiffValue = PrefTiffCompression();
    const int choice = PrefGifTransparency();
    int index = gDocument.gifTransparentIndex;
    if (choice == 0) {
        p.gifOpaque = gDocument.gifTransparencyPresent ? 0 : 1;
    } else if (choice == 2) {
        p.gifOpaque = 2;
        index = PrefGifNewTransparentIndex();
    } else {
        p.gifOpaque = 1;
    }
    p.gifIndex = Clamp(index, 0, 255);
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

// What the folder of a failed save looks like now (the writer has removed
// its temporary file again, and the target is as it was).
scan::SaveEvidence GatherEvidence(const char* path, unsigned long writerError,
                                  uint64_t neededBytes) {
    scan::SaveEvidence e{};
    e.writerError = writerError;
    e.neededBytes = neededBytes;
    char folder[kDocumentPathBytes];
    lstrcpynA(folder, path, sizeof folder);
    char* slash = std::strrchr(folder, '\\');
    if (!slash) slash = std::strrchr(folder, '/');
    if (slash) slash[slash == folder || slash[-1] == ':' ? 1 : 0] = '\0';
    const DWORD folderAttributes = slash ? GetFileAttributesA(folder) : FILE_ATTRIBUTE_DIRECTORY;
    e.folderExists = folderAttributes != INVALID_FILE_ATTRIBUTES &&
                     (folderAttributes & FILE_ATTRIBUTE_DIRECTORY);
    if (!e.folderExists) return e;
    const DWORD attributes = GetFileAttributesA(path);
    e.targetExists = attributes != INVALID_FILE_ATTRIBUTES;
    if (e.targetExists) {
        e.targetReadOnly = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
        HANDLE h =
            CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE)
            e.targetOpenError = GetLastError();
        else
            CloseHandle(h);
    }
    // Whether the folder takes a new file at all: an empty one, removed at
    // once.
    char probe[MAX_PATH];
    if (slash && GetTempFileNameA(folder, "~sv", 0, probe)) {
        DeleteFileA(probe);
    } else if (slash) {
        e.folderCreateError = GetLastError();
    }
    ULARGE_INTEGER room;
    if (slash && GetDiskFreeSpaceExA(folder, &room, nullptr, nullptr)) {
        e.freeKnown = true;
        e.freeBytes = room.QuadPart;
    }
    return e;
}

constexpr char kDiskFullText[] =
    "%s\nwas not saved: the disk is full.\nThe image is kept as it is, and a file of that name, "
    "if there is one, is unchanged. Make room on the disk, or save to another disk.";
constexpr char kAccessDeniedText[] =
    "%s\nwas not saved: access was denied (the file or its folder is read-only, or this program "
    "may not write there).\nThe image is kept as it is, and a file of that name, if there is "
    "one, is unchanged.";
constexpr char kInUseText[] =
    "%s\nwas not saved: the file is in use by another program.\nThe image is kept as it is, and "
    "the file is unchanged. Close it in the other program and save again.";
constexpr char kFolderGoneText[] =
    "%s\nwas not saved: its folder no longer exists.\nThe image is kept as it is. Save it in "
    "another folder with Save As.";

// Tells the user why the save failed, when that can be found out, or that
// it failed.
void ReportSaveFailure(const char* path, const ImageRecord& image, unsigned long writerError) {
    const uint64_t needed = uint64_t(ImagePixelBytes(image)) + sizeof(orv::InfoBlock);
    const char* format = nullptr;
    switch (scan::ClassifySaveFailure(GatherEvidence(path, writerError, needed))) {
    case scan::SaveFailure::kDiskFull:
        format = kDiskFullText;
        break;
    case scan::SaveFailure::kAccessDenied:
        format = kAccessDeniedText;
        break;
    case scan::SaveFailure::kInUse:
        format = kInUseText;
        break;
    case scan::SaveFailure::kFolderGone:
        format = kFolderGoneText;
        break;
    case scan::SaveFailure::kUnknown:
        break;
    }
    if (!format) {
        KovMessages(gUi.mainWindow, MSG_SAVE_ERROR, nullptr, MB_ICONHAND);
        return;
    }
    char text[kDocumentPathBytes + 400];
    std::snprintf(text, sizeof text, format, path);
    MessageBoxA(gUi.mainWindow, text, "Error, while saving a file", MB_ICONHAND);
}

bool IsCcitt(int tiffValue) {
    return tiffValue == 2 || tiffValue == 3 || tiffValue == 4 || tiffValue == 32771;
}

// A 24-bit image for a GIF: reduced to at most 256 colours on a copy of its
// header, written, and widened again, so the image can keep the colours the
// file holds. The image itself is not touched; the new pixels and header go
// to the caller through out.
bool WriteReducedGif(const char* path, const ImageRecord& image, const SavePrefs& p,
                     SaveOutcome* out) {
    HGLOBAL work = CopyHandle(image.info);
    if (!work) return false;
    HPALETTE palette = gDocument.displayPalette;
    HPALETTE temporary = nullptr;
    if (!palette) {
        LockedInfo lock(work);
        if (lock.data)
            temporary = CreateBIPalette(reinterpret_cast<BITMAPINFOHEADER*>(&lock.data->h),
                                        image.pixels, 0);
        palette = temporary;
    }
    BYTE* eight = palette ? ReduceForGif(work, image.pixels, palette, ProgressBegin, ProgressStep,
                                         ProgressEnd)
                          : nullptr;
    if (temporary) DeleteObject(temporary);
    bool ok = false;
    if (eight) {
        ok = gifout(path, work, eight, BYTE(p.gifIndex), p.gifOpaque, ProgressBegin, ProgressStep,
                    ProgressEnd) == 1;
        uint64_t eightBytes = 0;
        {
            LockedInfo lock(work);
            if (lock.data)
                orv::ImageBytes(lock.data->h.biWidth, lock.data->h.biHeight, 8, &eightBytes);
        }
        // The widening frees the 8-bit buffer when it succeeds.
        BYTE* wide =
            ok ? changeBPP824(work, eight, ProgressBegin, ProgressStep, ProgressEnd) : nullptr;
        if (wide) {
            LockedInfo lock(work);
            if (lock.data) {
                out->replacement = wide;
                out->header = *lock.data;
            } else {
                orv::PixFree(wide, 0);
            }
        } else {
            orv::PixFree(eight, eightBytes);
        }
    }
    GlobalFree(work);
    return ok;
}

} // namespace

bool WriteBmp(const char* path, const ImageRecord& image, const SavePrefs&, SaveOutcome*) {
    WriterInput in;
    return PrepareWriter(image.info, image.pixels,
                         NarrowBits(image.logicalDepth, InMemoryBits(image.info)), &in) &&
           SaveDIB(path, in.info, in.pixels, ProgressBegin, ProgressStep, ProgressEnd) != 0;
}

bool WritePcx(const char* path, const ImageRecord& image, const SavePrefs&, SaveOutcome*) {
    WriterInput in;
    return PrepareWriter(image.info, image.pixels,
                         NarrowBits(image.logicalDepth, InMemoryBits(image.info)), &in) &&
           PCXSave(path, in.info, in.pixels) != 0;
}

bool WritePpm(const char* path, const ImageRecord& image, const SavePrefs&, SaveOutcome*) {
    WriterInput in;
    return PrepareWriter(image.info, image.pixels, 24, &in) &&
           PPMSave(path, in.info, in.pixels, 0) != 0;
}

bool WriteTga(const char* path, const ImageRecord& image, const SavePrefs&, SaveOutcome*) {
    WriterInput in;
    return PrepareWriter(image.info, image.pixels, 24, &in) &&
           TGASave(path, in.info, in.pixels) != 0;
}

#if ORV_HAVE_CODECS
bool WriteTiff(const char* path, const ImageRecord& image, const SavePrefs& p, SaveOutcome*) {
    WriterInput in;
    return PrepareWriter(image.info, image.pixels,
                         NarrowBits(image.logicalDepth, InMemoryBits(image.info)), &in) &&
           _TIFFSave(path, in.info, in.pixels, p.tiffValue) != 0;
}

bool WritePng(const char* path, const ImageRecord& image, const SavePrefs& p, SaveOutcome*) {
    WriterInput in;
    return PrepareWriter(image.info, image.pixels, InMemoryBits(image.info), &in) &&
           PNGSave(path, in.info, in.pixels, p.pngValue, 0) != 0;
}

// Palette images go out as grey: the copy takes the grey ramp (the
// document keeps its own depth and table).
bool WriteJpeg(const char* path, const ImageRecord& image, const SavePrefs& p, SaveOutcome*) {
    WriterInput in;
    if (!PrepareWriter(image.info, image.pixels, InMemoryBits(image.info), &in)) return false;
    if (image.logicalDepth <= 8) {
        LockedInfo lock(in.info);
        if (!lock.data) return false;
        uint64_t bytes = lock.data->h.biSizeImage;
        in.owned = orv::PixAlloc(bytes);
        if (!in.owned) return false;
        in.ownedBytes = bytes;
        std::memcpy(in.owned, image.pixels, size_t(bytes));
        in.pixels = in.owned;
        LoadPalette(nullptr, in.info, in.pixels, 100, WORD(image.logicalDepth), ProgressBegin,
                    ProgressStep, ProgressEnd);
    }
    return JPEGSave(path, in.info, in.pixels, p.jpegQuality, p.jpegSmoothing) != 0;
}
#else
bool WriteTiff(const char*, const ImageRecord&, const SavePrefs&, SaveOutcome*) {
    return false;
}
bool WritePng(const char*, const ImageRecord&, const SavePrefs&, SaveOutcome*) {
    return false;
}
bool WriteJpeg(const char*, const ImageRecord&, const SavePrefs&, SaveOutcome*) {
    return false;
}
#endif

// The GIF rules: palette images as they are at their logical depth; a
// 24-bit image reduced to at most 256 colours, which it then keeps.
bool WriteGif(const char* path, const ImageRecord& image, const SavePrefs& p, SaveOutcome* out) {
    if (image.logicalDepth == 24) return WriteReducedGif(path, image, p, out);
    WriterInput in;
    if (!PrepareWriter(image.info, image.pixels, 8, &in)) return false;
    {
        LockedInfo lock(in.info);
        if (!lock.data) return false;
        const int depth = image.logicalDepth;
        lock.data->h.biBitCount = WORD(depth == 1 || depth == 4 ? depth : 8);
    }
    return gifout(path, in.info, in.pixels, BYTE(p.gifIndex), p.gifOpaque, ProgressBegin,
                  ProgressStep, ProgressEnd) == 1;
}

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
    int listed = scan::ListExactColours(*lock.data, pixels24, eight);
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

SaveOutcome SaveImageFile(const char* path, int code, const ImageRecord& image) {
    SaveOutcome out;
    code = Clamp(code, scan::kFormatBmp, scan::kFormatPcx);
    if (!ImageHolds(image)) {
        if (code == scan::kFormatGif)
            KovMessages(gUi.mainWindow, MSG_GIF_DEPTHS, nullptr, MB_ICONEXCLAMATION);
        return out;
    }
    const FileFormat* format = FindFormat(code);
    const SavePrefs prefs = CurrentPrefs();
    // The question needs a main window to own it.
    if (code == scan::kFormatJpeg && image.logicalDepth <= 8 && gUi.mainWindow &&
        gTestSeamJpegGreyQuestion && !gTestSeamJpegGreyQuestion(gUi.mainWindow))
        return out; // abandoned by the user: nothing written, nothing to report
    if (code == scan::kFormatTiff && IsCcitt(prefs.tiffValue) && image.logicalDepth != 1) {
        MessageBoxA(gUi.mainWindow, kCcittText, nullptr, MB_ICONEXCLAMATION);
        return out;
    }
    SetLastError(0);
    out.saved = format && format->write(path, image, prefs, &out);
    if (!out.saved) {
        ReportSaveFailure(path, image, GetLastError());
        return out;
    }
    // The new transparent index is the image's own from now on.
    if (code == scan::kFormatGif && prefs.gifOpaque == 2) SetGifTransparentIndex(prefs.gifIndex);
    return out;
}

void ReportGifReduced() {
    MessageBoxA(gUi.mainWindow, kGifReducedText, "Information", MB_ICONEXCLAMATION);
}
