// Cut, Copy, Paste and Paste Window. Whatever another program put on the
// clipboard is outside input: a CF_DIB block is read by the same bounded
// parser as BMP files, within the block's real size, and a CF_BITMAP is
// asked for its bits with GetDIBits, never read through a pointer of its
// owner.
#include "commands/clipboard.h"

#include <cstring>

#include "commands/clipboard_core.h"
#include "document/dibread_core.h"
#include "document/document.h"
#include "document/undo.h"
#include "imageio/formats_core.h"
#include "imageio/replace.h"
#include "imageio/save_prompt.h"
#include "msgids.h"
#include "nearest.h"
#include "orv/imagesize.h"
#include "orv/pixbuf.h"
#include "orvlib.h"
#include "resource.h"
#include "ui/busy.h"
#include "ui/ids.h"
#include "ui/notify.h"
#include "ui/statusbar.h"
#include "ui/ui.h"
#include "view/imagewin.h"
#include "view/selection.h"

BOOL(WINAPI* gOpenClipboardSeam)(HWND owner) = OpenClipboard;

namespace {

void Tell(HWND owner, UINT message) {
    KovMessages(owner, message, nullptr, MB_ICONERROR);
}

enum class ClipWrite { kDone, kNotOpened, kNotAdded };

// The floating selection as a packed picture at the image's logical depth,
// handed to the clipboard. The block is complete before the clipboard is
// opened, so the clipboard stays open only for the hand-over.
ClipWrite PutSelectionOnClipboard(HWND owner) {
    orv::InfoBlock block;
    if (!FloatingSelection() || !ImageReadHeader(gSelection.image, &block))
        return ClipWrite::kNotAdded;
    const int depth = gSelection.image.logicalDepth;
    uint64_t bytes = 0;
    if (!scan::PackedDibBytes(block, depth, &bytes)) return ClipWrite::kNotAdded;
    HGLOBAL picture = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, SIZE_T(bytes + orv::kPixelSlack));
    if (!picture) return ClipWrite::kNotAdded;
    auto* out = static_cast<uint8_t*>(GlobalLock(picture));
    const bool written =
        out && scan::WritePackedDib(block, gSelection.image.pixels, depth, out, size_t(bytes));
    if (out) GlobalUnlock(picture);
    if (!written) {
        GlobalFree(picture);
        return ClipWrite::kNotAdded;
    }
    if (!gOpenClipboardSeam(owner)) {
        GlobalFree(picture);
        return ClipWrite::kNotOpened;
    }
    EmptyClipboard();
    // Once accepted, the block is the clipboard's.
    const bool added = SetClipboardData(CF_DIB, picture) != nullptr;
    CloseClipboard();
    if (!added) {
        GlobalFree(picture);
        return ClipWrite::kNotAdded;
    }
    return ClipWrite::kDone;
}

// A picture read from the clipboard: a 40-byte header (8 or 24 bits) with
// its table, one or three bytes per pixel, and the depth it came with.
struct Picture {
    orv::InfoBlock block{};
    BYTE* pixels = nullptr;
    int depth = 0;
};

void ReleasePicture(Picture* p) {
    orv::PixFree(p->pixels, p->block.h.biSizeImage);
    p->pixels = nullptr;
}

UINT MessageFor(scan::BmpStatus status) {
    return status == scan::kBmpBadDepth ? MSG_BMP_DEPTHS : MSG_PASTE_FAILED;
}

UINT DecodeBlock(const uint8_t* data, size_t size, Picture* out) {
    scan::BmpDecoded decoded;
    scan::BmpStatus status =
        scan::DecodePackedDib(data, size, scan::kBmpWorking, &out->block, &decoded);
    if (status != scan::kBmpOk) return MessageFor(status);
    out->pixels = decoded.pixels;
    out->depth = decoded.logicalDepth;
    return 0;
}

UINT ReadDibBlock(Picture* out) {
    HGLOBAL block = GetClipboardData(CF_DIB);
    if (!block) return MSG_PASTE_FAILED;
    const SIZE_T size = GlobalSize(block);
    const auto* data = static_cast<const uint8_t*>(GlobalLock(block));
    if (!data) return MSG_PASTE_FAILED;
    UINT result = DecodeBlock(data, size, out);
    GlobalUnlock(block);
    return result;
}

