/*
 * Runs the main window: MainWndProc looks each message up in kMainMessages and passes it to a
 * handler, with unlisted messages going to the default window procedure. OnCreate builds the bars
 * and the image window before it loads the first image, and OnSize shares out the client area
 * between them. The mode commands change styles, z-order and position and keep the result in
 * gShell. A mode change raises layoutSuppressed while the window moves, then sends one WM_SIZE
 * with kSizeRelayout, so that the layout sees only the finished state. FitWindowToImage and
 * ShowBackgroundMenu use the same state to hold back the layout and the selection outline.
 */
#include "shell/mainwin.h"

#include <windowsx.h>

#include <cstring>

#include "document/document.h"
#include "document/settings.h"
#include "fileio/fileio.h"
#include "fileio/recent.h"
#include "orv/dibtypes.h"
#include "orvlib.h"
#include "resource.h"
#include "paint/tools.h"
#include "shell/bars.h"
#include "shell/command_list.h"
#include "shell/shell.h"
#include "shell/stylebar.h"
#include "ui/dispatch.h"
#include "ui/help.h"
#include "ui/ids.h"
#include "ui/statusbar.h"
#include "ui/ui.h"
#include "view/imagewin.h"
#include "view/selection.h"
#include "viewer/viewer.h"

ShellState gShell = {IDM_MODE_NORMAL, IDM_MODE_NORMAL, HWND_NOTOPMOST, {}, 0, 0};

