#include "document.h"

#include <cstdio>

#include "orv/pixbuf.h"
#include "shell/settings_core.h"
#include "shell/shell.h"

ImageDocument gDocument = [] {
    ImageDocument d{};
    d.untitledCounter = 1;
    d.newWidth = 200;
    d.newHeight = 200;
    d.newDepthChoice = 8;
    d.paletteFileType = 1;
    return d;
}();

DocumentLinks gDocumentLinks;

namespace {

// The size the pixel buffer was allocated with: the biSizeImage of the info
// block that describes it.
uint32_t PixelBufferBytes(HGLOBAL info) {
    if (!info) return 0;
    const auto* h = static_cast<const BITMAPINFOHEADER*>(GlobalLock(info));
    if (!h) return 0;
    uint32_t bytes = h->biSizeImage;
    GlobalUnlock(info);
    return bytes;
}

void DeleteDisplayPalette() {
    if (gDocument.displayPalette) DeleteObject(gDocument.displayPalette);
    gDocument.displayPalette = nullptr;
}

// A 4-bit image without a palette file takes the halftone palette of the
// image window's display.
void FillHalftoneTable(HGLOBAL info) {
    HDC dc = GetDC(gShell.imageWindow);
    if (!dc) return;
    HPALETTE halftone = CreateHalftonePalette(dc);
    ReleaseDC(gShell.imageWindow, dc);
    if (!halftone) return;
    FillColorTable(info, halftone);
    DeleteObject(halftone);
}

} // namespace

void FreeImage(int full) {
    ImageDocument& d = gDocument;
    if (full) {
        if (gDocumentLinks.dropSelection) gDocumentLinks.dropSelection();
        if (gShell.mainWindow) KillTimer(gShell.mainWindow, kSelectionTimer);
    }
    if (d.pixels) orv::PixFree(d.pixels, PixelBufferBytes(d.info));
    if (d.info) GlobalFree(d.info);
    d.pixels = nullptr;
    d.info = nullptr;
    if (full) DeleteDisplayPalette();
}

void RebuildDisplayPalette(int mode) {
    ImageDocument& d = gDocument;
    DeleteDisplayPalette();
    if (!d.info || !d.pixels) return;
    auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(d.info));
    if (!header) return;
    HPALETTE palette = CreateBIPalette(header, d.pixels, BYTE(mode));
    GlobalUnlock(d.info);
    d.displayPalette = palette;
    if (palette && (mode == 100 || d.logicalDepth > 8)) FillColorTable(d.info, palette);
}

int CreateNewImage() {
    ImageDocument& d = gDocument;
    orv::NewImageLayout layout;
    if (!orv::NewImageLayoutFor(d.newDepthChoice, &layout)) return 0;
    HGLOBAL info = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(orv::InfoBlock));
    if (!info) return 0;
    auto* block = static_cast<orv::InfoBlock*>(GlobalLock(info));
    bool filled = block && orv::FillNewImageInfo(d.newWidth, d.newHeight, d.newDepthChoice, block);
    uint32_t imageBytes = filled ? block->h.biSizeImage : 0;
    if (block) GlobalUnlock(info);
    if (!filled) {
        GlobalFree(info);
        return 0;
    }
    if (layout.logicalDepth == 24) d.newPaletteFile[0] = 0;

    FreeImage(1);
    BYTE* pixels = orv::PixAlloc(imageBytes);
    if (!pixels) {
        GlobalFree(info);
        return 0;
    }
    d.info = info;
    d.pixels = pixels;
    d.logicalDepth = BYTE(layout.logicalDepth);
    d.width = d.newWidth;
    d.height = d.newHeight;
    d.fileType = 0;
    d.gifTransparencyPresent = 0;

    // Tables of 1 bit and of the grey choice are in the block already.
    const bool paletteChoice =
        !layout.grey && (layout.logicalDepth == 4 || layout.logicalDepth == 8);
    bool loaded = false;
    if (paletteChoice && d.newPaletteFile[0]) {
        // Depth 0: the file decides the colour count; the blank pixels are
        // remapped to its entry nearest to black.
        loaded = LoadPalette(d.newPaletteFile, info, pixels, BYTE(d.paletteFileType), 0,
                             gDocumentLinks.progressBegin, gDocumentLinks.progressStep,
                             gDocumentLinks.progressEnd) != 0;
    }
    if (layout.logicalDepth == 4 && !loaded) FillHalftoneTable(info);
    if ((paletteChoice && layout.logicalDepth == 8 && !loaded) || layout.logicalDepth == 24)
        RebuildDisplayPalette(100);

    char path[kDocumentPathBytes];
    std::snprintf(path, sizeof path, "%s\\Untiled%d.bmp", gShell.programDirectory,
                  d.untitledCounter);
    orv::SetSettingsText(d.filePath, sizeof d.filePath, path);
    ++d.untitledCounter;
    d.modified = 0;
    if (gDocumentLinks.resetUndoPages) gDocumentLinks.resetUndoPages();
    return 1;
}

void AdoptOpenedImage() {
    ImageDocument& d = gDocument;
    orv::SetSettingsText(d.titleName, sizeof d.titleName, d.filePath);
    if (gDocumentLinks.resetZoom) gDocumentLinks.resetZoom();
    // Without showing: the size message below lays the window out once.
    if (gDocumentLinks.fitWindowToImage) gDocumentLinks.fitWindowToImage(0);
    if (gShell.mainWindow) SendMessageA(gShell.mainWindow, WM_SIZE, 45678, 0);
}
