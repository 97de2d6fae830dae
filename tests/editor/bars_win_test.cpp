// The toolbar strip, the status bar and their commands on the real main
// window.
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "view/imagewin.h"
#include "editor_test_util.h"
#include "dialog_script.h"
#include "msgbox_hook.h"
#include "paint/text.h"
#include "paint/text_ids.h"
#include "resource.h"
#include "shell/bars.h"
#include "shell/mainwin.h"
#include "document/settings.h"
#include "ui/statusbar.h"
#include "shell/stylebar.h"

namespace {

// Both shown flags are set here because gBars and gStatusBar are globals that outlive a window;
// tests below rely on starting with the toolbar and the status bar visible, and toggle from there.
HWND MakeMain(const char* dirName) {
    return edtest::MakeMainWindow(dirName, 720, 530, [] {
        gBars.toolbarShown = 1;
        gStatusBar.shown = 1;
    });
}

// Frees the image while the window still exists, then empties the thread's queue without
// dispatching anything, so a command or quit message posted by one test cannot reach the window of
// the next.
void Close(HWND main) {
    FreeImage(1);
    DestroyWindow(main);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
}

// SB_GETTEXTA takes no buffer size, so the length is asked for first. The low word of that answer
// is the length and the high word the drawing style; up to 299 characters fit beside the
// terminator.
std::string PartText(int part) {
    char text[300] = "";
    LRESULT length = SendMessageA(gStatusBar.window, SB_GETTEXTLENGTHA, WPARAM(part), 0);
    if (LOWORD(length) >= sizeof text) return "(too long)";
    SendMessageA(gStatusBar.window, SB_GETTEXTA, WPARAM(part), reinterpret_cast<LPARAM>(text));
    return text;
}

// GetWindowRect answers in screen coordinates. Mapping from a null window converts them to the
// client area of the window passed as main, the count of 2 treating the RECT as its two corner
// points. The layout test also passes the style bar as main to measure the toolbar inside it.
RECT ChildRect(HWND main, HWND child) {
    RECT r;
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, main, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// Reads the mark from the window's own menu bar, searching its submenus by command; id must be an
// item that is in that menu.
bool Checked(HWND main, UINT id) {
    return (GetMenuState(GetMenu(main), id, MF_BYCOMMAND) & MF_CHECKED) != 0;
}

// Where a child lies in the z-order, topmost first.
int ZIndex(HWND main, HWND child) {
    // GW_CHILD gives the topmost child and GW_HWNDNEXT the one beneath, so a smaller result means
    // nearer the top. Only direct children are walked; any other window gives -1.
    int i = 0;
    for (HWND w = GetWindow(main, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT), ++i)
        if (w == child) return i;
    return -1;
}

// Takes the form of a menu choice, with a zero high word and no control handle. The message is
// sent, not posted, so its effects can be checked on the next line.
void Command(HWND window, WORD id) {
    SendMessageA(window, WM_COMMAND, id, 0);
}

// The controls of the current tool are the only ones shown.
struct ToolRow {
    WORD tool;
    // One flag stands for one control of the style bar, except objects, which covers both the
    // object list and the fill list.
    bool lineWidth, objects, flood, airbrush, crop;
};

// IsWindowVisible also demands that every parent is visible, so this holds only while the strip
// and the main window are shown. A control that does not exist counts as not shown.
bool Visible(HWND styleBar, int id) {
    HWND w = GetDlgItem(styleBar, id);
    return w && IsWindowVisible(w);
}

} // namespace

TEST(Bars, CreatedInOrderAndLaidOutAroundTheImageWindow) {
    HWND main = MakeMain("bars_layout");
    ASSERT_TRUE(main);
    ASSERT_TRUE(gStatusBar.window);
    ASSERT_TRUE(gBars.styleBar);
    ASSERT_TRUE(gBars.toolbar);
    // Child windows join the z-order at the bottom, so it lists them in the
    // order they were made: status bar, image window, style bar.
    EXPECT_LT(ZIndex(main, gStatusBar.window), ZIndex(main, gBars.styleBar));
    ASSERT_TRUE(gUi.imageWindow);
    EXPECT_LT(ZIndex(main, gStatusBar.window), ZIndex(main, gUi.imageWindow));
    EXPECT_LT(ZIndex(main, gUi.imageWindow), ZIndex(main, gBars.styleBar));
    char cls[32];
    GetClassNameA(gBars.styleBar, cls, sizeof cls);
    EXPECT_STREQ(cls, "StyleBar");
    EXPECT_EQ(GetDlgCtrlID(gBars.styleBar), kStyleBarId);
    EXPECT_EQ(GetDlgCtrlID(gStatusBar.window), kStatusBarId);
    EXPECT_EQ(GetDlgCtrlID(gBars.toolbar), kToolbarId);
    // TB_BUTTONCOUNT includes separators, so this number need not match the count of pictures in
    // the toolbar bitmap.
    EXPECT_EQ(SendMessageA(gBars.toolbar, TB_BUTTONCOUNT, 0, 0), 25);
    EXPECT_TRUE(SendMessageA(gBars.toolbar, TB_ISBUTTONCHECKED, kToolZoom, 0));
    EXPECT_TRUE(Checked(main, IDM_TOOLBAR));
    EXPECT_TRUE(Checked(main, IDM_STATUSBAR));

    RECT client;
    GetClientRect(main, &client);
    RECT status = ChildRect(main, gStatusBar.window);
    EXPECT_EQ(status.left, 0);
    EXPECT_EQ(status.right, client.right);
    EXPECT_EQ(status.bottom, client.bottom);
    EXPECT_EQ(status.bottom - status.top, gStatusBar.height);
    RECT strip = ChildRect(main, gBars.styleBar);
    EXPECT_EQ(strip.left, 0);
    EXPECT_EQ(strip.top, 0);
    EXPECT_EQ(strip.right, client.right);
    EXPECT_EQ(strip.bottom, StyleBarHeight());
    RECT toolbar = ChildRect(gBars.styleBar, gBars.toolbar);
    EXPECT_EQ(toolbar.right - toolbar.left, 546);
    EXPECT_EQ(toolbar.bottom - toolbar.top, 24);
    if (gUi.imageWindow) {
        RECT image = ChildRect(main, gUi.imageWindow);
        EXPECT_EQ(image.top, StyleBarHeight());
        EXPECT_EQ(image.bottom, status.top);
    }
    // The parts: all but the last 150 pixels for the help text.
    int edges[2] = {0, 0};
    // SB_GETPARTS fills in the right edge of each part, not its width, so the second edge equals
    // the full client width.
    SendMessageA(gStatusBar.window, SB_GETPARTS, 2, reinterpret_cast<LPARAM>(edges));
    EXPECT_EQ(edges[0], client.right - 150);
    EXPECT_EQ(edges[1], client.right);
    EXPECT_EQ(PartText(0), "ORVSCAN");
    EXPECT_EQ(PartText(1), "Pen = 0,  Brush = 0");
    Close(main);
}

// BarsHeight counts only the bars that are shown: it falls from both heights to the status bar's
// alone, then to 0, and returns to the sum. The image window must take over the space each time,
// its top moving to 0 and its bottom to the client edge.
TEST(Bars, TogglesHideAndShowTheBarsAndLayOutAgain) {
    HWND main = MakeMain("bars_toggle");
    ASSERT_TRUE(main);
    RECT client;
    GetClientRect(main, &client);

    Command(main, IDM_TOOLBAR);
    EXPECT_EQ(gBars.toolbarShown, 0);
    EXPECT_FALSE(IsWindowVisible(gBars.styleBar));
    EXPECT_FALSE(Checked(main, IDM_TOOLBAR));
    EXPECT_EQ(BarsHeight(), gStatusBar.height);
    if (gUi.imageWindow) {
        EXPECT_EQ(ChildRect(main, gUi.imageWindow).top, 0);
    }

    Command(main, IDM_STATUSBAR);
    EXPECT_EQ(gStatusBar.shown, 0);
    EXPECT_FALSE(IsWindowVisible(gStatusBar.window));
    EXPECT_FALSE(Checked(main, IDM_STATUSBAR));
    EXPECT_EQ(BarsHeight(), 0);
    if (gUi.imageWindow) {
        EXPECT_EQ(ChildRect(main, gUi.imageWindow).bottom, client.bottom);
    }

    Command(main, IDM_TOOLBAR);
    Command(main, IDM_STATUSBAR);
    EXPECT_TRUE(IsWindowVisible(gBars.styleBar));
    EXPECT_TRUE(IsWindowVisible(gStatusBar.window));
    EXPECT_TRUE(Checked(main, IDM_TOOLBAR));
    EXPECT_TRUE(Checked(main, IDM_STATUSBAR));
    EXPECT_EQ(ChildRect(main, gStatusBar.window).bottom, client.bottom);
    EXPECT_EQ(ChildRect(main, gStatusBar.window).right, client.right);
    EXPECT_EQ(BarsHeight(), StyleBarHeight() + gStatusBar.height);
    Close(main);
}

// Fit to image leaves exactly the image and its 2-pixel frame between the
// bars.
TEST(Bars, FitToImageMakesRoomForTheBars) {
    HWND main = MakeMain("bars_fit");
    ASSERT_TRUE(main);
    ASSERT_TRUE(edtest::NewImage(300, 120, 24));
    // The first pass runs with the toolbar as MakeMain left it, the second hides it. The window is
    // fitted anew in each pass, so BarsHeight differs while the room left for the image stays 302
    // by 122.
    for (int toolbar = 1; toolbar >= 0; --toolbar) {
        if (gBars.toolbarShown != toolbar) Command(main, IDM_TOOLBAR);
        FitWindowToImage(1);
        RECT client;
        GetClientRect(main, &client);
        EXPECT_EQ(client.bottom - BarsHeight(), 120 + 2) << "toolbar " << toolbar;
        EXPECT_EQ(client.right, 300 + 2) << "toolbar " << toolbar;
    }
    // The loop ends with the toolbar hidden, so a single toggle brings it back.
    Command(main, IDM_TOOLBAR);
    Close(main);
}

TEST(Bars, MenuSelectShowsTheCommandsHelp) {
    HWND main = MakeMain("bars_menuselect");
    ASSERT_TRUE(main);
    HMENU menu = GetMenu(main);
    struct Row {
        // The item becomes the low word of wParam and the flags the high word. The item is a
        // command number, except with MF_POPUP, where it is a position in the menu.
        WORD item;
        WORD flags;
        // False passes a null menu handle, which together with flags of 0xFFFF is how Windows
        // announces that a menu has closed.
        bool withMenu;
        const char* text;
    };
    static const Row kRows[] = {
        {IDM_NEW, MF_STRING | MF_MOUSESELECT, true, "New file; Creates a new graphics object"},
        {IDM_ZOOM_IN, MF_STRING, true, "Zoom In; Shows the image larger"},
        {IDM_TOOLBAR, MF_STRING | MF_CHECKED, true, "Toolbar; Shows or hides the toolbar"},
        // The menu closes, or a separator: the program's name.
        {0, 0xFFFF, false, "Orvane Scanner"},
        {0, MF_SEPARATOR, true, "Orvane Scanner"},
        // A pop-up item's number is its position: no help.
        {1, MF_POPUP | MF_STRING, true, ""},
        // A command without a help string shows empty text.
        {50431, MF_STRING, true, ""},
    };
    for (size_t i = 0; i < sizeof kRows / sizeof kRows[0]; ++i) {
        // A known text goes in first, so a row that expects an empty string passes only if the
        // handler really cleared the part.
        SendMessageA(gStatusBar.window, SB_SETTEXTA, 0, reinterpret_cast<LPARAM>("before"));
        SendMessageA(main, WM_MENUSELECT, MAKEWPARAM(kRows[i].item, kRows[i].flags),
                     kRows[i].withMenu ? reinterpret_cast<LPARAM>(menu) : 0);
        EXPECT_EQ(PartText(0), kRows[i].text) << "row " << i;
    }
    // Hidden, the bar is left alone.
    Command(main, IDM_STATUSBAR);
    // The control is written to directly, which works while it is hidden; the text surviving the
    // menu message shows that the handler did not touch it.
    SendMessageA(gStatusBar.window, SB_SETTEXTA, 0, reinterpret_cast<LPARAM>("hidden"));
    SendMessageA(main, WM_MENUSELECT, MAKEWPARAM(IDM_NEW, MF_STRING),
                 reinterpret_cast<LPARAM>(menu));
    EXPECT_EQ(PartText(0), "hidden");
    Command(main, IDM_STATUSBAR);
    Close(main);
}

TEST(Bars, TooltipAndStatusTextComeFromTheHelpString) {
    HWND main = MakeMain("bars_tooltip");
    ASSERT_TRUE(main);
    struct Row {
        UINT id;
        const char* tip;
        const char* status;
    };
    static const Row kRows[] = {
        {IDM_NEW, "New file", " Creates a new graphics object"},
        {kToolAirbrush, "AurBrush",
         " Airbrush painting with or without various paper texture images"},
        {kToolText, "Fonts", " Create a new text-selected image"},
    };
    for (size_t i = 0; i < sizeof kRows / sizeof kRows[0]; ++i) {
        // The request a tooltip control would send is built by hand. The button is named by
        // idFrom, since wParam is passed as 0.
        NMTTDISPINFOA info{};
        info.hdr.hwndFrom = gBars.toolbar;
        info.hdr.idFrom = kRows[i].id;
        info.hdr.code = TTN_NEEDTEXTA;
        SendMessageA(gBars.styleBar, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info));
        ASSERT_TRUE(info.lpszText) << "row " << i;
        EXPECT_STREQ(info.lpszText, kRows[i].tip) << "row " << i;
        // Asking for the tip also puts the other half of the help string into the first part. The
        // split falls right after the semicolon, so the space that follows it is kept.
        EXPECT_EQ(PartText(0), kRows[i].status) << "row " << i;

        // The same request in its Unicode form, which has its own structure and code; the answer
        // is converted back so that both forms are compared with the same expected tip.
        NMTTDISPINFOW wide{};
        wide.hdr = info.hdr;
        wide.hdr.code = TTN_NEEDTEXTW;
        SendMessageA(gBars.styleBar, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&wide));
        ASSERT_TRUE(wide.lpszText) << "row " << i;
        char narrow[64];
        WideCharToMultiByte(CP_ACP, 0, wide.lpszText, -1, narrow, sizeof narrow, nullptr, nullptr);
        EXPECT_STREQ(narrow, kRows[i].tip) << "row " << i;
    }
    Close(main);
}

