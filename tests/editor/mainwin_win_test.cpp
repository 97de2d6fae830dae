/*
 * Drives the editor's real main window by sending it messages and checks the results in global
 * state, window styles, menu flags and the settings file. A typical test makes a window in its own
 * named directory, sends WM_COMMAND or a system message, looks at gShell, gUi or gDocument, then
 * destroys the window and calls DrainQuit. These globals outlive a window, so tests free the
 * image, clear the modified flag or unhook observers around their work. Two tests put their own
 * window procedure in front of the real one to watch messages on their way through.
 */
#include <windows.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "editor_test_util.h"
#include "msgbox_hook.h"
#include "resource.h"
#include "shell/bars.h"
#include "ui/help.h"
#include "shell/mainwin.h"
#include "document/settings.h"

namespace {

using edtest::DrainQuit;

HWND MakeMainWindow(const char* dirName) {
    return edtest::MakeMainWindow(dirName, 420, 330);
}

// GetMenuState gives -1 for an id the menu lacks, and -1 has the gray bit set, so a missing item
// reads as grayed here. Checked shares this: a missing item also reads as checked.
bool Grayed(HMENU menu, UINT id) {
    return (GetMenuState(menu, id, MF_BYCOMMAND) & MF_GRAYED) != 0;
}

bool Checked(HMENU menu, UINT id) {
    return (GetMenuState(menu, id, MF_BYCOMMAND) & MF_CHECKED) != 0;
}

// A failed ASSERT returns from this helper only, so the calling test records the failure but
// carries on without an image.
void NewImage(int depthChoice) {
    ASSERT_TRUE(edtest::NewImage(16, 8, depthChoice));
}

} // namespace

TEST(MainWindow, CommandPathLosesOnePairOfQuotes) {
    struct Row {
        const char* in;
        const char* out;
    };
    // Just the outermost pair goes, and only when both ends have a quote: two pairs around x leave
    // one pair, a lone quote stays as it is, and two quotes with nothing between give an empty
    // path.
    static const Row kRows[] = {
        {"", ""},
        {"c:\\a b\\x.bmp", "c:\\a b\\x.bmp"},
        {"\"c:\\a b\\x.bmp\"", "c:\\a b\\x.bmp"},
        {"\"\"x\"\"", "\"x\""},
        {"\"", "\""},
        {"\"\"", ""},
    };
    for (size_t i = 0; i < sizeof kRows / sizeof kRows[0]; ++i) {
        char out[512];
        TakeCommandPath(kRows[i].in, out, sizeof out);
        EXPECT_STREQ(out, kRows[i].out) << "row " << i;
    }
    // A path longer than the buffer is cut to fit: of 600 characters, 511 remain, and the last of
    // the 512 bytes holds the terminator.
    std::string longPath(600, 'a');
    char out[512];
    TakeCommandPath(longPath.c_str(), out, sizeof out);
    EXPECT_EQ(strlen(out), 511u);
}

TEST(MainWindow, SavedRectangleIsClampedToTheScreen) {
    struct Row {
        RECT in, out;
    };
    // A rectangle off the screen is moved without changing its size. In row 2 the right edge 1300
    // is 276 past 1024, so left goes from 900 to 624; the bottom is 232 too low, so top goes from
    // 700 to 468. Row 3 is 2010 wide, more than the screen, and is cut to the full width. Row 4 is
    // only 5 by 3 and becomes 300 by 100 at the origin.
    static const Row kRows[] = {
        {{10, 20, 410, 320}, {10, 20, 410, 320}},        {{-50, -40, 350, 260}, {0, 0, 400, 300}},
        {{900, 700, 1300, 1000}, {624, 468, 1024, 768}}, {{-10, 0, 2000, 300}, {0, 0, 1024, 300}},
        {{100, 100, 105, 103}, {0, 0, 300, 100}},
    };
    for (size_t i = 0; i < sizeof kRows / sizeof kRows[0]; ++i) {
        RECT r = kRows[i].in;
        ClampWindowRect(1024, 768, &r);
        EXPECT_TRUE(EqualRect(&r, &kRows[i].out))
            << "row " << i << ": " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    }
}

