/*
 * Holds the single image record along with its names, flags and display palette. A picture comes
 * in through AdoptImage or ReplaceImagePixels and leaves through FreeImage, which parks its pixel
 * buffer in a one-buffer spare slot. AdoptImage overwrites the record without releasing it, so
 * FreeImage has to run first. MakeNewImage leaves the current image alone: it builds a separate
 * record and names the palette mode that the caller passes to RebuildDisplayPalette after adopting
 * it.
 */
#include "document/document.h"

#include <cstdio>
#include <cstring>

#include "document/settings_core.h"
#include "document/undo.h"
#include "orv/imagesize.h"
#include "orv/lockedblock.h"
#include "orv/pixbuf.h"
#include "ui/statusbar.h"
#include "ui/ui.h"

namespace {

// Fields not set here are zero: no image, no palette, empty names. ResetDocument assigns this over
// the live document, so it frees the handles first.
ImageDocument InitialDocument() {
    ImageDocument d{};
    d.untitledCounter = 1;
    d.newImage.width = 200;
    d.newImage.height = 200;
    d.newImage.depthChoice = 8;
    d.newImage.paletteFileType = 1;
    return d;
}

void DeleteDisplayPalette() {
    if (gDocument.displayPalette) DeleteObject(gDocument.displayPalette);
    gDocument.displayPalette = nullptr;
}

// A 4-bit image without a palette file takes the halftone palette of the
// image window's display.
void FillHalftoneTable(HGLOBAL info) {
    // On an early return the table stays as it was and the new image is still made.
    HDC dc = GetDC(gUi.imageWindow);
    if (!dc) return;
    HPALETTE halftone = CreateHalftonePalette(dc);
    ReleaseDC(gUi.imageWindow, dc);
    if (!halftone) return;
    FillColorTable(info, halftone);
    DeleteObject(halftone);
}

// A blank image of the new-image choices, or an empty record.
ImageRecord MakeBlankImage(const NewImageChoices& c, scan::NewImageLayout* layout) {
    // The layout is filled only for a known depth choice, so the caller tests the record before
    // reading it.
    if (!scan::NewImageLayoutFor(c.depthChoice, layout)) return {};
    orv::InfoBlock block{};
    if (!scan::FillNewImageInfo(c.width, c.height, c.depthChoice, &block)) return {};
    HGLOBAL info = NewInfoBlock(&block);
    BYTE* pixels = info ? orv::PixAlloc(block.h.biSizeImage) : nullptr;
    if (!pixels) {
        if (info) GlobalFree(info);
        return {};
    }
    return ImageFromParts(info, pixels, layout->logicalDepth);
}

// Between calls the slot is either empty or holds a buffer with a non-zero usable size.
SparePixels gSparePixels;

// What a picture may use of a pixel buffer: its committed pages, which the
// system rounds up from the size it was made with, less the slack.
SIZE_T UsableBytes(BYTE* pixels) {
    MEMORY_BASIC_INFORMATION m;
    if (!VirtualQuery(pixels, &m, sizeof m) || m.State != MEM_COMMIT) return 0;
    // VirtualQuery reports the region from the start of the page that holds the address, so a
    // buffer beginning 64 bytes into its page has 64 bytes taken off the region size.
    const SIZE_T from = SIZE_T(pixels - static_cast<BYTE*>(m.BaseAddress));
    const SIZE_T committed = m.RegionSize > from ? m.RegionSize - from : 0;
    return committed > orv::kPixelSlack ? committed - SIZE_T(orv::kPixelSlack) : 0;
}

} // namespace

ImageDocument gDocument = InitialDocument();

SparePixels TakeSparePixels() {
    // Emptying the slot leaves the caller as the one owner; a later FreeImage cannot free the same
    // buffer.
    SparePixels spare = gSparePixels;
    gSparePixels = {};
    return spare;
}

void DropSparePixels(const SparePixels& spare) {
    orv::PixFree(spare.pixels, spare.bytes);
}

void ReleaseSparePixels() {
    DropSparePixels(TakeSparePixels());
}

void FreeImage(int full) {
    if (BYTE* pixels = gDocument.image.pixels) {
        // The slot is emptied first, or its old buffer would be lost when the new one is stored.
        // The record's pointer is cleared so that ImageRelease below frees just the info block.
        ReleaseSparePixels();
        gDocument.image.pixels = nullptr;
        gSparePixels = {pixels, UsableBytes(pixels)};
        // A buffer whose usable size came out as 0 cannot serve a reader, so it is freed at once.
        if (!gSparePixels.bytes) ReleaseSparePixels();
    }
    ImageRelease(&gDocument.image);
    // No image, nothing to save: Exit must not ask about what is gone.
    gDocument.modified = 0;
    if (full) DeleteDisplayPalette();
}

