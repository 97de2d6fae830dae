#include "ui/ui.h"

#include "orvlib.h"

UiState gUi;

void UiSetMainWindow(HWND window) {
    gUi.mainWindow = window;
}

void UiSetImageWindow(HWND window) {
    gUi.imageWindow = window;
}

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

void UiReadScreen() {
    HDC dc = GetDC(nullptr);
    UiSetScreen(GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES),
                GetDeviceCaps(dc, BITSPIXEL));
    ReleaseDC(nullptr, dc);
}

void UiCreateSharedObjects() {
    if (!gUi.smallFont) gUi.smallFont = CreateKovFont(FW_NORMAL, 0, 11, 1, "Small Fonts");
    if (!gUi.sansFont) gUi.sansFont = CreateKovFont(FW_NORMAL, 0, 13, 1, "MS Sans Serif");
    gUi.blackPen = static_cast<HPEN>(GetStockObject(BLACK_PEN));
    gUi.whitePen = static_cast<HPEN>(GetStockObject(WHITE_PEN));
}

void UiReadSystemColours() {
    static const int kIndexes[4] = {COLOR_BTNHIGHLIGHT, COLOR_BTNFACE, COLOR_GRAYTEXT,
                                    COLOR_3DDKSHADOW};
    for (int i = 0; i < 4; ++i)
        gUi.systemColours[i] = GetSysColor(kIndexes[i]);
    if (gUi.backgroundBrush) DeleteObject(gUi.backgroundBrush);
    gUi.backgroundBrush = CreateHatchBrush(HS_DIAGCROSS, gUi.systemColours[1]);
}

void UiFreeSharedObjects() {
    HGDIOBJ objects[] = {gUi.smallFont, gUi.sansFont, gUi.backgroundBrush};
    for (HGDIOBJ object : objects)
        if (object) DeleteObject(object);
    gUi.smallFont = gUi.sansFont = nullptr;
    gUi.backgroundBrush = nullptr;
}

HBRUSH UiBackgroundBrush() {
    return gUi.backgroundBrush ? gUi.backgroundBrush
                               : static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
}