TEST(Bars, EachToolShowsItsOwnControls) {
    HWND main = MakeMain("bars_tools");
    ASSERT_TRUE(main);
    static const ToolRow kRows[] = {
        {kToolZoom, false, false, false, false, false},
        {kToolPen, true, false, false, false, false},
        {kToolObjects, false, true, false, false, false},
        {kToolFloodFill, false, false, true, false, false},
        {kToolAirbrush, false, false, false, true, false},
        {kToolCrop, false, false, false, false, true},
        {kToolSelect, false, false, false, false, false},
    };
    for (size_t i = 0; i < sizeof kRows / sizeof kRows[0]; ++i) {
        const ToolRow& r = kRows[i];
        // The toolbar's handle goes along as it does with a real button click. The rows run on one
        // window, so each also checks that the controls of the tool before it were hidden again.
        SendMessageA(gBars.styleBar, WM_COMMAND, r.tool, reinterpret_cast<LPARAM>(gBars.toolbar));
        EXPECT_EQ(gView.tool, r.tool) << "row " << i;
        EXPECT_TRUE(SendMessageA(gBars.toolbar, TB_ISBUTTONCHECKED, r.tool, 0)) << "row " << i;
        EXPECT_EQ(Visible(gBars.styleBar, kIdLineWidthSpin), r.lineWidth) << "row " << i;
        EXPECT_EQ(Visible(gBars.styleBar, kIdObjectList), r.objects) << "row " << i;
        EXPECT_EQ(Visible(gBars.styleBar, kIdFillList), r.objects) << "row " << i;
        EXPECT_EQ(Visible(gBars.styleBar, kIdFloodList), r.flood) << "row " << i;
        EXPECT_EQ(Visible(gBars.styleBar, kIdAirbrushSpin), r.airbrush) << "row " << i;
        EXPECT_EQ(Visible(gBars.styleBar, kIdCropButton), r.crop) << "row " << i;
    }
    // Without a crop frame the Crop button is shown but cannot be pressed.
    SendMessageA(gBars.styleBar, WM_COMMAND, kToolCrop, 0);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(gBars.styleBar, kIdCropButton)));
    // The controls keep their values and start as the tools expect.
    StyleValues v = ReadStyleValues();
    EXPECT_EQ(v.objectKind, 0);
    EXPECT_EQ(v.fillStyle, 0);
    EXPECT_EQ(v.floodStyle, 0);
    EXPECT_EQ(v.lineWidth, 1);
    EXPECT_EQ(v.airbrushSize, 20);
    // Setting a selection by message sends the parent no change notification, so the values must
    // be found in the controls themselves. Switching to the pen then hides both lists, and 2, 3
    // and 7 must still be read back.
    SendDlgItemMessageA(gBars.styleBar, kIdObjectList, CB_SETCURSEL, 2, 0);
    SendDlgItemMessageA(gBars.styleBar, kIdFloodList, CB_SETCURSEL, 3, 0);
    SendDlgItemMessageA(gBars.styleBar, kIdLineWidthSpin, UDM_SETPOS32, 0, 7);
    SendMessageA(gBars.styleBar, WM_COMMAND, kToolPen, 0);
    v = ReadStyleValues();
    EXPECT_EQ(v.objectKind, 2);
    EXPECT_EQ(v.floodStyle, 3);
    EXPECT_EQ(v.lineWidth, 7);
    // The current tool is a global that outlives the window, and the layout test expects the zoom
    // button to be pressed at the start, so zoom is made current again.
    SendMessageA(gBars.styleBar, WM_COMMAND, kToolZoom, 0);
    Close(main);
}