namespace {

constexpr DWORD kHelpCommandContext = 256;
// Full screen hides the caption above the top edge of the screen.
constexpr int kFullScreenCaptionOffset = 17;
// WS_BORDER and WS_DLGFRAME together make WS_CAPTION. EnterFullScreen clears exactly this set and
// RestoreFrame sets it again, so both must go on using the one mask.
constexpr LONG kFrameStyles = WS_BORDER | WS_DLGFRAME | WS_SYSMENU | WS_THICKFRAME;

// Brings the menu bar up to date just before it opens. Pop-up menus also announce themselves with
// WM_INITMENU and are passed over here, because ShowBackgroundMenu prepares its own items.
LRESULT OnInitMenu(HWND window, HMENU menu) {
    if (menu != GetMenu(window)) return 0;
    EnableMenuCommands(window, menu);
    // The loop counts through the mode ids, so they must stay consecutive with full screen last.
    // All ticks are cleared before the current mode gets its own.
    for (UINT id = IDM_MODE_NORMAL; id <= IDM_MODE_FULL_SCREEN; ++id)
        CheckMenuItem(menu, id, MF_BYCOMMAND | MF_UNCHECKED);
    CheckMenuItem(menu, gShell.windowMode, MF_BYCOMMAND | MF_CHECKED);
    return 0;
}

// Puts back the styles that EnterFullScreen took away. The caller must still set position and
// z-order through EnterLayeredMode. The test of zOrder sees the value from before that call, so
// the pause and the raise happen only for a window that was already topmost.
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

// Saves what is needed for the way back before anything changes: the rectangle must be read while
// the old frame is still in place. gShell.zOrder is left alone on purpose of the return path,
// since OnRestoreWindowCommand reads from it whether to go back to on top.
void EnterFullScreen(HWND window) {
    GetWindowRect(window, &gShell.fullScreenReturn);
    // SetMenu does not destroy the menu it detaches, so the handle stays valid and is attached
    // again after the window has its new size.
    HMENU menu = GetMenu(window);
    SetMenu(window, nullptr);
    SetWindowLongA(window, GWL_STYLE, GetWindowLongA(window, GWL_STYLE) & ~kFrameStyles);
    SetWindowLongA(window, GWL_EXSTYLE, GetWindowLongA(window, GWL_EXSTYLE) & ~WS_EX_CLIENTEDGE);
    // The height grows by as much as the top moves up, so the lower edge still meets the screen's:
    // on a screen 768 high the window runs from -17 with height 785 and ends at 768.
    SetWindowPos(window, HWND_TOPMOST, 0, -kFullScreenCaptionOffset, gUi.screenWidth,
                 gUi.screenHeight + kFullScreenCaptionOffset, SWP_SHOWWINDOW);
    SetMenu(window, menu);
    gShell.previousWindowMode = gShell.windowMode;
    gShell.windowMode = IDM_MODE_FULL_SCREEN;
    UiSetFullScreen(true);
}

// Normal or on top; from full screen the frame was restored by the caller.
void EnterLayeredMode(HWND window, WORD mode, bool fromFullScreen) {
    // The z-order is stored before the move because SetWindowPos below takes it from gShell, as
    // FitWindowToImage does later.
    gShell.zOrder = mode == IDM_MODE_ON_TOP ? HWND_TOPMOST : HWND_NOTOPMOST;
    if (fromFullScreen) {
        // SetWindowPos wants a size, not a corner: a saved rectangle of 100, 50, 900, 650 gives
        // position 100, 50 and size 800 x 600.
        const RECT& r = gShell.fullScreenReturn;
        SetWindowPos(window, gShell.zOrder, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_SHOWWINDOW);
    } else {
        SetWindowPos(window, gShell.zOrder, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    }
    // The mode changes only after the move. During SetWindowPos it still reads as full screen on
    // the way back, which is why callers must hold layoutSuppressed at 1.
    gShell.windowMode = mode;
    UiSetFullScreen(false);
}

} // namespace

LRESULT OnWindowModeCommand(HWND window, WORD id, WORD, LPARAM) {
    // The old mode is kept because gShell.windowMode is overwritten below, while MoveModeCheck
    // still needs to know which tick to clear.
    WORD old = gShell.windowMode;
    // Choosing the current mode again does nothing, except for full screen, where the second
    // choice is the way out.
    if (id == old && id != IDM_MODE_FULL_SCREEN) return 0;
    // SetWindowPos sends WM_SIZE before it returns. Without this flag OnSize would find
    // SIZE_RESTORED with the mode still full screen and start a second restore inside the first.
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
    // Laid out once the moves are done: a layout asked for while they were
    // suppressed would leave the bars where the old frame had them.
    SendMessageA(window, WM_SIZE, kSizeRelayout, 0);
    return 0;
}

// Leaves full screen for the layer the window had before, unlike the full screen command chosen
// twice, which always ends in Normal. In any other mode it does nothing, so OnSize and the command
// table can both call it.
LRESULT OnRestoreWindowCommand(HWND window, WORD, WORD, LPARAM) {
    WORD old = gShell.windowMode;
    if (old != IDM_MODE_FULL_SCREEN) return 0;
    gShell.layoutSuppressed = 1;
    RestoreFrame(window);
    // zOrder was not touched on entering full screen, so HWND_TOPMOST here means the window came
    // from on top. OnHelpOpened may have lowered it since, and then the window returns to Normal.
    EnterLayeredMode(window,
                     gShell.zOrder == HWND_TOPMOST ? WORD(IDM_MODE_ON_TOP) : WORD(IDM_MODE_NORMAL),
                     true);
    gShell.layoutSuppressed = 0;
    MoveModeCheck(window, old, gShell.windowMode);
    SendMessageA(window, WM_SIZE, kSizeRelayout, 0);
    return 0;
}

LRESULT OnFitToImageCommand(HWND, WORD, WORD, LPARAM) {
    FitWindowToImage(1);
    return 0;
}

// Enter: with the image window focused, the colour pick under the mouse;
// elsewhere it takes the focus back to the main window.
LRESULT OnEnterKeyCommand(HWND window, WORD, WORD, LPARAM) {
    if (!gUi.imageWindow || GetFocus() != gUi.imageWindow) {
        SetFocus(window);
        return 0;
    }
    POINT p;
    // Both calls can fail, for example when the cursor position cannot be read; no colour is
    // picked then.
    if (GetCursorPos(&p) && ScreenToClient(gUi.imageWindow, &p)) {
        PickColour(p.x, p.y);
        ShowPenStatus();
    }
    return 0;
}

LRESULT OnHelpCommand(HWND, WORD, WORD, LPARAM) {
    Help(kHelpCommandContext);
    return 0;
}

// Also serves WM_CLOSE through OnClose. Cancelling the save prompt returns before anything is
// written or destroyed, so the window stays open.
LRESULT OnExitCommand(HWND window, WORD, WORD, LPARAM) {
    if (SavePrompt() == PromptResult::kCancelled) return 0;
    // The settings are written while the window still exists; DestroyWindow runs OnDestroy and
    // OnNcDestroy before it returns.
    WriteSettings();
    DestroyWindow(window);
    return 0;
}

LRESULT OnToolbarCommand(HWND window, WORD, WORD, LPARAM) {
    ToggleToolbar(window);
    return 0;
}

LRESULT OnStatusBarCommand(HWND window, WORD, WORD, LPARAM) {
    ToggleStatusBar(window);
    return 0;
}

namespace {

// Builds the window's contents in a fixed order. The main window handle, screen data, shared
// objects and colours come first, because the bars and the image window are created from them.
LRESULT OnCreate(HWND window, UINT, WPARAM, LPARAM) {
    UiSetMainWindow(window);
    UiReadScreen();
    UiCreateSharedObjects();
    UiReadSystemColours();
    // The mode state is set again here and not left to its initial value, so a second main window
    // in the same process does not inherit the mode of the first.
    gShell.windowMode = IDM_MODE_NORMAL;
    gShell.previousWindowMode = IDM_MODE_NORMAL;
    gShell.zOrder = HWND_NOTOPMOST;
    gShell.layoutSuppressed = 0;
    UiSetFullScreen(false);
    // The status bar first, then the image window, then the style bar with
    // the toolbar.
    CreateStatusBar(window);
    CreateImageWindow(window);
    InstallPaintTools();
    CreateStyleBar(window);
    CheckMenuItem(GetMenu(window), IDM_TOOLBAR, MF_BYCOMMAND | MF_CHECKED);
    CheckMenuItem(GetMenu(window), IDM_STATUSBAR, MF_BYCOMMAND | MF_CHECKED);
    CheckMenuItem(GetMenu(window), IDM_MODE_NORMAL, MF_BYCOMMAND | MF_CHECKED);
    EnableToolbarButtons(gBars.toolbar);
    // Files dropped from the desktop or a file manager open as File > Open.
    DragAcceptFiles(window, TRUE);
    StartRecentFiles(window);
    // The first image comes last, once the bars and the image window exist.
    LoadStartImage(window);
    return 0;
}

LRESULT OnCommand(HWND window, UINT, WPARAM wParam, LPARAM lParam) {
    return DispatchMainCommand(window, wParam, lParam);
}

LRESULT OnDestroy(HWND window, UINT, WPARAM, LPARAM) {
    // Only the registered main window clears the handle; destroying another window of this class
    // leaves it in place.
    if (gUi.mainWindow == window) UiSetMainWindow(nullptr);
    ReleaseSparePixels();
    PostQuitMessage(0);
    return 0;
}

// The system is short of memory: the buffer kept for the next picture goes.
LRESULT OnCompacting(HWND, UINT, WPARAM, LPARAM) {
    ReleaseSparePixels();
    return 0;
}

// After the children are gone: the fonts and brush they may have used are
// released once.
LRESULT OnNcDestroy(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    UiFreeSharedObjects();
    // The default procedure must still see WM_NCDESTROY, since it frees the system's own data for
    // the window.
    return DefWindowProcA(window, message, wParam, lParam);
}

// Lays out the bars first and gives the image window the remainder. Minimised windows have no
// useful client area, and suppressed moves are followed by their own relayout message.
LRESULT OnSize(HWND window, UINT state, int, int) {
    if (state == SIZE_MINIMIZED || gShell.layoutSuppressed) return 0;
    // A plain restore while in full screen, such as coming back from minimised, ends full screen.
    // The restore command sends its own relayout, hence the return. kSizeRelayout must differ from
    // SIZE_RESTORED, or the message sent on entering full screen would leave it again at once.
    if (state == SIZE_RESTORED && gShell.windowMode == IDM_MODE_FULL_SCREEN) {
        OnRestoreWindowCommand(window, IDM_RESTORE_WINDOW, 0, 0);
        return 0;
    }
    RECT area;
    GetClientRect(window, &area);
    LayoutBars(window, &area);
    // The image window takes the area the bars leave.
    LayoutImageWindow(area.left, area.top, area.right - area.left, area.bottom - area.top);
    // Only an ordinary window's rectangle is passed on; maximised or full screen bounds would
    // replace the size the user gave the window.
    if (!IsZoomed(window) && gShell.windowMode != IDM_MODE_FULL_SCREEN) {
        RECT r;
        GetWindowRect(window, &r);
        SetWindowRect(r);
    }
    return 0;
}

// Timers keep arriving while the pop-up menu is open, because TrackPopupMenu runs its own message
// loop. Only the outline timer is dropped then; the others still reach SelectionTimer.
LRESULT OnTimer(HWND window, UINT_PTR timer) {
    // The outline would draw over the open pop-up menu.
    if (timer == kOutlineTimer && gShell.popupShown) return 0;
    SelectionTimer(window, timer);
    return 0;
}

LRESULT OnClose(HWND window, UINT, WPARAM, LPARAM) {
    // Returning without the default procedure is what lets a cancelled prompt keep the window, as
    // DefWindowProc would destroy it.
    return OnExitCommand(window, IDM_EXIT, 0, 0);
}

LRESULT OnSysColorChange(HWND window, UINT, WPARAM, LPARAM) {
    DestroyStatusBar();
    CreateStatusBar(window);
    UiReadSystemColours();
    // Windows sends WM_SYSCOLORCHANGE to top-level windows only, so the toolbar has to be told by
    // hand.
    if (gBars.toolbar) SendMessageA(gBars.toolbar, WM_SYSCOLORCHANGE, 0, 0);
    ViewerSysColorChange(gUi.systemColours[1]);
    SendMessageA(window, WM_SIZE, kSizeRelayout, 0);
    return 0;
}

#ifndef WM_DPICHANGED
#define WM_DPICHANGED 0x02E0
#endif

// The window went to a monitor of another resolution, or the user changed
// the scale: the fonts and both bars are made again at the new size, and the
// window takes the rectangle the system proposes for it.
LRESULT OnDpiChanged(HWND window, UINT, WPARAM wParam, LPARAM lParam) {
    DestroyStatusBar();
    // The high word of wParam is the new vertical resolution, 144 for a scale of 150 per cent. It
    // must be set before the bars are created, because they take their sizes from it.
    UiSetDpi(HIWORD(wParam));
    CreateStatusBar(window);
    RebuildStyleBar(window);
    EnableToolbarButtons(gBars.toolbar);
    if (const auto* r = reinterpret_cast<const RECT*>(lParam))
        SetWindowPos(window, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    // SetWindowPos sends no size message when the size stays the same, yet the new bars still need
    // placing.
    SendMessageA(window, WM_SIZE, kSizeRelayout, 0);
    return 0;
}

LRESULT OnDisplayChange(HWND window, int bitsPerPixel, int width, int height) {
    UiSetScreen(width, height, bitsPerPixel);
    // A new colour depth or screen size is handled like a colour change, which remakes the status
    // bar, reads the colours again and lays the window out.
    SendMessageA(window, WM_SYSCOLORCHANGE, 0, 0);
    return 0;
}

LRESULT OnRButtonUp(HWND window, int x, int y, UINT keys) {
    if (keys & MK_CONTROL) ShowBackgroundMenu(window, x, y);
    return 0;
}

// Serves both palette messages, and does nothing without a display palette or an image window.
LRESULT OnPaletteMessage(HWND, UINT message, WPARAM, LPARAM) {
    if (!gDocument.displayPalette || !gUi.imageWindow) return 0;
    // After a change of the system palette a repaint is enough. The background is not erased,
    // which avoids a flash.
    if (message == WM_PALETTECHANGED) {
        InvalidateRect(gUi.imageWindow, nullptr, FALSE);
        return 0;
    }
    HDC dc = GetDC(gUi.imageWindow);
    // The old palette is selected back before the DC is released, so the document's palette is not
    // left selected in it.
    HPALETTE old = SelectPalette(dc, gDocument.displayPalette, FALSE);
    RealizePalette(dc);
    SelectPalette(dc, old, FALSE);
    ReleaseDC(gUi.imageWindow, dc);
    return 0;
}

LRESULT OnBackgroundMenu(HWND window, int x, int y) {
    ShowBackgroundMenu(window, x, y);
    return 0;
}

LRESULT OnImageReplaced(HWND window, UINT, WPARAM, LPARAM) {
    // Without showing: the size message lays the window out once.
    FitWindowToImage(0);
    SendMessageA(window, WM_SIZE, kSizeRelayout, 0);
    EnableToolbarButtons(gBars.toolbar);
    return 0;
}

// A topmost main window would hide the help window: on top becomes normal,
// full screen keeps its mode but stops being topmost.
LRESULT OnHelpOpened(HWND window, UINT, WPARAM, LPARAM) {
    const WORD mode = gShell.windowMode;
    if (mode != IDM_MODE_ON_TOP && mode != IDM_MODE_FULL_SCREEN) return 0;
    // Full screen keeps its mode and tick and loses only the topmost place. As zOrder changes with
    // it, leaving full screen later ends in Normal even if it was entered from on top.
    if (mode == IDM_MODE_ON_TOP) {
        MoveModeCheck(window, IDM_MODE_ON_TOP, IDM_MODE_NORMAL);
        gShell.windowMode = IDM_MODE_NORMAL;
    }
    gShell.zOrder = HWND_NOTOPMOST;
    SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    return 0;
}

LRESULT OnCommandStateChanged(HWND, UINT, WPARAM, LPARAM) {
    EnableToolbarButtons(gBars.toolbar);
    return 0;
}

LRESULT OnDropFiles(HWND window, UINT, WPARAM wParam, LPARAM) {
    OpenDroppedFile(window, reinterpret_cast<HDROP>(wParam));
    return 0;
}

// The wheel turned while the main window (or a bar) had the focus: it
// scrolls or zooms the image window all the same.
LRESULT OnMouseWheel(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
    // The parameters go on unchanged: wheel messages carry screen coordinates, so they need no
    // conversion for another window. Both the vertical and the horizontal wheel come through here.
    if (gUi.imageWindow) SendMessageA(gUi.imageWindow, message, wParam, lParam);
    return 0;
}

LRESULT OnToolChosen(HWND, UINT, WPARAM tool, LPARAM) {
    ChooseTool(WORD(tool));
    return 1;
}

// The wrapper templates unpack wParam and lParam into the typed arguments of their handlers;
// entries without one take the raw message.
const MessageEntry kMainMessages[] = {
    {kMsgBackgroundMenu, PointMessage<OnBackgroundMenu>},
    {kMsgImageReplaced, OnImageReplaced},
    {kMsgHelpOpened, OnHelpOpened},
    {kMsgCommandStateChanged, OnCommandStateChanged},
    {kMsgToolChosen, OnToolChosen},
    {WM_CREATE, OnCreate},
    {WM_COMMAND, OnCommand},
    {WM_DESTROY, OnDestroy},
    {WM_NCDESTROY, OnNcDestroy},
    {WM_COMPACTING, OnCompacting},
    {WM_INITMENU, InitMenuMessage<OnInitMenu>},
    {WM_MENUSELECT, MenuSelectMessage<OnMenuSelect>},
    {WM_TIMER, TimerMessage<OnTimer>},
    {WM_SIZE, SizeMessage<OnSize>},
    {WM_RBUTTONUP, MouseMessage<OnRButtonUp>},
    {WM_CLOSE, OnClose},
    {WM_QUERYNEWPALETTE, OnPaletteMessage},
    {WM_PALETTECHANGED, OnPaletteMessage},
    {WM_SYSCOLORCHANGE, OnSysColorChange},
    {WM_DPICHANGED, OnDpiChanged},
    {WM_DISPLAYCHANGE, DisplayChangeMessage<OnDisplayChange>},
    {WM_DROPFILES, OnDropFiles},
    {WM_MOUSEWHEEL, OnMouseWheel},
    {WM_MOUSEHWHEEL, OnMouseWheel},
};
const MessageTable kMainMessageTable = {ORV_TABLE_SIZE(kMainMessages), kMainMessages,
                                        kDefaultWindowProc};

LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DispatchMessageTable(&kMainMessageTable, window, message, wParam, lParam);
}

} // namespace

// Can be called again for the same instance: a class already registered is reported, not
// registered twice.
ATOM RegisterMainWindowClass(HINSTANCE instance) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    // Registered already (a test program makes several main windows).
    if (ATOM atom = ATOM(GetClassInfoExA(instance, gUi.resourceName, &wc))) return atom;
    // The structure is cleared again after the failed lookup, so nothing the query may have left
    // in it gets into the registration.
    wc = WNDCLASSEXA{};
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = MainWndProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconA(instance, "APPICON");
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszMenuName = gUi.resourceName;
    wc.lpszClassName = gUi.resourceName;
    ATOM atom = RegisterClassExA(&wc);
    if (atom) return atom;
    // When the extended registration fails, the same class is tried through the older call, which
    // has no size field and no small icon. Only if both fail does the caller get 0.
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

// Moves the rectangle first and cuts it only when it is larger than the screen. On a width of
// 1024, -50 to 350 becomes 0 to 400, and 900 to 1300 becomes 624 to 1024.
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
    // The shift from the right or lower edge can push the other side below zero: 0 to 1200 on 1024
    // becomes -176 to 1024, and then 0 to 1024.
    if (r->left < 0) r->left = 0;
    if (r->top < 0) r->top = 0;
    // A saved rectangle that is empty or reversed ends here: four zeros give a window of 300 x 100
    // at the top left corner. Each axis is checked by itself.
    if (r->right - r->left < 10) {
        r->left = 0;
        r->right = 300;
    }
    if (r->bottom - r->top < 10) {
        r->top = 0;
        r->bottom = 100;
    }
}