void AdoptImage(const ImageRecord& image, int fileType) {
    gDocument.image = image;
    gDocument.fileType = BYTE(fileType);
    gDocument.gifTransparencyPresent = 0;
}

BYTE* ReplaceImagePixels(const orv::InfoBlock& block, BYTE* pixels, int logicalDepth) {
    ImageRecord& image = gDocument.image;
    if (!ImageHolds(image) || !pixels) return nullptr;
    // The lock comes before any change: when it fails, the record still matches its block and the
    // caller still owns the new buffer.
    orv::LockedInfo lock(image.info);
    if (!lock.data) return nullptr;
    *lock.data = block;
    BYTE* old = image.pixels;
    image.pixels = pixels;
    image.width = block.h.biWidth;
    image.height = block.h.biHeight;
    image.logicalDepth = BYTE(logicalDepth);
    return old;
}

void SetLogicalDepth(int logicalDepth) {
    if (HasImage()) gDocument.image.logicalDepth = BYTE(logicalDepth);
}

void ReplaceDisplayPalette(HPALETTE palette) {
    // Passing the palette already in use must not delete it, as the document would keep a dead
    // handle.
    if (gDocument.displayPalette && gDocument.displayPalette != palette)
        DeleteObject(gDocument.displayPalette);
    gDocument.displayPalette = palette;
}

void SetPaletteFileType(int type) {
    if (type >= 1 && type <= 3) gDocument.newImage.paletteFileType = type;
}

void SetModified(bool modified) {
    gDocument.modified = modified ? 1 : 0;
}

void SetFilePath(const char* path) {
    scan::SetSettingsText(gDocument.filePath, sizeof gDocument.filePath, path);
}

void SetTitleName(const char* name) {
    scan::SetSettingsText(gDocument.titleName, sizeof gDocument.titleName, name);
}

void SetGifTransparency(bool present, int index) {
    gDocument.gifTransparencyPresent = present ? 1 : 0;
    // Without transparency the last index is kept, and WriteSettings still stores it.
    if (present) gDocument.gifTransparentIndex = index;
}

void SetGifTransparentIndex(int index) {
    gDocument.gifTransparentIndex = index;
}

void TakeUntitledNumber() {
    ++gDocument.untitledCounter;
}

void SetNewImageChoices(const NewImageChoices& choices) {
    gDocument.newImage = choices;
    // The text is cut to fit its array even if the caller filled all 500 bytes.
    gDocument.newImage.paletteFile[kPaletteFileBytes - 1] = '\0';
}

void ResetDocument() {
    FreeImage(1);
    // FreeImage has just moved the pixel buffer into the spare slot, so the slot is released after
    // it.
    ReleaseSparePixels();
    gDocument = InitialDocument();
}

void RebuildDisplayPalette(int mode) {
    ImageDocument& d = gDocument;
    // The old palette goes first, so without an image or after a failed lock the document has
    // none.
    DeleteDisplayPalette();
    if (!HasImage()) return;
    auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(d.image.info));
    if (!header) return;
    HPALETTE palette = CreateBIPalette(header, d.image.pixels, BYTE(mode));
    GlobalUnlock(d.image.info);
    d.displayPalette = palette;
    // In mode 0 an image of 8 bits or fewer keeps its table, because its pixels are indices into
    // it.
    if (palette && (mode == 100 || d.image.logicalDepth > 8)) FillColorTable(d.image.info, palette);
}

bool MakeNewImage(ImageRecord* out, int* paletteMode) {
    ImageDocument& d = gDocument;
    scan::NewImageLayout layout;
    ImageRecord image = MakeBlankImage(d.newImage, &layout);
    if (!ImageHolds(image)) return false;
    // The stored choice of palette file is dropped as well, so the next new image starts without
    // one.
    if (layout.logicalDepth == 24) d.newImage.paletteFile[0] = 0;

    // Tables of 1 bit and of the grey choice are in the block already.
    const bool paletteChoice =
        !layout.grey && (layout.logicalDepth == 4 || layout.logicalDepth == 8);
    bool loaded = false;
    if (paletteChoice && d.newImage.paletteFile[0]) {
        // Depth 0: the file decides the colour count; the blank pixels are
        // remapped to its entry nearest to black.
        loaded = LoadPalette(d.newImage.paletteFile, image.info, image.pixels,
                             BYTE(d.newImage.paletteFileType), 0, ProgressBegin, ProgressStep,
                             ProgressEnd) != 0;
    }
    if (layout.logicalDepth == 4 && !loaded) FillHalftoneTable(image.info);
    // Mode 100 is for 24 bits and for 8 bits without a loaded file; 1 bit, 4 bits, grey and a
    // loaded palette give -1.
    const bool fixedPalette =
        (paletteChoice && layout.logicalDepth == 8 && !loaded) || layout.logicalDepth == 24;
    // The others show through the table without a display palette.
    *paletteMode = fixedPalette ? 100 : -1;
    *out = image;
    return true;
}