// Cancel in the text tool's dialog keeps the tool; OK (even with no text)
// makes the select tool current.
TEST(Bars, TextToolButtonKeepsTheToolUnlessTextWasMade) {
    HWND main = MakeMain("bars_text");
    ASSERT_TRUE(main);
    SendMessageA(gBars.styleBar, WM_COMMAND, kToolPen, 0);
    // The order matters: Cancel has to leave the pen current, and OK then starts from the pen, so
    // the change to the select tool can only come from OK.
    for (int button : {IDCANCEL, IDOK}) {
        orvtest::RunDialogScript(
            "FONTDATA", IDC_TEXT_EDIT,
            [] {
                SendMessageA(gBars.styleBar, WM_COMMAND, kToolText, 0);
                return INT_PTR(0);
            },
            [button](HWND dialog) {
                // The edit field is emptied explicitly, so OK is tested with no text whatever the
                // dialog started with.
                orvtest::TypeInto(dialog, IDC_TEXT_EDIT, "");
                orvtest::PressButton(dialog, button);
            });
        if (button == IDCANCEL) {
            EXPECT_EQ(gView.tool, kToolPen);
            EXPECT_TRUE(SendMessageA(gBars.toolbar, TB_ISBUTTONCHECKED, kToolPen, 0));
        }
    }
    EXPECT_EQ(gView.tool, kToolSelect);
    EXPECT_TRUE(SendMessageA(gBars.toolbar, TB_ISBUTTONCHECKED, kToolSelect, 0));
    EXPECT_FALSE(SendMessageA(gBars.toolbar, TB_ISBUTTONCHECKED, kToolPen, 0));
    SendMessageA(gBars.styleBar, WM_COMMAND, kToolZoom, 0);
    ResetFontSettings();
    Close(main);
}