TEST(MainWindow, MenuEnablingFollowsTheImage) {
    // The image is global, so one left by an earlier test would otherwise be present in the first
    // case.
    FreeImage(1);
    HWND main = MakeMainWindow("mainmenu");
    ASSERT_TRUE(main);
    HMENU menu = GetMenu(main);
    ASSERT_TRUE(menu);
    static const UINT kImageOnly[] = {50002, 50003, 50106, 50303, 50304, 50203, 50205, 50206,
                                      50252, 50200, 50201, 50202, 50204, 50251, 50253, 50254,
                                      50008, 50009, 50010, 50257, 50300, 50301, 50302};
    // Without a selection or undo pages, and the commands not built yet.
    static const UINT kAlwaysGray[] = {50004, 50100, 50101, 50102, 50103};
    struct Case {
        bool image;
        int depthChoice;
        bool filters;
    };
    // The four cases are no image, then images made with depth choices 8, 1 and 24. Only the last
    // may enable the filters.
    static const Case kCases[] = {
        {false, 0, false}, {true, 8, false}, {true, 1, false}, {true, 24, true}};
    for (size_t c = 0; c < sizeof kCases / sizeof kCases[0]; ++c) {
        FreeImage(1);
        if (kCases[c].image) NewImage(kCases[c].depthChoice);
        // Nobody opens the menu here, so the message Windows would send first is sent by hand; it
        // is what brings the gray and check marks up to date.
        SendMessageA(main, WM_INITMENU, WPARAM(menu), 0);
        // The comparison works both ways: the ids must be gray without an image and enabled with
        // one.
        for (UINT id : kImageOnly)
            EXPECT_EQ(Grayed(menu, id), !kCases[c].image) << "case " << c << " id " << id;
        for (UINT id : kAlwaysGray)
            EXPECT_TRUE(Grayed(menu, id)) << "case " << c << " id " << id;
        // The filters work on 24-bit images only.
        for (UINT id : {50430u, 50445u, 50461u, 50465u, 50480u})
            EXPECT_EQ(Grayed(menu, id), !kCases[c].filters) << "case " << c << " id " << id;
        // These two commands must stay available even in the case without an image.
        EXPECT_FALSE(Grayed(menu, 50000)) << "case " << c;
        EXPECT_FALSE(Grayed(menu, 50500)) << "case " << c;
        EXPECT_TRUE(Checked(menu, 50501)) << "case " << c;
    }
    FreeImage(1);
    DestroyWindow(main);
    DrainQuit();
}

