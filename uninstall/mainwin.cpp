// The main window: a full-screen blue background with the title, the
// question, the progress dialog and the outcome.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "dispatch.h"
#include "product.h"
#include "resource.h"
#include "uninstall.h"

namespace {

// Covers the screen with a gradient and holds the conversation with the user in front of it.
// Creation measures the screen, prepares the bitmap and font in gBackground and posts a command.
// Handling that command asks for consent, runs the progress dialog, reports the result and
// destroys the window. Painting copies the stored bitmap, after adding the title to it the first
// time. Destruction frees what gBackground holds and ends the message loop.
struct Background {
    HBITMAP bitmap = nullptr;
    HPALETTE palette = nullptr;
    int width = 0, height = 0;
    int dpi = 96; // the screen's dots per inch
    bool titleDrawn = false;
    HFONT titleFont = nullptr;
};
Background gBackground;

// An 8-bit picture of the blue ramp: 255 at the bottom, one step darker
// every (height / 255) + 1 rows going up.
void BuildBackground() {
    const int width = gBackground.width, height = gBackground.height;
    std::vector<uint8_t> header(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
    BITMAPINFO* info = reinterpret_cast<BITMAPINFO*>(header.data());
    info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info->bmiHeader.biWidth = width;
    // A positive height asks for a bottom-up bitmap, which the fill loop relies on; a negative one
    // would turn the ramp upside down.
    info->bmiHeader.biHeight = height;
    info->bmiHeader.biPlanes = 1;
    info->bmiHeader.biBitCount = 8;
    info->bmiHeader.biCompression = BI_RGB;
    info->bmiHeader.biClrUsed = 256;
    // Bitmap rows are padded to a multiple of 4 bytes: a width of 1366 gives 342 * 4 = 1368. The
    // fill has to advance by this stride, not by the width.
    const size_t row = size_t((8 * width + 31) / 32 * 4);
    info->bmiHeader.biSizeImage = DWORD(row * size_t(height));
    std::vector<uint8_t> buffer(sizeof(LOGPALETTE) + 256 * sizeof(PALETTEENTRY));
    LOGPALETTE* logical = reinterpret_cast<LOGPALETTE*>(buffer.data());
    logical->palVersion = 0x300;
    logical->palNumEntries = 256;
    for (int k = 0; k < 256; ++k) {
        // RGBQUAD begins with blue and PALETTEENTRY with red, so k sits in different positions
        // here to give entry k the same blue in both tables.
        info->bmiColors[k] = RGBQUAD{BYTE(k), 0, 0, PC_NOCOLLAPSE};
        logical->palPalEntry[k] = PALETTEENTRY{0, 0, BYTE(k), PC_NOCOLLAPSE};
    }
    gBackground.palette = CreatePalette(logical);
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    gBackground.bitmap = CreateDIBSection(screen, info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ReleaseDC(nullptr, screen);
    // Window creation continues after a failure here; without a bitmap OnPaint draws nothing.
    if (!gBackground.bitmap || !gBackground.palette || !bits) return;
    // With 1080 rows a step is 1080 / 255 + 1 = 5 rows, so the top row gets 255 - 1079 / 5 = 40.
    const int rowsPerStep = height / 255 + 1;
    uint8_t* pixels = static_cast<uint8_t*>(bits);
    for (int y = 0; y < height; ++y) { // the first row in memory is the bottom row
        int value = 255 - y / rowsPerStep;
        std::memset(pixels + size_t(y) * row, value < 0 ? 0 : value, row);
    }
}

// Writes into the bitmap rather than the window, so later paints get the title with the copy. The
// dark text goes first; the bright text, shifted 3 right and 1 down at 96 dots per inch, covers
// most of it and leaves a shadow edge.
void DrawTitle() {
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    HGDIOBJ oldBitmap = SelectObject(memory, gBackground.bitmap);
    HGDIOBJ oldFont = SelectObject(memory, gBackground.titleFont);
    SetBkMode(memory, TRANSPARENT);
    const char title[] = "Orvane Scanner - UnInstall";
    SetTextColor(memory, RGB(0, 0, 0x80));
    const int dpi = gBackground.dpi;
    TextOutA(memory, MulDiv(10, dpi, 96), MulDiv(10, dpi, 96), title, int(sizeof title - 1));
    SetTextColor(memory, PALETTERGB(0, 0, 0xFF));
    TextOutA(memory, MulDiv(13, dpi, 96), MulDiv(11, dpi, 96), title, int(sizeof title - 1));
    // A bitmap can be selected into only one device context at a time, so it must be released here
    // before OnPaint selects it into its own.
    SelectObject(memory, oldFont);
    SelectObject(memory, oldBitmap);
    DeleteDC(memory);
}

// The format must contain exactly one %s and no other conversion; a result longer than 255
// characters is cut.
std::string WithName(const char* format) {
    char text[256];
    std::snprintf(text, sizeof text, format, product::kName);
    return text;
}

LRESULT OnCreate(HWND window, WPARAM, LPARAM) {
    gUninstall.mainWindow = window;
    HDC screen = GetDC(nullptr);
    gBackground.width = GetDeviceCaps(screen, HORZRES);
    gBackground.height = GetDeviceCaps(screen, VERTRES);
    // The title's sizes are given at 96 dots per inch.
    gBackground.dpi =
        GetDeviceCaps(screen, LOGPIXELSY) > 0 ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    ReleaseDC(nullptr, screen);
    SetWindowPos(window, HWND_TOPMOST, 0, 0, gBackground.width, gBackground.height, SWP_NOACTIVATE);
    BuildBackground();
    gBackground.titleDrawn = false;
    gBackground.titleFont =
        CreateFontA(MulDiv(42, gBackground.dpi, 96), MulDiv(20, gBackground.dpi, 96), 0, 0, 900, 0,
                    0, 0, DEFAULT_CHARSET, 0, 0, 2, 16, nullptr);
    // Posted rather than called, so that creation finishes and the message loop starts before the
    // modal question appears.
    PostMessageA(window, WM_COMMAND, IDM_UNINSTALL, 0);
    return 0;
}

LRESULT OnPaint(HWND window, WPARAM, LPARAM) {
    PAINTSTRUCT paint;
    // BeginPaint and EndPaint run even without a bitmap, because they mark the window as painted;
    // otherwise WM_PAINT would keep coming.
    HDC dc = BeginPaint(window, &paint);
    if (gBackground.bitmap) {
        if (!gBackground.titleDrawn) {
            DrawTitle();
            gBackground.titleDrawn = true;
        }
        HDC memory = CreateCompatibleDC(dc);
        HPALETTE oldPalette = nullptr, oldMemoryPalette = nullptr;
        if (gBackground.palette) {
            // The palette has to be selected and realized in both contexts before the copy, so
            // that a palette-based display maps the blues properly.
            oldPalette = SelectPalette(dc, gBackground.palette, FALSE);
            RealizePalette(dc);
            oldMemoryPalette = SelectPalette(memory, gBackground.palette, FALSE);
            RealizePalette(memory);
        }
        HGDIOBJ old = SelectObject(memory, gBackground.bitmap);
        int oldMode = SetStretchBltMode(dc, COLORONCOLOR);
        BitBlt(dc, 0, 0, gBackground.width, gBackground.height, memory, 0, 0, SRCCOPY);
        SetStretchBltMode(dc, oldMode);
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

// Handles are deleted before the reset, which would otherwise lose them. The quit message then
// ends the loop in WinMain.
LRESULT OnDestroy(HWND, WPARAM, LPARAM) {
    if (gBackground.bitmap) DeleteObject(gBackground.bitmap);
    if (gBackground.palette) DeleteObject(gBackground.palette);
    if (gBackground.titleFont) DeleteObject(gBackground.titleFont);
    gBackground = Background{};
    PostQuitMessage(0);
    return 0;
}

LRESULT OnUninstall(HWND window, WORD, LPARAM) {
    if (MessageBoxA(window, WithName("Are you sure you want to remove %s software?").c_str(),
                    kUninstallCaption, MB_YESNO | MB_ICONQUESTION) == IDYES) {
        // The dialog is modal and returns what RemoveProduct gave EndDialog: 0 when done, 1 when
        // it was refused or cancelled. A dialog that cannot be created yields -1, so anything but
        // 0 is reported as an error.
        INT_PTR result =
            DialogBoxParamA(gUninstall.instance, "IDD_UINST", window, RemoveDialogProc, 0);
        std::string text =
            result != 0 ? WithName("An error was occured while uninstalling %s.")
                        : WithName("%s software was successfully removed from your computer");
        MessageBoxA(window, text.c_str(), kUninstallCaption, MB_OK | MB_ICONWARNING);
    }
    // Reached after a No as well as after the removal, so the program ends either way.
    DestroyWindow(window);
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
// IDM_UNINSTALL comes from the post in OnCreate; the window class has no menu to send it.
const dispatch::CommandEntry kCommands[] = {
    {IDM_UNINSTALL, OnUninstall},
    {IDCANCEL, OnClose},
};
const dispatch::Tables kTables = ORV_TABLES(kMessages, kCommands);

} // namespace

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return dispatch::WindowDispatch(kTables, window, message, wParam, lParam);
}
