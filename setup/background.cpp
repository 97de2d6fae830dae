// The background window: a darkened snapshot of the desktop with the
// product's title, covering the screen while the wizard's pages run over it.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "dispatch.h"
#include "product.h"
#include "resource.h"
#include "setup.h"

namespace {

// Covers the screen with a darkened picture of the desktop and drives the whole setup from behind
// the pages. Creating the window takes the snapshot, darkens it, draws the title on it and posts
// IDM_WIZARD, whose handler runs the pages one after another and then destroys the window. The
// picture, its palette and its size are kept in gBackground: BuildBackground and Darken fill it,
// OnPaint copies from it, and OnDestroy frees it and ends the message loop. The pages share their
// choices with this code through gSetup.
struct Background {
    HBITMAP bitmap = nullptr;
    HPALETTE palette = nullptr;
    int width = 0, height = 0;
};
Background gBackground;

// 24 bits: every second pixel black, the pattern shifting each row, so the
// desktop shows through half as bright. 8 bits: the colours are kept and a
// palette of them is made for painting.
void Darken(BITMAPINFO* info, uint8_t* pixels, int bits) {
    const int width = info->bmiHeader.biWidth, height = info->bmiHeader.biHeight;
    // Bitmap rows are padded to a multiple of 4 bytes. At 24 bits a width of 1366 takes 4098
    // bytes, and (32784 + 31) / 32 * 4 gives 4100.
    const size_t row = size_t((bits * width + 31) / 32 * 4);
    if (bits == 24) {
        for (int y = 0; y < height; ++y)
            for (int x = y & 1; x < width; x += 2) {
                uint8_t* p = pixels + size_t(y) * row + size_t(x) * 3;
                p[0] = p[1] = p[2] = 0;
            }
        return;
    }
    // LOGPALETTE is declared with a single entry, so the space for 256 entries is allocated by
    // hand behind it.
    std::vector<uint8_t> buffer(sizeof(LOGPALETTE) + 256 * sizeof(PALETTEENTRY));
    LOGPALETTE* logical = reinterpret_cast<LOGPALETTE*>(buffer.data());
    logical->palVersion = 0x300;
    logical->palNumEntries = 256;
    for (int i = 0; i < 256; ++i) {
        RGBQUAD& q = info->bmiColors[i];
        q.rgbReserved = PC_NOCOLLAPSE;
        logical->palPalEntry[i] = PALETTEENTRY{q.rgbRed, q.rgbGreen, q.rgbBlue, PC_NOCOLLAPSE};
    }
    // OnPaint selects this palette and OnDestroy deletes it. At 24 bits it stays null, and OnPaint
    // then skips its palette steps.
    gBackground.palette = CreatePalette(logical);
}

void DrawTitle(HDC dc) {
    // 72 pixels and the 3-pixel shadow at 96 dots per inch, grown with the
    // screen's resolution.
    const int dpi = GetDeviceCaps(dc, LOGPIXELSY) > 0 ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
    // At 144 dots per inch the height becomes 108, and the offsets 10 and 13 below become 15 and
    // 20 (19.5 rounded).
    HFONT font = CreateFontA(MulDiv(72, dpi, 96), 0, 0, 0, 400, 0, 0, 0, DEFAULT_CHARSET, 3, 2, 1,
                             34, "Arial Black");
    HGDIOBJ oldFont = SelectObject(dc, font);
    int oldMode = SetBkMode(dc, TRANSPARENT);
    const char title[] = "Orvane Scanner - Setup";
    // The dark copy goes first, so that the bright one, drawn a little lower and to the right,
    // covers it where they overlap.
    SetTextColor(dc, RGB(0x20, 0x00, 0x40));
    TextOutA(dc, MulDiv(10, dpi, 96), MulDiv(10, dpi, 96), title, int(sizeof title - 1));
    SetTextColor(dc, PALETTERGB(0x40, 0xA0, 0xFF));
    TextOutA(dc, MulDiv(13, dpi, 96), MulDiv(13, dpi, 96), title, int(sizeof title - 1));
    SetBkMode(dc, oldMode);
    // The font must be out of the DC before it is deleted.
    SelectObject(dc, oldFont);
    DeleteObject(font);
}

// Takes the snapshot while handling WM_CREATE, before the window is visible, so the window is not
// in its own picture. If the DC or the bitmap can't be made, gBackground.bitmap stays null and
// OnPaint draws nothing, but the size is still set for OnCreate.
void BuildBackground() {
    HDC screen = GetDC(nullptr);
    const int width = GetDeviceCaps(screen, HORZRES), height = GetDeviceCaps(screen, VERTRES);
    // Darken handles just these two depths. GetDIBits converts a 16 or 32 bit screen to 24 bits.
    const int bits = GetDeviceCaps(screen, BITSPIXEL) <= 8 ? 8 : 24;
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    if (memory && bitmap) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);
        // GetDIBits and SetDIBits require that the bitmap is not selected into a DC, so it is
        // taken out here and selected again for the title.
        SelectObject(memory, old);
        // The space after the header receives the 256 colours that GetDIBits returns for an 8 bit
        // image, which Darken then reads.
        std::vector<uint8_t> header(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
        BITMAPINFO* info = reinterpret_cast<BITMAPINFO*>(header.data());
        info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info->bmiHeader.biWidth = width;
        info->bmiHeader.biHeight = height;
        info->bmiHeader.biPlanes = 1;
        info->bmiHeader.biBitCount = WORD(bits);
        info->bmiHeader.biCompression = BI_RGB;
        info->bmiHeader.biClrUsed = 256;
        size_t imageBytes = size_t((bits * width + 31) / 32 * 4) * size_t(height);
        info->bmiHeader.biSizeImage = DWORD(imageBytes);
        std::vector<uint8_t> pixels(imageBytes + 3);
        // If the pixels can't be read, the snapshot is kept undarkened and still gets its title.
        if (GetDIBits(memory, bitmap, 0, UINT(height), pixels.data(), info, DIB_RGB_COLORS)) {
            Darken(info, pixels.data(), bits);
            SetDIBits(memory, bitmap, 0, UINT(height), pixels.data(), info, DIB_RGB_COLORS);
        }
        old = SelectObject(memory, bitmap);
        DrawTitle(memory);
        SelectObject(memory, old);
        gBackground.bitmap = bitmap;
        // gBackground owns the bitmap now; clearing the local handle keeps the cleanup below from
        // deleting it.
        bitmap = nullptr;
    }
    if (bitmap) DeleteObject(bitmap);
    if (memory) DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    gBackground.width = width;
    gBackground.height = height;
}