// The command buttons are carried out by the main window (the palette
// button opens the colour map itself).
TEST(Bars, CommandButtonsArePostedToTheMainWindow) {
    HWND main = MakeMain("bars_forward");
    ASSERT_TRUE(main);
    static const WORD kIds[] = {IDM_NEW, IDM_PREF_FORMATS, IDM_UNDO_FORWARD, IDM_BITS_PER_PIXEL,
                                IDM_HELP};
    for (size_t i = 0; i < sizeof kIds / sizeof kIds[0]; ++i) {
        SendMessageA(gBars.styleBar, WM_COMMAND, kIds[i], reinterpret_cast<LPARAM>(gBars.toolbar));
        MSG msg;
        // PeekMessage returns posted messages only, so a command that was sent straight to the
        // main window would not be found here. It is removed without being dispatched, so New,
        // Help and the rest are never carried out.
        ASSERT_TRUE(PeekMessageA(&msg, main, WM_COMMAND, WM_COMMAND, PM_REMOVE)) << "row " << i;
        EXPECT_EQ(LOWORD(msg.wParam), kIds[i]) << "row " << i;
    }
    Close(main);
}

TEST(Bars, ProgressMeterUsesThePartAndStaysQuietWhenHidden) {
    HWND main = MakeMain("bars_progress");
    ASSERT_TRUE(main);
    SendMessageA(gStatusBar.window, SB_SETTEXTA, 0, reinterpret_cast<LPARAM>("help"));
    ProgressBegin(3);
    // Starting a run clears the help text from the first part; ending it writes the program's name
    // there and does not restore the earlier text.
    EXPECT_EQ(PartText(0), "");
    for (int i = 0; i < 3; ++i)
        ProgressStep();
    ProgressEnd();
    EXPECT_EQ(PartText(0), "ORVSCAN");
    // No steps at all is a run that paints nothing.
    ProgressBegin(0);
    ProgressStep();
    ProgressEnd();
    EXPECT_EQ(PartText(0), "ORVSCAN");

    Command(main, IDM_STATUSBAR);
    SendMessageA(gStatusBar.window, SB_SETTEXTA, 0, reinterpret_cast<LPARAM>("hidden"));
    SendMessageA(gStatusBar.window, SB_SETTEXTA, 1, reinterpret_cast<LPARAM>("pen"));
    ProgressBegin(3);
    for (int i = 0; i < 3; ++i)
        ProgressStep();
    ProgressEnd();
    // The two direct writers of status text must leave a hidden bar alone as well, one for each
    // part.
    SetStatusText("other", 0, 0);
    ShowPenStatus();
    EXPECT_EQ(PartText(0), "hidden");
    EXPECT_EQ(PartText(1), "pen");
    Command(main, IDM_STATUSBAR);
    Close(main);
}