// A bitmap object: its bits as a packed picture of its own depth (1, 4, 8)
// or of 24 bits, then the same parse as a CF_DIB block.
UINT ReadBitmap(Picture* out) {
    auto bitmap = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP));
    BITMAP bm{};
    if (!bitmap || GetObjectA(bitmap, sizeof bm, &bm) != sizeof bm) return MSG_PASTE_FAILED;
    const int own = bm.bmBitsPixel * bm.bmPlanes;
    if (own != 1 && own != 4 && own != 8 && own != 16 && own != 24 && own != 32)
        return MSG_BMP_DEPTHS;
    const int bits = own <= 8 ? own : 24;
    uint64_t rowBytes = 0;
    if (!orv::ImageBytes(bm.bmWidth, bm.bmHeight, bits, &rowBytes)) return MSG_PASTE_FAILED;
    const uint64_t entries = bits <= 8 ? uint64_t(1) << bits : 0;
    const uint64_t total = sizeof(BITMAPINFOHEADER) + 4 * entries + rowBytes;
    BYTE* packed = orv::PixAlloc(total);
    if (!packed) return MSG_PASTE_FAILED;
    auto* info = reinterpret_cast<BITMAPINFO*>(packed);
    info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info->bmiHeader.biWidth = bm.bmWidth;
    info->bmiHeader.biHeight = bm.bmHeight;
    info->bmiHeader.biPlanes = 1;
    info->bmiHeader.biBitCount = WORD(bits);
    info->bmiHeader.biCompression = BI_RGB;
    info->bmiHeader.biClrUsed = DWORD(entries);
    HDC dc = GetDC(nullptr);
    HPALETTE palette = static_cast<HPALETTE>(GetClipboardData(CF_PALETTE));
    HPALETTE oldPalette = palette ? SelectPalette(dc, palette, FALSE) : nullptr;
    const int lines =
        GetDIBits(dc, bitmap, 0, UINT(bm.bmHeight), packed + sizeof(BITMAPINFOHEADER) + 4 * entries,
                  info, DIB_RGB_COLORS);
    if (oldPalette) SelectPalette(dc, oldPalette, FALSE);
    ReleaseDC(nullptr, dc);
    // GetDIBits may rewrite the header's fields; the parse needs them as
    // they were asked for.
    info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info->bmiHeader.biCompression = BI_RGB;
    info->bmiHeader.biClrUsed = DWORD(entries);
    info->bmiHeader.biSizeImage = 0;
    UINT result = MSG_PASTE_FAILED;
    if (lines == bm.bmHeight) result = DecodeBlock(packed, size_t(total), out);
    orv::PixFree(packed, total);
    return result;
}

// Reads the clipboard's picture, CF_DIB first. 0 when read, else the
// message that tells why not.
UINT ReadClipboardPicture(Picture* out) {
    if (IsClipboardFormatAvailable(CF_DIB)) return ReadDibBlock(out);
    return ReadBitmap(out);
}

int HeldBits(int logicalDepth) {
    return logicalDepth > 8 ? 24 : 8;
}

// Brings the picture to the image's logical depth and colour table: a
// 24-bit image takes any picture as 24-bit colours; a palette image takes
// every pixel as the nearest of its own first n entries, except where the
// picture's entry already equals the image's.
bool ConvertToImage(Picture* p, const orv::InfoBlock& image, int imageDepth) {
    const int64_t w = p->block.h.biWidth, h = p->block.h.biHeight;
    const int bits = HeldBits(imageDepth);
    uint64_t bytes = 0;
    if (!orv::ImageBytes(w, h, bits, &bytes)) return false;
    const int n = imageDepth < 8 ? 1 << imageDepth : 256;
    if (p->block.h.biBitCount == 24 && bits == 8) {
        BYTE* out = orv::PixAllocFilled(bytes);
        if (!out) return false;
        orv::PalEntry pal[256];
        for (int i = 0; i < n; ++i)
            pal[i] = {image.colors[i].rgbRed, image.colors[i].rgbGreen, image.colors[i].rgbBlue, 0};
        if (!orvlib::MapToPalette(p->pixels, out, w, h, pal, n, orvlib::Progress{})) {
            orv::PixFree(out, bytes);
            return false;
        }
        ReleasePicture(p);
        p->pixels = out;
    } else if (p->block.h.biBitCount == 8 && bits == 24) {
        BYTE* out = orv::PixAllocFilled(bytes);
        if (!out) return false;
        scan::ExpandIndicesTo24(p->pixels, p->block.colors, w, h, out);
        ReleasePicture(p);
        p->pixels = out;
    } else if (bits == 8) {
        uint8_t map[256];
        if (scan::BuildPasteRemap(p->block.colors, image.colors, n, map))
            scan::ApplyIndexMap(p->pixels, w, h, map);
    }
    p->block.h.biBitCount = uint16_t(bits);
    p->block.h.biSizeImage = uint32_t(bytes);
    p->block.h.biClrUsed = image.h.biClrUsed;
    std::memcpy(p->block.colors, image.colors, sizeof p->block.colors);
    p->depth = imageDepth;
    return true;
}

