/*
 * Keeps the state the editor's windows share in gUi: the top windows, names and paths, screen
 * figures, fonts, pens and hatch brush. Sizes written for 96 dots per inch pass through UiScale,
 * which reads the resolution on first use. A change of resolution sets the old fonts aside and
 * makes new ones, so handles that windows already hold stay valid until UiFreeSharedObjects.
 */
#include "ui/ui.h"

#include <commctrl.h>

#include <vector>

#include "orvlib.h"

UiState gUi;

void UiSetMainWindow(HWND window) {
    gUi.mainWindow = window;
}

void UiSetImageWindow(HWND window) {
    gUi.imageWindow = window;
}

// Null becomes an empty string, and a longer name is cut to 11 characters plus the terminator.
void UiSetResourceName(const char* name) {
    lstrcpynA(gUi.resourceName, name ? name : "", sizeof gUi.resourceName);
}

void UiSetProgramDirectory(const char* directory) {
    lstrcpynA(gUi.programDirectory, directory ? directory : "", sizeof gUi.programDirectory);
}

void UiSetCommandPath(const char* path) {
    lstrcpynA(gUi.commandPath, path ? path : "", sizeof gUi.commandPath);
}

void UiSetFullScreen(bool on) {
    gUi.fullScreen = on;
}

void UiSetScreen(int width, int height, int bits) {
    gUi.screenWidth = width;
    gUi.screenHeight = height;
    gUi.screenBits = bits;
}

// Stores the resolution directly and leaves existing fonts as they are; UiSetDpi is what replaces
// them.
void UiReadScreen() {
    HDC dc = GetDC(nullptr);
    UiSetScreen(GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES),
                GetDeviceCaps(dc, BITSPIXEL));
    ReleaseDC(nullptr, dc);
    gUi.dpi = UiWindowDpi(gUi.mainWindow);
}

namespace {

constexpr int kBaseDpi = USER_DEFAULT_SCREEN_DPI;
// Pixel heights of the shared fonts at 96 dots per inch.
constexpr int kSmallFontPixels = 11, kSansFontPixels = 13;

int SystemDpi() {
    HDC dc = GetDC(nullptr);
    int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 0;
    if (dc) ReleaseDC(nullptr, dc);
    return dpi > 0 ? dpi : kBaseDpi;
}

} // namespace

int UiWindowDpi(HWND window) {
    // Only systems that tell monitors apart have the call; the others have
    // one resolution for the whole screen.
    using DpiForWindow = UINT(WINAPI*)(HWND);
    // Looked up once and kept. A null window or a result of 0 falls through to the system's
    // resolution.
    static const auto forWindow = reinterpret_cast<DpiForWindow>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("user32.dll"), "GetDpiForWindow")));
    if (window && forWindow) {
        if (UINT dpi = forWindow(window)) return int(dpi);
    }
    return SystemDpi();
}

namespace {

// Fonts of an earlier resolution: windows made before the change (the
// viewer's, for one) may still use them, so they go only at the end.
std::vector<HGDIOBJ> gRetiredFonts;

} // namespace

void UiSetDpi(int dpi) {
    if (dpi <= 0 || dpi == gUi.dpi) return;
    gUi.dpi = dpi;
    for (HGDIOBJ font : {HGDIOBJ(gUi.smallFont), HGDIOBJ(gUi.sansFont)})
        if (font) gRetiredFonts.push_back(font);
    // UiCreateSharedObjects fills only null font handles and sizes them by gUi.dpi, so both must
    // be set before the call.
    gUi.smallFont = gUi.sansFont = nullptr;
    UiCreateSharedObjects();
}

int UiDpi() {
    if (gUi.dpi <= 0) gUi.dpi = UiWindowDpi(gUi.mainWindow);
    return gUi.dpi;
}

// MulDiv rounds to the nearest whole pixel: 11 pixels at 144 dots per inch are 16.5 and become 17.
int UiScale(int pixels) {
    return MulDiv(pixels, UiDpi(), kBaseDpi);
}

HBITMAP UiScaledToolbarArt(HINSTANCE instance, int id, int count, int size) {
    const int scaled = UiScale(size);
    if (scaled == size) return nullptr;
    HBITMAP art = CreateMappedBitmap(instance, id, 0, nullptr, 0);
    if (!art) return nullptr;
    HBITMAP result = nullptr;
    HDC screen = GetDC(nullptr);
    HDC from = CreateCompatibleDC(screen), to = CreateCompatibleDC(screen);
    // Made from the screen DC because a fresh memory DC holds a monochrome bitmap and would give a
    // strip without colours. Ten 16-pixel pictures at 120 dots per inch need 200 x 20.
    if (from && to) result = CreateCompatibleBitmap(screen, scaled * count, scaled);
    if (result) {
        HGDIOBJ oldFrom = SelectObject(from, art), oldTo = SelectObject(to, result);
        // Whole pixels, no blending: the pictures stay crisp and the mask
        // colour stays one colour.
        SetStretchBltMode(to, COLORONCOLOR);
        StretchBlt(to, 0, 0, scaled * count, scaled, from, 0, 0, size * count, size, SRCCOPY);
        // Both bitmaps must leave their DCs before art is deleted and result goes to the caller.
        SelectObject(from, oldFrom);
        SelectObject(to, oldTo);
    }
    if (to) DeleteDC(to);
    if (from) DeleteDC(from);
    ReleaseDC(nullptr, screen);
    DeleteObject(art);
    return result;
}

void UiCreateSharedObjects() {
    if (!gUi.smallFont)
        gUi.smallFont = CreateKovFont(FW_NORMAL, 0, UiScale(kSmallFontPixels), 1, "Small Fonts");
    if (!gUi.sansFont)
        gUi.sansFont = CreateKovFont(FW_NORMAL, 0, UiScale(kSansFontPixels), 1, "MS Sans Serif");
    gUi.blackPen = static_cast<HPEN>(GetStockObject(BLACK_PEN));
    gUi.whitePen = static_cast<HPEN>(GetStockObject(WHITE_PEN));
}

void UiReadSystemColours() {
    static const int kIndexes[4] = {COLOR_BTNHIGHLIGHT, COLOR_BTNFACE, COLOR_GRAYTEXT,
                                    COLOR_3DDKSHADOW};
    for (int i = 0; i < 4; ++i)
        gUi.systemColours[i] = GetSysColor(kIndexes[i]);
    // The hatch is drawn in the button face colour, so each call replaces the brush, and a handle
    // fetched earlier is no longer valid.
    if (gUi.backgroundBrush) DeleteObject(gUi.backgroundBrush);
    gUi.backgroundBrush = CreateHatchBrush(HS_DIAGCROSS, gUi.systemColours[1]);
}

void UiFreeSharedObjects() {
    // The pens are stock objects and stay out of this list.
    HGDIOBJ objects[] = {gUi.smallFont, gUi.sansFont, gUi.backgroundBrush};
    for (HGDIOBJ object : objects)
        if (object) DeleteObject(object);
    for (HGDIOBJ font : gRetiredFonts)
        DeleteObject(font);
    gRetiredFonts.clear();
    gUi.smallFont = gUi.sansFont = nullptr;
    gUi.backgroundBrush = nullptr;
}

HBRUSH UiBackgroundBrush() {
    return gUi.backgroundBrush ? gUi.backgroundBrush
                               : static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
}