// CreateWindowExA sends WM_CREATE before it returns, so OnCreate has already built the bars and
// loaded the start image when the caller gets the handle.
HWND CreateMainWindow(HINSTANCE instance) {
    RECT r = {gSettings.windowRect[0], gSettings.windowRect[1], gSettings.windowRect[2],
              gSettings.windowRect[3]};
    // SM_CXFULLSCREEN and SM_CYFULLSCREEN give the client area of a maximised window on the
    // primary monitor, which is smaller than the whole screen by the caption and the task bar.
    ClampWindowRect(GetSystemMetrics(SM_CXFULLSCREEN), GetSystemMetrics(SM_CYFULLSCREEN), &r);
    return CreateWindowExA(WS_EX_CLIENTEDGE, gUi.resourceName, gUi.resourceName,
                           WS_POPUP | WS_OVERLAPPEDWINDOW, r.left, r.top, r.right - r.left,
                           r.bottom - r.top, nullptr, nullptr, instance, nullptr);
}

void TakeCommandPath(const char* commandLine, char* path, size_t size) {
    if (!size) return;
    size_t n = commandLine ? strlen(commandLine) : 0;
    // Quotes go only as a pair at both ends. The nine characters of "a b.bmp" with its quotes
    // leave seven; a lone quote is copied as it is.
    if (n >= 2 && commandLine[0] == '"' && commandLine[n - 1] == '"') {
        ++commandLine;
        n -= 2;
    }
    // One place is kept for the terminator, so a longer path is cut: with size 4 only three
    // characters are copied.
    if (n > size - 1) n = size - 1;
    memcpy(path, commandLine, n);
    path[n] = '\0';
}