void PasteIntoImage(HWND window, Picture* p) {
    orv::InfoBlock image;
    if (!ImageReadHeader(gDocument.image, &image) ||
        !ConvertToImage(p, image, gDocument.image.logicalDepth)) {
        Tell(window, MSG_PASTE_FAILED);
        return;
    }
    HGLOBAL info = NewInfoBlock(&p->block);
    if (!info || !FloatPicture(info, p->pixels, p->depth)) {
        // The picture could not get the buffers it floats with.
        if (info) GlobalFree(info);
        Tell(window, MSG_NO_MEMORY);
        return;
    }
    p->pixels = nullptr; // the selection's now
    // The style bar presses the select tool's button; without a main
    // window the view takes the tool itself.
    if (!NotifyMainWindow(kMsgToolChosen, kToolSelect)) SetTool(kToolSelect);
}

// Paste Window replaces the image as Open does: the save prompt puts a
// floating selection down first, then offers a modified image for saving.
void PasteAsImage(Picture* p) {
    if (SavePrompt() == PromptResult::kCancelled) return;
    HGLOBAL info = NewInfoBlock(&p->block);
    if (!info) {
        Tell(gUi.mainWindow, MSG_PASTE_FAILED);
        return;
    }
    ReplaceDocumentImage(ImageFromParts(info, p->pixels, p->depth), nullptr, scan::kFormatBmp);
    p->pixels = nullptr; // the document's now
}

} // namespace

LRESULT OnCopyCommand(HWND window, WORD, WORD, LPARAM) {
    if (!FloatingSelection()) return 0;
    switch (PutSelectionOnClipboard(window)) {
    case ClipWrite::kNotOpened:
        Tell(window, MSG_CLIPBOARD_OPEN_FAILED);
        return 0; // the selection still floats
    case ClipWrite::kNotAdded:
        Tell(window, MSG_CLIPBOARD_ADD_FAILED);
        break;
    case ClipWrite::kDone:
        break;
    }
    CommitSelection();
    return 0;
}

// Cut puts the picture on the clipboard before it touches the image: when
// the clipboard cannot take it, the pixels stay where they were, still
// floating, and the user is told.
LRESULT OnCutCommand(HWND window, WORD, WORD, LPARAM) {
    if (!FloatingSelection()) return 0;
    switch (PutSelectionOnClipboard(window)) {
    case ClipWrite::kNotOpened:
        Tell(window, MSG_CLIPBOARD_OPEN_FAILED);
        return 0;
    case ClipWrite::kNotAdded:
        Tell(window, MSG_CLIPBOARD_ADD_FAILED);
        return 0;
    case ClipWrite::kDone:
        break;
    }
    PlaceSelection(Placement::kFillBackground);
    CommitSelection();
    return 0;
}

LRESULT OnPasteCommand(HWND window, WORD id, WORD, LPARAM) {
    if (!IsClipboardFormatAvailable(CF_DIB) && !IsClipboardFormatAvailable(CF_BITMAP)) {
        SetStatusText("Nothing to >>paste<< from the clipboard", 0, 0);
        return 0;
    }
    if (id != IDM_PASTE_WINDOW && !HasImage()) {
        Tell(window, MSG_PASTE_FAILED);
        return 0;
    }
    if (!gOpenClipboardSeam(window)) {
        Tell(window, MSG_CLIPBOARD_OPEN_FAILED);
        return 0;
    }
    BusyCursor busy;
    Picture picture;
    UINT failure = ReadClipboardPicture(&picture);
    CloseClipboard();
    if (failure) {
        Tell(window, failure);
        return 0;
    }
    if (id == IDM_PASTE_WINDOW) {
        PasteAsImage(&picture);
    } else {
        DropFloatingSelection();
        PasteIntoImage(window, &picture);
    }
    ReleasePicture(&picture);
    return 0;
}