TEST(MainWindow, FullScreenTwiceReturnsToNormal) {
    HWND main = MakeMainWindow("modes");
    ASSERT_TRUE(main);
    HMENU menu = GetMenu(main);
    RECT before;
    GetWindowRect(main, &before);
    EXPECT_EQ(gShell.windowMode, 50501);

    // Full screen removes the sizing border and makes the window topmost, and the check mark moves
    // from the normal mode's item to this one.
    SendMessageA(main, WM_COMMAND, 50503, 0);
    EXPECT_EQ(gShell.windowMode, 50503);
    EXPECT_TRUE(Checked(menu, 50503));
    EXPECT_FALSE(Checked(menu, 50501));
    EXPECT_EQ(GetWindowLongA(main, GWL_STYLE) & WS_THICKFRAME, 0);
    EXPECT_NE(GetWindowLongA(main, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);

    // The same command sent again acts as a toggle and must undo the mode, the styles and the
    // check marks.
    SendMessageA(main, WM_COMMAND, 50503, 0);
    EXPECT_EQ(gShell.windowMode, 50501);
    EXPECT_TRUE(Checked(menu, 50501));
    EXPECT_FALSE(Checked(menu, 50503));
    EXPECT_NE(GetWindowLongA(main, GWL_STYLE) & WS_THICKFRAME, 0);
    EXPECT_EQ(GetWindowLongA(main, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    // Coming back must also restore the exact position and size the window had before.
    RECT after;
    GetWindowRect(main, &after);
    EXPECT_TRUE(EqualRect(&before, &after));

    // On the top, then full screen, then Restore Window: back on top.
    SendMessageA(main, WM_COMMAND, 50502, 0);
    EXPECT_EQ(gShell.windowMode, 50502);
    EXPECT_NE(GetWindowLongA(main, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    SendMessageA(main, WM_COMMAND, 50503, 0);
    // Restore Window returns to the mode that was active before full screen, here 50502, and not
    // simply to the normal mode 50501.
    SendMessageA(main, WM_COMMAND, 51000, 0);
    EXPECT_EQ(gShell.windowMode, 50502);
    EXPECT_TRUE(Checked(menu, 50502));
    SendMessageA(main, WM_COMMAND, 50501, 0);
    EXPECT_EQ(GetWindowLongA(main, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    DestroyWindow(main);
    DrainQuit();
}

TEST(MainWindow, ExitWritesTheSettingsAndQuits) {
    HWND main = MakeMainWindow("mainexit");
    ASSERT_TRUE(main);
    std::string path = std::string(gUi.programDirectory) + "\\tessiv.cfg";
    // With any old file gone, the bytes read below can only come from this exit.
    DeleteFileA(path.c_str());
    // A modified image would bring up the save question and hold up the exit.
    gDocument.modified = 0;
    // The file stores edges and not a size, so 300 by 200 at (60, 70) must be read back as right
    // 360 and bottom 270.
    SetWindowPos(main, nullptr, 60, 70, 300, 200, SWP_NOZORDER);
    SendMessageA(main, WM_COMMAND, 50011, 0);
    EXPECT_FALSE(IsWindow(main));
    MSG msg;
    // Taking WM_QUIT out of the queue proves that it was posted and also keeps it from ending a
    // message loop in a later test.
    EXPECT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    scan::Settings read;
    scan::DefaultSettings(&read);
    std::vector<uint8_t> bytes = orvtest::ReadFileBytes(path);
    // The size must match before the bytes are parsed, and an ASSERT is used because the
    // comparisons below mean nothing otherwise.
    ASSERT_EQ(bytes.size(), 2164u);
    scan::ParseSettings(bytes.data(), bytes.size(), &read);
    EXPECT_EQ(read.windowRect[0], 60);
    EXPECT_EQ(read.windowRect[1], 70);
    EXPECT_EQ(read.windowRect[2], 360);
    EXPECT_EQ(read.windowRect[3], 270);
}

TEST(MainWindow, FitToImage) {
    HWND main = MakeMainWindow("fit");
    ASSERT_TRUE(main);
    struct Row {
        int width, height;
        bool larger; // than the screen
    };
    // The flags are fixed and not worked out from the display, so the test relies on a screen that
    // has room for the first image but not for the second.
    static const Row kRows[] = {{200, 100, false}, {4000, 3000, true}};
    for (size_t i = 0; i < sizeof kRows / sizeof kRows[0]; ++i) {
        FreeImage(1);
        ASSERT_TRUE(edtest::NewImage(kRows[i].width, kRows[i].height, 8)) << "row " << i;
        SendMessageA(main, WM_COMMAND, 50500, 0);
        RECT win, client;
        GetWindowRect(main, &win);
        GetClientRect(main, &client);
        // A window for an oversized image starts at the top-left corner, takes the full width and
        // stops 30 pixels above the bottom of the screen.
        if (kRows[i].larger) {
            EXPECT_EQ(win.left, 0) << "row " << i;
            EXPECT_EQ(win.top, 0) << "row " << i;
            EXPECT_EQ(win.right, gUi.screenWidth) << "row " << i;
            EXPECT_EQ(win.bottom, gUi.screenHeight - 30) << "row " << i;
        } else {
            // The client area gets 2 pixels more than the image in each direction, so 200 by 100
            // needs a client width of 202 and 102 rows below the bars.
            EXPECT_EQ(client.right, kRows[i].width + 2) << "row " << i;
            // The bars take their own height off the client area.
            EXPECT_EQ(client.bottom - BarsHeight(), kRows[i].height + 2) << "row " << i;
        }
    }
    FreeImage(1);
    DestroyWindow(main);
    DrainQuit();
}

namespace {

// The procedure that SetWindowLongPtrA replaced. WatchingProc and CommandRecordingProc both
// forward to it, so a test has to set it again for its own window.
WNDPROC gRealMainProc;
// The first pop-up opened in the current row, or null while none has opened; the test clears it
// before each click.
HMENU gOpenPopup;
// What the timer callback saw while the menu was open. It has to be saved because the test gets
// control back only after the menu has closed.
struct PopupSeen {
    int shown;
    bool restoreGrayed, selectionGrayed;
};
PopupSeen gSeen;
int gTimerCalls;

LRESULT CALLBACK WatchingProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    // Only the first pop-up is kept, so a submenu opened later cannot replace the handle being
    // examined.
    if (m == WM_INITMENUPOPUP && !gOpenPopup) gOpenPopup = reinterpret_cast<HMENU>(wp);
    return CallWindowProcA(gRealMainProc, w, m, wp, lp);
}

// Runs inside the pop-up menu's own loop: looks at the menu, then closes it.
void CALLBACK CloseMenuSoon(HWND, UINT, UINT_PTR id, DWORD) {
    // A timer repeats until it is killed, so it is stopped first to keep the count at one for a
    // row.
    KillTimer(nullptr, id);
    ++gTimerCalls;
    gSeen.shown = gShell.popupShown;
    if (gOpenPopup) {
        gSeen.restoreGrayed = Grayed(gOpenPopup, 51000);
        gSeen.selectionGrayed = Grayed(gOpenPopup, 51001) && Grayed(gOpenPopup, 51002);
    }
    // Ending the menu lets the SendMessageA call that opened it return to the test.
    EndMenu();
}

} // namespace

TEST(MainWindow, ControlRightClickShowsTheBackgroundMenu) {
    HWND main = MakeMainWindow("popup");
    ASSERT_TRUE(main);
    gRealMainProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(main, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(WatchingProc)));
    struct Row {
        WPARAM keys;
        LPARAM point;
        bool fullScreen;
        bool shows;
    };
    // The menu needs the Control key in the message and a point inside the window: row 2 has no
    // key, and row 3 has x at 5000, far outside.
    static const Row kRows[] = {
        {MK_CONTROL, MAKELPARAM(20, 20), false, true},
        {MK_CONTROL, MAKELPARAM(20, 20), true, true},
        {0, MAKELPARAM(20, 20), false, false},
        {MK_CONTROL, MAKELPARAM(5000, 20), false, false},
    };
    for (size_t i = 0; i < sizeof kRows / sizeof kRows[0]; ++i) {
        if (kRows[i].fullScreen) SendMessageA(main, WM_COMMAND, 50503, 0);
        gOpenPopup = nullptr;
        gSeen = {};
        gTimerCalls = 0;
        // The timer must be running before the click, because showing the menu blocks inside
        // SendMessageA. With no window given, its callback is called from whichever loop
        // dispatches messages, including the menu's own.
        SetTimer(nullptr, 0, 50, CloseMenuSoon);
        SendMessageA(main, WM_RBUTTONUP, kRows[i].keys, kRows[i].point);
        // The flag was 1 while the menu was up and must be back to 0 once the click has been
        // handled.
        EXPECT_EQ(gShell.popupShown, 0) << "row " << i;
        if (kRows[i].shows) {
            EXPECT_EQ(gTimerCalls, 1) << "row " << i;
            EXPECT_EQ(gSeen.shown, 1) << "row " << i;
            // Restore Window is offered only in full screen; in the normal mode there is nothing
            // to restore.
            EXPECT_EQ(gSeen.restoreGrayed, !kRows[i].fullScreen) << "row " << i;
            EXPECT_TRUE(gSeen.selectionGrayed) << "row " << i;
        } else {
            EXPECT_EQ(gOpenPopup, nullptr) << "row " << i;
            // Let the pending timer run out here instead of in the next row.
            MSG msg;
            while (gTimerCalls == 0 && GetMessageA(&msg, nullptr, 0, 0) > 0)
                DispatchMessageA(&msg);
        }
        // Leaves full screen so that the next row starts in the normal mode, as the check after
        // the loop confirms.
        if (kRows[i].fullScreen) SendMessageA(main, WM_COMMAND, 51000, 0);
    }
    EXPECT_EQ(gShell.windowMode, 50501);
    DestroyWindow(main);
    DrainQuit();
}

TEST(MainWindow, ColoursAndScreenSizeFollowTheSystem) {
    HWND main = MakeMainWindow("colours");
    ASSERT_TRUE(main);
    EXPECT_EQ(gUi.systemColours[1], GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(gUi.systemColours[3], GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_TRUE(gUi.backgroundBrush);
    EXPECT_EQ(gUi.blackPen, GetStockObject(BLACK_PEN));

    // Plants a wrong colour, so the final check can pass only if the message made the program read
    // the system colours again.
    gUi.systemColours[1] = 0x123456;
    // The message carries the colour depth in wParam, and the width and height in the low and high
    // words of lParam. The sizes are taken from there, so the real display need not change.
    SendMessageA(main, WM_DISPLAYCHANGE, 16, MAKELPARAM(800, 600));
    EXPECT_EQ(gUi.screenWidth, 800);
    EXPECT_EQ(gUi.screenHeight, 600);
    EXPECT_EQ(gUi.screenBits, 16);
    // The display change refreshes the colours too.
    EXPECT_EQ(gUi.systemColours[1], GetSysColor(COLOR_BTNFACE));
    DestroyWindow(main);
    DrainQuit();
}

namespace {

std::vector<WORD> gCommands;

LRESULT CALLBACK CommandRecordingProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    // Menu and accelerator commands come with a zero lParam, while a control's notification
    // carries its window handle. The test keeps the edit control's own notifications out of the
    // list this way.
    if (m == WM_COMMAND && lp == 0) gCommands.push_back(LOWORD(wp));
    return CallWindowProcA(gRealMainProc, w, m, wp, lp);
}

std::vector<std::pair<UINT, DWORD>> gHelpCalls;
void RecordHelp(UINT command, DWORD context) {
    gHelpCalls.push_back({command, context});
}

} // namespace

TEST(MainWindow, ShortcutsReachTheMainWindowFromAChildControl) {
    HWND main = MakeMainWindow("keys");
    ASSERT_TRUE(main);
    gRealMainProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(main, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(CommandRecordingProc)));
    HWND edit = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, main, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
    ASSERT_TRUE(edit);
    SetFocus(edit);
    HACCEL table = LoadAcceleratorsA(GetModuleHandleA(nullptr), "ORVSCAN");
    // Zoom In is enabled with an image, and a grayed command's key is inert.
    NewImage(8);
    struct Row {
        BYTE modifier; // 0, VK_CONTROL or VK_SHIFT
        WPARAM key;
        WORD command;
    };
    static const Row kRows[] = {
        {VK_CONTROL, 'I', 50303},
        {0, VK_RETURN, 50399},
    };
    BYTE keys[256];
    for (size_t i = 0; i < sizeof kRows / sizeof kRows[0]; ++i) {
        memset(keys, 0, sizeof keys);
        // The high bit marks a key as held. The modifier is looked up in the thread's keyboard
        // state, since the key message does not carry it.
        if (kRows[i].modifier) keys[kRows[i].modifier] = 0x80;
        SetKeyboardState(keys);
        gCommands.clear();
        // The message is addressed to the edit control, yet the command must arrive at the main
        // window.
        MSG msg = {edit, WM_KEYDOWN, kRows[i].key, 1, 0, {0, 0}};
        EXPECT_TRUE(TranslateMainAccelerator(table, &msg)) << "row " << i;
        ASSERT_EQ(gCommands.size(), 1u) << "row " << i;
        EXPECT_EQ(gCommands[0], kRows[i].command) << "row " << i;
    }
    // Releases the simulated keys, or a held Control would still count for later input on this
    // thread.
    memset(keys, 0, sizeof keys);
    SetKeyboardState(keys);
    DestroyAcceleratorTable(table);
    FreeImage(1);
    DestroyWindow(main);
    DrainQuit();
}

TEST(MainWindow, HelpCommandLeavesOnTopMode) {
    HWND main = MakeMainWindow("help");
    ASSERT_TRUE(main);
    gUi.mainWindow = main;
    // The observer records the help calls, so the test can check their command and context.
    gHelpObserver = RecordHelp;
    gHelpCalls.clear();
    SendMessageA(main, WM_COMMAND, 50502, 0);
    ASSERT_EQ(gShell.windowMode, 50502);
    // Asking for help must also bring the window back from on-top to the normal mode, with its
    // topmost style and check mark updated.
    SendMessageA(main, WM_COMMAND, 50700, 0);
    ASSERT_EQ(gHelpCalls.size(), 1u);
    EXPECT_EQ(gHelpCalls[0].first, UINT(HELP_CONTEXT));
    EXPECT_EQ(gHelpCalls[0].second, 256u);
    EXPECT_EQ(gShell.windowMode, 50501);
    EXPECT_EQ(GetWindowLongA(main, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    EXPECT_TRUE(Checked(GetMenu(main), 50501));
    CloseHelp();
    ASSERT_EQ(gHelpCalls.size(), 2u);
    EXPECT_EQ(gHelpCalls[1].first, UINT(HELP_QUIT));
    // The observer is global, so it is removed before later tests run.
    gHelpObserver = nullptr;
    DestroyWindow(main);
    DrainQuit();
}

TEST(MainWindow, ExitAsksToSaveAModifiedImage) {
    struct Row {
        int answer;
        bool exits;
    };
    // Yes cannot save yet: it keeps the program running rather than
    // dropping the unsaved image.
    static const Row kRows[] = {{IDCANCEL, false}, {IDYES, false}, {IDNO, true}};
    for (size_t i = 0; i < sizeof kRows / sizeof kRows[0]; ++i) {
        // A fresh window is needed for each answer, because the answer No closes the one in use.
        HWND main = MakeMainWindow("saveprompt");
        ASSERT_TRUE(main) << "row " << i;
        gDocument.modified = 1;
        // Throws away records left from before, so the single box counted below belongs to this
        // row.
        orvtest::TakeMessageBoxes();
        // The answer has to be ready in advance, since the question comes up inside the
        // SendMessageA call that follows.
        orvtest::ExpectMessageBox(kRows[i].answer);
        SendMessageA(main, WM_CLOSE, 0, 0);
        std::vector<orvtest::MessageBoxRecord> boxes = orvtest::TakeMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u) << "row " << i;
        EXPECT_EQ(boxes[0].text, "Do you want to save a current image?") << "row " << i;
        EXPECT_EQ(IsWindow(main) == FALSE, kRows[i].exits) << "row " << i;
        gDocument.modified = 0;
        if (IsWindow(main)) DestroyWindow(main);
        DrainQuit();
    }
}