// The four pages in turn, then the outcome.
void RunWizard(HWND window) {
    // A result of 1 means cancelled, and || then skips the remaining pages. After a cancel on the
    // directory page, for instance, the copy page is never run.
    bool cancelled = RunPage("IDD_AGREEMENT", AgreementPageProc, window) == 1 ||
                     RunPage("IDD_DIR", DirectoryPageProc, window) == 1 ||
                     RunPage("IDD_COPY", CopyPageProc, window) == 1;
    if (!cancelled) {
        RunPage("IDD_SHORTCUT", ShortcutPageProc, window);
        char text[128];
        std::snprintf(text, sizeof text, "%s was successfully %s", product::kName, "installed");
        Ask(window, text, kSetupCaption, MB_OK | MB_ICONINFORMATION);
        // Nothing opens when no shortcuts were made.
        if (gSetup.installed && !gSetup.folderToOpen.empty())
            ShellExecuteA(nullptr, nullptr, gSetup.folderToOpen.c_str(), nullptr, nullptr,
                          SW_SHOWNA);
    } else {
        Ask(window,
            "Setup was canceled. Any notes or errors you can send on my email: "
            "support@orvane.example",
            kSetupCaption, MB_OK | MB_ICONWARNING);
    }
    // Leads to OnDestroy, which frees the pictures and posts the quit message, so the program's
    // loop ends after either outcome.
    DestroyWindow(window);
}

