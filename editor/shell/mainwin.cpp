#include "mainwin.h"

#include <windowsx.h>

#include <cstring>

#include "bars.h"
#include "dispatch.h"
#include "document/document.h"
#include "document/imagewin.h"
#include "document/selection.h"
#include "document/undo.h"
#include "fileio/fileio.h"
#include "help.h"
#include "modules.h"
#include "orv/dibtypes.h"
#include "orvlib.h"
#include "resource.h"
#include "settings.h"
#include "shell.h"
#include "statusbar.h"
#include "stylebar.h"

namespace {

constexpr DWORD kHelpCommandContext = 256;
// Full screen hides the caption above the top edge of the screen.
constexpr int kFullScreenCaptionOffset = 17;
constexpr LONG kFrameStyles = WS_BORDER | WS_DLGFRAME | WS_SYSMENU | WS_THICKFRAME;

bool HasImage() {
    return gDocument.info != nullptr;
}

void Enable(HMENU menu, UINT id, bool on) {
    EnableMenuItem(menu, id, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
}

void EnableRange(HMENU menu, UINT first, UINT last, bool on) {
    for (UINT id = first; id <= last; ++id)
        Enable(menu, id, on);
}

LRESULT OnInitMenu(HWND window, UINT, WPARAM wParam, LPARAM) {
    HMENU menu = reinterpret_cast<HMENU>(wParam);
    if (menu != GetMenu(window)) return 0;
    bool image = HasImage();
    static const UINT kImageFileCommands[] = {IDM_SAVE,  IDM_SAVE_AS,    IDM_SAVE_SELECTED,
                                              IDM_PRINT, IDM_PAGE_SETUP, IDM_PRINTER_SETUP};
    for (UINT id : kImageFileCommands)
        Enable(menu, id, image);
    bool selection = FloatingSelection();
    Enable(menu, IDM_SAVE_SELECTED, selection);
    Enable(menu, IDM_CUT, selection);
    Enable(menu, IDM_COPY, selection);
    Enable(menu, IDM_UNDO_FORWARD, CanUndoForward());
    Enable(menu, IDM_UNDO_BACK, CanUndoBack());
    bool clip = IsClipboardFormatAvailable(CF_DIB) || IsClipboardFormatAvailable(CF_BITMAP);
    Enable(menu, IDM_PASTE, clip);
    Enable(menu, IDM_PASTE_WINDOW, clip);
    Enable(menu, IDM_SELECT_ALL, image);
    EnableRange(menu, IDM_NEGATIVE, IDM_LOAD_PALETTE, image);
    EnableRange(menu, IDM_ATTACH_SIZE, IDM_IMAGE_INFO, image);
    EnableRange(menu, IDM_ADD_BORDER, IDM_ZOOM_OUT, image);
    // The filters work on 24-bit pixels only.
    EnableRange(menu, IDM_FILTER_FIRST, IDM_FILTER_DIALOG, image && gDocument.logicalDepth > 8);
    Enable(menu, IDM_FIT_TO_IMAGE, !IsZoomed(window));
    for (UINT id = IDM_MODE_NORMAL; id <= IDM_MODE_FULL_SCREEN; ++id)
        CheckMenuItem(menu, id, MF_BYCOMMAND | MF_UNCHECKED);
    CheckMenuItem(menu, gShell.windowMode, MF_BYCOMMAND | MF_CHECKED);
    return 0;
}

void RestoreFrame(HWND window) {
    SetWindowLongA(window, GWL_STYLE, GetWindowLongA(window, GWL_STYLE) | kFrameStyles);
    SetWindowLongA(window, GWL_EXSTYLE, GetWindowLongA(window, GWL_EXSTYLE) | WS_EX_CLIENTEDGE);
    if (gShell.zOrder == HWND_TOPMOST) {
        Sleep(50);
        BringWindowToTop(window);
    }
}

void MoveModeCheck(HWND window, WORD from, WORD to) {
    HMENU menu = GetMenu(window);
    CheckMenuItem(menu, from, MF_BYCOMMAND | MF_UNCHECKED);
    CheckMenuItem(menu, to, MF_BYCOMMAND | MF_CHECKED);
}

void EnterFullScreen(HWND window) {
    GetWindowRect(window, &gShell.fullScreenReturn);
    HMENU menu = GetMenu(window);
    SetMenu(window, nullptr);
    SetWindowLongA(window, GWL_STYLE, GetWindowLongA(window, GWL_STYLE) & ~kFrameStyles);
    SetWindowLongA(window, GWL_EXSTYLE, GetWindowLongA(window, GWL_EXSTYLE) & ~WS_EX_CLIENTEDGE);
    SetWindowPos(window, HWND_TOPMOST, 0, -kFullScreenCaptionOffset, gShell.screenWidth,
                 gShell.screenHeight + kFullScreenCaptionOffset, SWP_SHOWWINDOW);
    SetMenu(window, menu);
    gShell.previousWindowMode = gShell.windowMode;
    gShell.windowMode = IDM_MODE_FULL_SCREEN;
    SendMessageA(window, WM_SIZE, 222, 0);
}

// Normal or on top; from full screen the frame was restored by the caller.
void EnterLayeredMode(HWND window, WORD mode, bool fromFullScreen) {
    gShell.zOrder = mode == IDM_MODE_ON_TOP ? HWND_TOPMOST : HWND_NOTOPMOST;
    if (fromFullScreen) {
        const RECT& r = gShell.fullScreenReturn;
        SetWindowPos(window, gShell.zOrder, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_SHOWWINDOW);
    } else {
        SetWindowPos(window, gShell.zOrder, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    }
    gShell.windowMode = mode;
}

LRESULT OnWindowMode(HWND window, WORD id, WORD, LPARAM) {
    WORD old = gShell.windowMode;
    if (id == old && id != IDM_MODE_FULL_SCREEN) return 0;
    gShell.layoutSuppressed = 1;
    if (id == IDM_MODE_FULL_SCREEN && old != IDM_MODE_FULL_SCREEN) {
        EnterFullScreen(window);
    } else {
        // Full screen chosen again toggles back to Normal.
        WORD mode = id == IDM_MODE_FULL_SCREEN ? WORD(IDM_MODE_NORMAL) : id;
        bool fromFull = old == IDM_MODE_FULL_SCREEN;
        if (fromFull) RestoreFrame(window);
        EnterLayeredMode(window, mode, fromFull);
    }
    gShell.layoutSuppressed = 0;
    MoveModeCheck(window, old, gShell.windowMode);
    return 0;
}

LRESULT OnRestoreWindow(HWND window, WORD, WORD, LPARAM) {
    WORD old = gShell.windowMode;
    if (old != IDM_MODE_FULL_SCREEN) return 0;
    gShell.layoutSuppressed = 1;
    RestoreFrame(window);
    EnterLayeredMode(window,
                     gShell.zOrder == HWND_TOPMOST ? WORD(IDM_MODE_ON_TOP) : WORD(IDM_MODE_NORMAL),
                     true);
    gShell.layoutSuppressed = 0;
    MoveModeCheck(window, old, gShell.windowMode);
    SendMessageA(window, WM_SIZE, 45678, 0);
    return 0;
}

LRESULT OnFitToImage(HWND, WORD, WORD, LPARAM) {
    FitWindowToImage(1);
    return 0;
}

// Enter: the colour pick belongs to the image window's tools; elsewhere it
// takes the focus back to the main window.
LRESULT OnEnterKey(HWND window, WORD, WORD, LPARAM) {
    if (!gShell.imageWindow || GetFocus() != gShell.imageWindow) SetFocus(window);
    return 0;
}

LRESULT OnHelpCommand(HWND, WORD, WORD, LPARAM) {
    Help(kHelpCommandContext);
    return 0;
}

void ExitProgram(HWND window) {
    if (SavePrompt() == 10) return;
    WriteSettings();
    DestroyWindow(window);
}

LRESULT OnExitCommand(HWND window, WORD, WORD, LPARAM) {
    ExitProgram(window);
    return 0;
}

const CommandEntry kMainCommands[] = {
    {IDM_EXIT, OnExitCommand},
    {IDM_FIT_TO_IMAGE, OnFitToImage},
    {IDM_MODE_NORMAL, OnWindowMode},
    {IDM_MODE_ON_TOP, OnWindowMode},
    {IDM_MODE_FULL_SCREEN, OnWindowMode},
    {IDM_ENTER_KEY, OnEnterKey},
    {IDM_HELP, OnHelpCommand},
    {IDM_RESTORE_WINDOW, OnRestoreWindow},
};
const CommandTable kMainCommandTable = {ORV_TABLE_SIZE(kMainCommands), kMainCommands,
                                        kDefaultWindowProc};

void ReadSystemColours() {
    static const int kIndexes[4] = {COLOR_BTNHIGHLIGHT, COLOR_BTNFACE, COLOR_GRAYTEXT,
                                    COLOR_3DDKSHADOW};
    for (int i = 0; i < 4; ++i)
        gShell.systemColours[i] = GetSysColor(kIndexes[i]);
    if (gShell.backgroundBrush) DeleteObject(gShell.backgroundBrush);
    gShell.backgroundBrush = CreateHatchBrush(HS_DIAGCROSS, gShell.systemColours[1]);
}

LRESULT OnCreate(HWND window, UINT, WPARAM, LPARAM) {
    gShell.mainWindow = window;
    HDC dc = GetDC(nullptr);
    gShell.screenWidth = GetDeviceCaps(dc, HORZRES);
    gShell.screenHeight = GetDeviceCaps(dc, VERTRES);
    gShell.screenBits = GetDeviceCaps(dc, BITSPIXEL);
    ReleaseDC(nullptr, dc);
    if (!gShell.smallFont) gShell.smallFont = CreateKovFont(FW_NORMAL, 0, 11, 1, "Small Fonts");
    if (!gShell.sansFont) gShell.sansFont = CreateKovFont(FW_NORMAL, 0, 13, 1, "MS Sans Serif");
    gShell.blackPen = static_cast<HPEN>(GetStockObject(BLACK_PEN));
    gShell.whitePen = static_cast<HPEN>(GetStockObject(WHITE_PEN));
    if (!gShell.scratchInfo) gShell.scratchInfo = GlobalAlloc(GHND, sizeof(orv::InfoBlock));
    ReadSystemColours();
    gShell.windowMode = IDM_MODE_NORMAL;
    gShell.previousWindowMode = IDM_MODE_NORMAL;
    gShell.zOrder = HWND_NOTOPMOST;
    gShell.layoutSuppressed = 0;
    gDocumentLinks.fitWindowToImage = FitWindowToImage;
    // The status bar first, then the image window, then the style bar with
    // the toolbar.
    CreateStatusBar(window);
    CreateImageWindow(window);
    CreateStyleBar(window);
    CheckMenuItem(GetMenu(window), IDM_TOOLBAR, MF_BYCOMMAND | MF_CHECKED);
    CheckMenuItem(GetMenu(window), IDM_STATUSBAR, MF_BYCOMMAND | MF_CHECKED);
    CheckMenuItem(GetMenu(window), IDM_MODE_NORMAL, MF_BYCOMMAND | MF_CHECKED);
    // The first image comes last, once the bars and the image window exist.
    LoadStartImage(window);
    return 0;
}

LRESULT OnCommand(HWND window, UINT, WPARAM wParam, LPARAM lParam) {
    const CommandTable* table = FindModuleCommand(LOWORD(wParam));
    return DispatchCommandTable(table ? table : &kMainCommandTable, window, wParam, lParam);
}

LRESULT OnDestroy(HWND window, UINT, WPARAM, LPARAM) {
    if (gShell.mainWindow == window) gShell.mainWindow = nullptr;
    PostQuitMessage(0);
    return 0;
}

// After the children are gone: the fonts, brush and scratch block they may
// have used are released once.
LRESULT OnNcDestroy(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    HGDIOBJ objects[] = {gShell.smallFont, gShell.sansFont, gShell.backgroundBrush};
    for (HGDIOBJ object : objects)
        if (object) DeleteObject(object);
    gShell.smallFont = gShell.sansFont = nullptr;
    gShell.backgroundBrush = nullptr;
    if (gShell.scratchInfo) GlobalFree(gShell.scratchInfo);
    gShell.scratchInfo = nullptr;
    return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT OnSize(HWND window, UINT, WPARAM wParam, LPARAM) {
    if (wParam == SIZE_MINIMIZED || gShell.layoutSuppressed) return 0;
    if (wParam == SIZE_RESTORED && gShell.windowMode == IDM_MODE_FULL_SCREEN) {
        OnRestoreWindow(window, IDM_RESTORE_WINDOW, 0, 0);
        return 0;
    }
    RECT area;
    GetClientRect(window, &area);
    LayoutBars(window, &area);
    // The image window takes the area the bars leave.
    LayoutImageWindow(area.left, area.top, area.right - area.left, area.bottom - area.top);
    if (!IsZoomed(window) && gShell.windowMode != IDM_MODE_FULL_SCREEN) {
        RECT r;
        GetWindowRect(window, &r);
        gSettings.windowRect[0] = r.left;
        gSettings.windowRect[1] = r.top;
        gSettings.windowRect[2] = r.right;
        gSettings.windowRect[3] = r.bottom;
    }
    return 0;
}

LRESULT OnTimer(HWND window, UINT, WPARAM wParam, LPARAM) {
    SelectionTimer(window, wParam);
    return 0;
}

LRESULT OnClose(HWND window, UINT, WPARAM, LPARAM) {
    ExitProgram(window);
    return 0;
}

LRESULT OnSysColorChange(HWND window, UINT, WPARAM, LPARAM) {
    DestroyStatusBar();
    CreateStatusBar(window);
    ReadSystemColours();
    if (gBars.toolbar) SendMessageA(gBars.toolbar, WM_SYSCOLORCHANGE, 0, 0);
    SendMessageA(window, WM_SIZE, 45678, 0);
    return 0;
}

LRESULT OnDisplayChange(HWND window, UINT, WPARAM wParam, LPARAM lParam) {
    gShell.screenWidth = LOWORD(lParam);
    gShell.screenHeight = HIWORD(lParam);
    gShell.screenBits = int(wParam);
    SendMessageA(window, WM_SYSCOLORCHANGE, 0, 0);
    return 0;
}

LRESULT OnRButtonUp(HWND window, UINT, WPARAM wParam, LPARAM lParam) {
    if (wParam & MK_CONTROL) ShowBackgroundMenu(window, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    return 0;
}

LRESULT OnPaletteMessage(HWND, UINT message, WPARAM, LPARAM) {
    if (!gDocument.displayPalette || !gShell.imageWindow) return 0;
    if (message == WM_PALETTECHANGED) {
        InvalidateRect(gShell.imageWindow, nullptr, FALSE);
        return 0;
    }
    HDC dc = GetDC(gShell.imageWindow);
    HPALETTE old = SelectPalette(dc, gDocument.displayPalette, FALSE);
    RealizePalette(dc);
    SelectPalette(dc, old, FALSE);
    ReleaseDC(gShell.imageWindow, dc);
    return 0;
}

const MessageEntry kMainMessages[] = {
    {WM_CREATE, OnCreate},
    {WM_COMMAND, OnCommand},
    {WM_DESTROY, OnDestroy},
    {WM_NCDESTROY, OnNcDestroy},
    {WM_INITMENU, OnInitMenu},
    {WM_MENUSELECT, OnMenuSelect},
    {WM_TIMER, OnTimer},
    {WM_SIZE, OnSize},
    {WM_RBUTTONUP, OnRButtonUp},
    {WM_CLOSE, OnClose},
    {WM_QUERYNEWPALETTE, OnPaletteMessage},
    {WM_PALETTECHANGED, OnPaletteMessage},
    {WM_SYSCOLORCHANGE, OnSysColorChange},
    {WM_DISPLAYCHANGE, OnDisplayChange},
};
const MessageTable kMainMessageTable = {ORV_TABLE_SIZE(kMainMessages), kMainMessages,
                                        kDefaultWindowProc};

LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DispatchMessageTable(&kMainMessageTable, window, message, wParam, lParam);
}

} // namespace

ATOM RegisterMainWindowClass(HINSTANCE instance) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    // Registered already (a test program makes several main windows).
    if (ATOM atom = ATOM(GetClassInfoExA(instance, gShell.resourceName, &wc))) return atom;
    wc = WNDCLASSEXA{};
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = MainWndProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconA(instance, "APPICON");
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszMenuName = gShell.resourceName;
    wc.lpszClassName = gShell.resourceName;
    ATOM atom = RegisterClassExA(&wc);
    if (atom) return atom;
    WNDCLASSA old{};
    old.style = wc.style;
    old.lpfnWndProc = wc.lpfnWndProc;
    old.hInstance = instance;
    old.hIcon = wc.hIcon;
    old.hCursor = wc.hCursor;
    old.lpszMenuName = wc.lpszMenuName;
    old.lpszClassName = wc.lpszClassName;
    return RegisterClassA(&old);
}

void ClampWindowRect(int screenWidth, int screenHeight, RECT* r) {
    if (r->left < 0) {
        r->right -= r->left;
        r->left = 0;
    }
    if (r->top < 0) {
        r->bottom -= r->top;
        r->top = 0;
    }
    if (r->right > screenWidth) {
        r->left -= r->right - screenWidth;
        r->right = screenWidth;
    }
    if (r->bottom > screenHeight) {
        r->top -= r->bottom - screenHeight;
        r->bottom = screenHeight;
    }
    if (r->left < 0) r->left = 0;
    if (r->top < 0) r->top = 0;
    if (r->right - r->left < 10) {
        r->left = 0;
        r->right = 300;
    }
    if (r->bottom - r->top < 10) {
        r->top = 0;
        r->bottom = 100;
    }
}

HWND CreateMainWindow(HINSTANCE instance) {
    RECT r = {gSettings.windowRect[0], gSettings.windowRect[1], gSettings.windowRect[2],
              gSettings.windowRect[3]};
    ClampWindowRect(GetSystemMetrics(SM_CXFULLSCREEN), GetSystemMetrics(SM_CYFULLSCREEN), &r);
    return CreateWindowExA(WS_EX_CLIENTEDGE, gShell.resourceName, gShell.resourceName,
                           WS_POPUP | WS_OVERLAPPEDWINDOW, r.left, r.top, r.right - r.left,
                           r.bottom - r.top, nullptr, nullptr, instance, nullptr);
}

void TakeCommandPath(const char* commandLine, char* path, size_t size) {
    if (!size) return;
    size_t n = commandLine ? strlen(commandLine) : 0;
    if (n >= 2 && commandLine[0] == '"' && commandLine[n - 1] == '"') {
        ++commandLine;
        n -= 2;
    }
    if (n > size - 1) n = size - 1;
    memcpy(path, commandLine, n);
    path[n] = '\0';
}

void ShowBackgroundMenu(HWND window, int x, int y) {
    RECT client;
    GetClientRect(window, &client);
    POINT pt = {x, y};
    if (!PtInRect(&client, pt)) return;
    HMENU menu = LoadMenuA(reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(window, GWLP_HINSTANCE)),
                           "BACKPOPMENU");
    if (!menu) return;
    HMENU pop = GetSubMenu(menu, 0);
    gShell.popupShown = 1;
    CheckMenuItem(pop, IDM_TOOLBAR,
                  MF_BYCOMMAND | (gBars.toolbarShown ? MF_CHECKED : MF_UNCHECKED));
    CheckMenuItem(pop, IDM_STATUSBAR,
                  MF_BYCOMMAND | (gBars.statusBarShown ? MF_CHECKED : MF_UNCHECKED));
    if (gShell.windowMode != IDM_MODE_FULL_SCREEN)
        EnableMenuItem(pop, IDM_RESTORE_WINDOW, MF_BYCOMMAND | MF_GRAYED);
    if (!FloatingSelection()) {
        EnableMenuItem(pop, IDM_SELECTION_COPY, MF_BYCOMMAND | MF_GRAYED);
        EnableMenuItem(pop, IDM_SELECTION_REMOVE, MF_BYCOMMAND | MF_GRAYED);
        EnableMenuItem(pop, IDM_SAVE_SELECTED, MF_BYCOMMAND | MF_GRAYED);
    }
    ClientToScreen(window, &pt);
    SetFocus(window);
    SetCapture(window);
    TrackPopupMenu(pop, TPM_RIGHTBUTTON, pt.x, pt.y, 0, window, nullptr);
    DestroyMenu(menu);
    ReleaseCapture();
    gShell.popupShown = 0;
}

void FitWindowToImage(int show) {
    HWND window = gShell.mainWindow;
    if (!window || !HasImage()) return;
    if (gShell.windowMode == IDM_MODE_FULL_SCREEN || IsZoomed(window)) return;
    // Twice: the first move can make the menu bar wrap onto another line,
    // which changes the frame height the second pass measures.
    for (int pass = 0; pass < 2; ++pass) {
        gView.level = orv::kZoomOneToOne;
        RECT win, client;
        GetWindowRect(window, &win);
        GetClientRect(window, &client);
        int width = gDocument.width + (win.right - win.left) - (client.right - client.left) + 2;
        int height = gDocument.height + (win.bottom - win.top) -
                     (client.bottom - client.top - BarsHeight()) + 2;
        int x = win.left, y = win.top;
        if (x + width > gShell.screenWidth) {
            x = gShell.screenWidth - width;
            if (x < 0) {
                x = 0;
                width = gShell.screenWidth;
            }
        }
        if (y + height > gShell.screenHeight) {
            y = gShell.screenHeight - height;
            if (y < 0) {
                y = 0;
                // Room for a task bar below the window.
                height = gShell.screenHeight - 30;
            }
        }
        if (!show) gShell.layoutSuppressed = 1;
        SetWindowPos(window, gShell.zOrder, x, y, width, height, show ? SWP_SHOWWINDOW : 0);
        gShell.layoutSuppressed = 0;
    }
    // A window already of the fitted size gets no size message: the view
    // still has to follow the new zoom level.
    if (show) ComputeView(gView.anchorX, gView.anchorY, kViewKeepAnchor);
}

int SavePrompt() {
    if (!gDocument.modified) return 0;
    int answer = KovMessages(gShell.mainWindow, 9004, nullptr, MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDNO) return 0;
    // Yes saves through Save As in the chosen format; a cancelled dialog or a
    // failed save keeps the image, as Cancel does.
    if (answer == IDYES && SaveDocumentAs(gShell.mainWindow)) return 0;
    return 10;
}

bool TranslateMainAccelerator(HACCEL table, MSG* msg) {
    HWND main = gShell.mainWindow;
    return main && table && TranslateAcceleratorA(main, table, msg);
}