void ShowBackgroundMenu(HWND window, int x, int y) {
    RECT client;
    GetClientRect(window, &client);
    POINT pt = {x, y};
    // The test needs client coordinates, so it comes before ClientToScreen turns the point into
    // the screen position TrackPopupMenu expects.
    if (!PtInRect(&client, pt)) return;
    HMENU menu = LoadMenuA(reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(window, GWLP_HINSTANCE)),
                           "BACKPOPMENU");
    if (!menu) return;
    HMENU pop = GetSubMenu(menu, 0);
    // Raised before the menu opens and dropped after it closes, so OnTimer holds the outline back
    // for the whole time.
    gShell.popupShown = 1;
    CheckMenuItem(pop, IDM_TOOLBAR,
                  MF_BYCOMMAND | (gBars.toolbarShown ? MF_CHECKED : MF_UNCHECKED));
    CheckMenuItem(pop, IDM_STATUSBAR,
                  MF_BYCOMMAND | (gStatusBar.shown ? MF_CHECKED : MF_UNCHECKED));
    EnableMenuCommands(window, pop);
    ClientToScreen(window, &pt);
    SetFocus(window);
    SetCapture(window);
    TrackPopupMenu(pop, TPM_RIGHTBUTTON, pt.x, pt.y, 0, window, nullptr);
    // Destroying the loaded menu also destroys its submenu, so pop must not be used after this.
    DestroyMenu(menu);
    ReleaseCapture();
    gShell.popupShown = 0;
}