TEST(Bars, PenStatusFollowsTheImageDepth) {
    HWND main = MakeMain("bars_pen");
    ASSERT_TRUE(main);
    SetSlotIndex(kSlotPen, 3);
    SetSlotIndex(kSlotBrush, 250);
    SetSlotColour(kSlotPen, RGB(10, 20, 30));
    ShowPenStatus();
    // Without a 24-bit image the text gives the slot indexes, although the pen slot has a colour
    // too. Once such an image is open, the same slot is shown by its red, green and blue values.
    EXPECT_EQ(PartText(1), "Pen = 3,  Brush = 250");
    ASSERT_TRUE(edtest::NewImage(4, 4, 24));
    ShowPenStatus();
    EXPECT_EQ(PartText(1), "Pen R=10, G=20, B=30");
    // The slots are globals, and the layout test expects both indexes to be 0.
    ResetColourSlots();
    Close(main);
}

TEST(Bars, SystemColourChangeRebuildsTheStatusBar) {
    HWND main = MakeMain("bars_syscolor");
    ASSERT_TRUE(main);
    HWND old = gStatusBar.window;
    // The marker text lives only in the old control, so finding the program's name afterwards
    // shows that the bar was filled again.
    SendMessageA(old, SB_SETTEXTA, 0, reinterpret_cast<LPARAM>("old"));
    SendMessageA(main, WM_SYSCOLORCHANGE, 0, 0);
    ASSERT_TRUE(gStatusBar.window);
    EXPECT_TRUE(IsWindow(gStatusBar.window));
    EXPECT_TRUE(IsWindowVisible(gStatusBar.window));
    EXPECT_EQ(PartText(0), "ORVSCAN");
    RECT client;
    GetClientRect(main, &client);
    EXPECT_EQ(ChildRect(main, gStatusBar.window).bottom, client.bottom);
    // Exactly one child with the status bar's number means the old control was destroyed and not
    // left beneath the new one.
    int children = 0;
    for (HWND w = GetWindow(main, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
        if (GetDlgCtrlID(w) == kStatusBarId) ++children;
    EXPECT_EQ(children, 1);
    Close(main);
}

namespace {

// The background pop-up menu runs its own loop: a hook reads the check marks
// when the menu is about to show, and a timer closes it.
struct PopupChecks {
    // Set once the right menu has been read; it keeps later menu messages from overwriting the
    // result, and the test fails if it stays 0.
    int seen;
    bool toolbar, statusBar, restoreGrayed;
};
PopupChecks gPopup;

// This hook runs before the window procedure gets the message, so it sees the marks as they stood
// when the menu was opened. Marks set only in answer to WM_INITMENUPOPUP would be missed.
LRESULT CALLBACK WatchPopup(int code, WPARAM wParam, LPARAM lParam) {
    auto* msg = reinterpret_cast<CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && msg->message == WM_INITMENUPOPUP && !gPopup.seen) {
        HMENU menu = reinterpret_cast<HMENU>(msg->wParam);
        // GetMenuState gives -1 for a command the menu does not hold, so a menu without the
        // toolbar item is passed over.
        if (GetMenuState(menu, IDM_TOOLBAR, MF_BYCOMMAND) != UINT(-1)) {
            gPopup.seen = 1;
            gPopup.toolbar = GetMenuState(menu, IDM_TOOLBAR, MF_BYCOMMAND) & MF_CHECKED;
            gPopup.statusBar = GetMenuState(menu, IDM_STATUSBAR, MF_BYCOMMAND) & MF_CHECKED;
            gPopup.restoreGrayed = GetMenuState(menu, IDM_RESTORE_WINDOW, MF_BYCOMMAND) & MF_GRAYED;
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// A timer repeats until it is killed, so it is stopped before the menu is ended; otherwise it
// could close the menu of the next row.
void CALLBACK ClosePopup(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    EndMenu();
}

} // namespace

TEST(Bars, BackgroundMenuShowsWhichBarsAreShown) {
    HWND main = MakeMain("bars_popup");
    ASSERT_TRUE(main);
    HHOOK hook = SetWindowsHookExA(WH_CALLWNDPROC, WatchPopup, nullptr, GetCurrentThreadId());
    ASSERT_TRUE(hook);
    struct Row {
        bool toolbar, statusBar;
    };
    // Neighbouring rows differ in one bar only, so each step needs a single toggle and all four
    // combinations are covered.
    static const Row kRows[] = {{true, true}, {false, true}, {false, false}, {true, false}};
    for (size_t i = 0; i < sizeof kRows / sizeof kRows[0]; ++i) {
        if (bool(gBars.toolbarShown) != kRows[i].toolbar) Command(main, IDM_TOOLBAR);
        if (bool(gStatusBar.shown) != kRows[i].statusBar) Command(main, IDM_STATUSBAR);
        gPopup = {};
        // The timer must be running before the menu opens, because ShowBackgroundMenu does not
        // return until the menu is closed. The menu's own loop delivers the timer message.
        SetTimer(nullptr, 0, 50, ClosePopup);
        ShowBackgroundMenu(main, 40, 60);
        ASSERT_TRUE(gPopup.seen) << "row " << i;
        EXPECT_EQ(gPopup.toolbar, kRows[i].toolbar) << "row " << i;
        EXPECT_EQ(gPopup.statusBar, kRows[i].statusBar) << "row " << i;
        EXPECT_TRUE(gPopup.restoreGrayed) << "row " << i;
    }
    UnhookWindowsHookEx(hook);
    // The last row leaves the status bar hidden.
    if (!gStatusBar.shown) Command(main, IDM_STATUSBAR);
    Close(main);
}

TEST(Bars, PicturesAreInTheProgramsResources) {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    EXPECT_TRUE(LoadIconA(instance, "APPICON"));
    // The loop needs the cursor numbers to be consecutive from the first to the last.
    for (int id = IDR_CURSOR_ZOOM; id <= IDR_CURSOR_CROSS; ++id)
        EXPECT_TRUE(LoadCursorA(instance, MAKEINTRESOURCEA(id))) << "cursor " << id;
    HBITMAP strip = LoadBitmapA(instance, MAKEINTRESOURCEA(IDB_TOOLBAR));
    ASSERT_TRUE(strip);
    BITMAP bm;
    ASSERT_TRUE(GetObjectA(strip, sizeof bm, &bm));
    // The strip holds 23 pictures of 16 by 16 pixels side by side, 368 pixels wide.
    EXPECT_EQ(bm.bmWidth, 23 * 16);
    EXPECT_EQ(bm.bmHeight, 16);
    DeleteObject(strip);
    // The first-run and splash pictures lie beside the program.
    static const char* const kNames[] = {"firsth.kbm", "blazer.kbm"};
    for (const char* name : kNames) {
        std::string path = std::string(ORV_PICTURES_DIR) + "\\" + name;
        EXPECT_NE(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES) << path;
    }
}

// Started with no file and no last file, the editor opens the first-run
// picture the build put beside the program.
TEST(Bars, FirstRunPictureIsTheStartImage) {
    HWND probe = MakeMain("bars_firstrun_probe");
    ASSERT_TRUE(probe);
    Close(probe);
    // Default settings replace those in force, so that no last file is remembered; the empty
    // command path below means no file was asked for. Both must be in place before
    // CreateMainWindow, which chooses the start image.
    scan::DefaultSettings(&gSettings);
    std::string dir = ORV_PICTURES_DIR;
    // The build may give the directory with forward slashes; they are turned into backslashes
    // before the path is stored.
    for (char& c : dir)
        if (c == '/') c = '\\';
    lstrcpynA(gUi.programDirectory, dir.c_str(), sizeof gUi.programDirectory);
    gUi.commandPath[0] = 0;
    gSettings.maximised = 0;
    HWND main = CreateMainWindow(GetModuleHandleA(nullptr));
    ASSERT_TRUE(main);
    EXPECT_TRUE(orvtest::TakeMessageBoxes().empty());
    ASSERT_TRUE(gDocument.image.info);
    EXPECT_EQ(gDocument.image.width, 480);
    EXPECT_EQ(gDocument.image.height, 300);
    EXPECT_EQ(gDocument.image.logicalDepth, 24);
    EXPECT_STREQ(gDocument.titleName, "STARTING - HELP ");
    Close(main);
}

// The meter paints one-pixel columns in blue from the left edge of the bar:
// nothing on the first of three steps, then 167 and 166 columns.
TEST(Bars, ProgressMeterPaintsItsColumns) {
    HWND main = MakeMain("bars_meter");
    ASSERT_TRUE(main);
    // A 650-pixel client area gives the meter 500 columns.
    RECT win, client;
    GetWindowRect(main, &win);
    GetClientRect(main, &client);
    // The difference between the outer and the client width is the frame, so adding it to 650
    // gives a client area of exactly 650. The height is passed on unchanged.
    SetWindowPos(main, nullptr, 0, 0, 650 + (win.right - win.left) - client.right,
                 win.bottom - win.top, SWP_NOMOVE | SWP_NOZORDER);
    RECT bar;
    GetClientRect(gStatusBar.window, &bar);
    ASSERT_EQ(bar.right, 650);
    // Pending repaints are finished first, so that they cannot later wipe out columns the meter
    // has drawn.
    UpdateWindow(main);
    UpdateWindow(gStatusBar.window);
    const int y = gStatusBar.height / 2;
    const COLORREF blue = RGB(0, 0, 255);
    auto painted = [&](int x) {
        HDC dc = GetDC(gStatusBar.window);
        COLORREF c = GetPixel(dc, x, y);
        ReleaseDC(gStatusBar.window, dc);
        return c == blue;
    };
    ProgressBegin(3);
    ProgressStep();
    EXPECT_FALSE(painted(0));
    ProgressStep();
    // The second step paints 167 columns, 0 to 166; the third adds 166 more, 167 to 332, so column
    // 333 stays unpainted.
    EXPECT_TRUE(painted(0));
    EXPECT_TRUE(painted(166));
    EXPECT_FALSE(painted(167));
    ProgressStep();
    EXPECT_TRUE(painted(332));
    EXPECT_FALSE(painted(333));
    ProgressEnd();
    Close(main);
}

// Hiding or showing a bar in full screen lays the window out again without
// leaving full screen.
TEST(Bars, TogglingBarsKeepsFullScreen) {
    HWND main = MakeMain("bars_fullscreen");
    ASSERT_TRUE(main);
    Command(main, IDM_MODE_FULL_SCREEN);
    ASSERT_EQ(gShell.windowMode, IDM_MODE_FULL_SCREEN);
    // Each command comes twice, hiding the bar and showing it again, so both bars must be visible
    // after the loop.
    static const WORD kCommands[] = {IDM_TOOLBAR, IDM_TOOLBAR, IDM_STATUSBAR, IDM_STATUSBAR};
    for (size_t i = 0; i < sizeof kCommands / sizeof kCommands[0]; ++i) {
        Command(main, kCommands[i]);
        EXPECT_EQ(gShell.windowMode, IDM_MODE_FULL_SCREEN) << "row " << i;
    }
    EXPECT_TRUE(IsWindowVisible(gBars.styleBar));
    EXPECT_TRUE(IsWindowVisible(gStatusBar.window));
    // The same command that entered full screen also leaves it, back to the normal mode.
    Command(main, IDM_MODE_FULL_SCREEN);
    EXPECT_EQ(gShell.windowMode, IDM_MODE_NORMAL);
    Close(main);
}