LRESULT OnCreate(HWND window, WPARAM, LPARAM) {
    gSetup.background = window;
    BuildBackground();
    // The size is known only after BuildBackground has run.
    SetWindowPos(window, nullptr, 0, 0, gBackground.width, gBackground.height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    char folder[512] = "";
    DWORD length = GetCurrentDirectoryA(500, folder);
    // When the buffer is too small, GetCurrentDirectoryA returns the size it needs instead of a
    // length, so a result of 500 or more leaves no usable path. The directory page takes an empty
    // startupFolder as no drive.
    if (length == 0 || length >= 500) folder[0] = 0;
    if (std::strlen(folder) < 4 && folder[0]) folder[2] = 0; // "C:\" becomes "C:"
    gSetup.startupFolder = folder;
    // Posted, not called, so that window creation finishes before the pages open on top of it.
    PostMessageA(window, WM_COMMAND, IDM_WIZARD, 0);
    return 0;
}

LRESULT OnPaint(HWND window, WPARAM, LPARAM) {
    PAINTSTRUCT paint;
    // BeginPaint and EndPaint run even without a bitmap, because they validate the window;
    // otherwise WM_PAINT would keep coming.
    HDC dc = BeginPaint(window, &paint);
    if (gBackground.bitmap) {
        HDC memory = CreateCompatibleDC(dc);
        HPALETTE oldPalette = nullptr, oldMemoryPalette = nullptr;
        if (gBackground.palette) {
            oldPalette = SelectPalette(dc, gBackground.palette, FALSE);
            // The palette has to be realized before the copy, so that its colours are mapped to
            // the display's when BitBlt runs.
            RealizePalette(dc);
            oldMemoryPalette = SelectPalette(memory, gBackground.palette, FALSE);
        }
        HGDIOBJ old = SelectObject(memory, gBackground.bitmap);
        int oldMode = SetStretchBltMode(dc, COLORONCOLOR);
        BitBlt(dc, 0, 0, gBackground.width, gBackground.height, memory, 0, 0, SRCCOPY);
        SetStretchBltMode(dc, oldMode);
        // The bitmap and the palettes are put back before the DCs go, since gBackground keeps them
        // for the next paint.
        SelectObject(memory, old);
        if (gBackground.palette) {
            SelectPalette(memory, oldMemoryPalette, FALSE);
            SelectPalette(dc, oldPalette, FALSE);
        }
        DeleteDC(memory);
    }
    EndPaint(window, &paint);
    return 0;
}

LRESULT OnDestroy(HWND, WPARAM, LPARAM) {
    if (gBackground.bitmap) DeleteObject(gBackground.bitmap);
    if (gBackground.palette) DeleteObject(gBackground.palette);
    if (gSetup.pagePicture) DeleteObject(gSetup.pagePicture);
    // Clearing the handles after deleting them leaves nothing that could be drawn with or deleted
    // a second time.
    gBackground = Background{};
    gSetup.pagePicture = nullptr;
    PostQuitMessage(0);
    return 0;
}

LRESULT OnWizard(HWND window, WORD, LPARAM) {
    // Returns only after all the pages are done and the window has been destroyed, so nothing may
    // use the window after this call.
    RunWizard(window);
    return 0;
}

LRESULT OnClose(HWND window, WORD, LPARAM) {
    DestroyWindow(window);
    return 0;
}

const dispatch::MessageEntry kMessages[] = {
    {WM_CREATE, OnCreate},
    {WM_PAINT, OnPaint},
    {WM_DESTROY, OnDestroy},
};
const dispatch::CommandEntry kCommands[] = {
    {IDM_WIZARD, OnWizard},
    {IDM_CLOSE, OnClose},
};
const dispatch::Tables kTables = ORV_TABLES(kMessages, kCommands);

} // namespace

LRESULT CALLBACK BackgroundWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return dispatch::WindowDispatch(kTables, window, message, wParam, lParam);
}