void FitWindowToImage(int show) {
    HWND window = gUi.mainWindow;
    if (!window || !HasImage()) return;
    // Both states have a size of their own that the image must not change.
    if (gShell.windowMode == IDM_MODE_FULL_SCREEN || IsZoomed(window)) return;
    // Twice: the first move can make the menu bar wrap onto another line,
    // which changes the frame height the second pass measures.
    for (int pass = 0; pass < 2; ++pass) {
        SetZoomOneToOne();
        RECT win, client;
        GetWindowRect(window, &win);
        GetClientRect(window, &client);
        // Window size less client size is the width of the frame. An image 640 wide in a window of
        // 816 with a client area of 800 needs 640 + 16 + 2 = 658.
        int width =
            gDocument.image.width + (win.right - win.left) - (client.right - client.left) + 2;
        // The bars take part of the client area, so their height counts like frame. With an image
        // 480 high, a window of 659, a client area of 600 and bars of 50, the result is 480 + 659
        // - 550 + 2 = 591.
        int height = gDocument.image.height + (win.bottom - win.top) -
                     (client.bottom - client.top - BarsHeight()) + 2;
        int x = win.left, y = win.top;
        // The window is moved left before it is narrowed: on a screen 1024 wide, x 500 with width
        // 658 becomes x 366, while a width of 1200 becomes x 0 and width 1024.
        if (x + width > gUi.screenWidth) {
            x = gUi.screenWidth - width;
            if (x < 0) {
                x = 0;
                width = gUi.screenWidth;
            }
        }
        if (y + height > gUi.screenHeight) {
            y = gUi.screenHeight - height;
            if (y < 0) {
                y = 0;
                // Room for a task bar below the window.
                height = gUi.screenHeight - 30;
            }
        }
        // With show 0 the caller must send the relayout itself, as OnImageReplaced does.
        if (!show) gShell.layoutSuppressed = 1;
        SetWindowPos(window, gShell.zOrder, x, y, width, height, show ? SWP_SHOWWINDOW : 0);
        gShell.layoutSuppressed = 0;
    }
    // A window already of the fitted size gets no size message: the view
    // still has to follow the new zoom level.
    if (show) ComputeView(gView.anchorX, gView.anchorY, kViewKeepAnchor);
}

// True means the message was an accelerator and has been carried out, so the loop must not
// dispatch it again. Without a main window or a table it gives false.
bool TranslateMainAccelerator(HACCEL table, MSG* msg) {
    HWND main = gUi.mainWindow;
    return main && table && TranslateAcceleratorA(main, table, msg);
}
