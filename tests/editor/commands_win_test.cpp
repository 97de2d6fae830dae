// The command list against the real menus and toolbar, File > New through
// the main window, and the window's state after a failed open and around
// full screen.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dialog_script.h"
#include "editor_test_util.h"
#include "fileio/fileio.h"
#include "msgbox_hook.h"
#include "resource.h"
#include "shell/bars.h"
#include "shell/command_list.h"
#include "ui/ids.h"
#include "ui/statusbar.h"
#include "view/paint.h"

namespace {

void CollectIds(HMENU menu, std::vector<UINT>* ids) {
    const int n = GetMenuItemCount(menu);
    for (int i = 0; i < n; ++i) {
        if (HMENU sub = GetSubMenu(menu, i)) {
            CollectIds(sub, ids);
            continue;
        }
        const UINT id = GetMenuItemID(menu, i);
        if (id != 0 && id != UINT(-1)) ids->push_back(id); // not a separator
    }
}

std::vector<UINT> MenuIds(const char* name) {
    std::vector<UINT> ids;
    HMENU menu = LoadMenuA(GetModuleHandleA(nullptr), name);
    if (!menu) return ids;
    CollectIds(menu, &ids);
    DestroyMenu(menu);
    return ids;
}

bool Grayed(HMENU menu, UINT id) {
    return (GetMenuState(menu, id, MF_BYCOMMAND) & MF_GRAYED) != 0;
}

void CloseMain(HWND main) {
    edtest::ResetEditorState();
    DestroyWindow(main);
    edtest::DrainQuit();
}

} // namespace

// Every menu item and toolbar button either has a handler or stands on the
// list of what is not built yet, which is grayed and disabled.
TEST(CommandList, EveryMenuItemAndButtonIsBuiltOrListed) {
    for (const char* name : {"ORVSCAN", "BACKPOPMENU"}) {
        const std::vector<UINT> ids = MenuIds(name);
        ASSERT_FALSE(ids.empty()) << name;
        for (UINT id : ids)
            EXPECT_TRUE(IsMainCommand(WORD(id))) << name << " id " << id << " is on no list";
    }
    HWND main = edtest::MakeMainWindow("commands_walk", 700, 500);
    ASSERT_TRUE(main);
    HMENU menu = GetMenu(main);
    SendMessageA(main, WM_INITMENU, WPARAM(menu), 0);
    for (UINT id : MenuIds("ORVSCAN"))
        if (!IsBuiltCommand(WORD(id))) {
            EXPECT_TRUE(Grayed(menu, id)) << "not built: " << id;
        }
    HWND toolbar = gBars.toolbar;
    ASSERT_TRUE(toolbar);
    const int buttons = int(SendMessageA(toolbar, TB_BUTTONCOUNT, 0, 0));
    ASSERT_GT(buttons, 20);
    for (int i = 0; i < buttons; ++i) {
        TBBUTTON b{};
        ASSERT_TRUE(SendMessageA(toolbar, TB_GETBUTTON, WPARAM(i), LPARAM(&b)));
        if (b.fsStyle & TBSTYLE_SEP) continue;
        const WORD id = WORD(b.idCommand);
        const bool tool = id >= kToolSelect && id <= kToolCrop;
        const bool built = tool ? !IsNotBuiltTool(id) : IsBuiltCommand(id);
        EXPECT_TRUE(tool || IsMainCommand(id)) << "button " << i << " id " << id;
        const bool enabled = SendMessageA(toolbar, TB_ISBUTTONENABLED, id, 0) != 0;
        if (!built) {
            EXPECT_FALSE(enabled) << "not built: " << id;
        } else if (tool) {
            EXPECT_TRUE(enabled) << "tool " << id;
        }
    }
    CloseMain(main);
}

// File > New: the save prompt, the dialog, and a new image that is the
// document's, with its title, undo page 0 and nothing to save.
TEST(FileNew, PromptsAsksAndMakesTheImage) {
    HWND main = edtest::MakeMainWindow("commands_new", 700, 500);
    ASSERT_TRUE(main);
    ASSERT_TRUE(edtest::NewImage(10, 10, 8));
    SetModified(true);

    // Cancel at the prompt ends the command.
    orvtest::ExpectMessageBox(IDCANCEL);
    SendMessageA(main, WM_COMMAND, IDM_NEW, 0);
    EXPECT_EQ(orvtest::TakeMessageBoxes().size(), 1u);
    EXPECT_EQ(gDocument.image.width, 10);
    EXPECT_EQ(gDocument.modified, 1);

    // No at the prompt, then the dialog's OK with a size and depth.
    orvtest::ExpectMessageBox(IDNO);
    INT_PTR shown = orvtest::RunDialogScript(
        "NEWBIT", IDC_NEWBIT_WIDTH,
        [main] { return SendMessageA(main, WM_COMMAND, IDM_NEW, 0), INT_PTR(1); },
        [](HWND d) {
            orvtest::TypeInto(d, IDC_NEWBIT_WIDTH, "37");
            orvtest::TypeInto(d, IDC_NEWBIT_HEIGHT, "21");
            CheckRadioButton(d, IDC_NEWBIT_DEPTH1, IDC_NEWBIT_DEPTH24, IDC_NEWBIT_DEPTH24);
            orvtest::PressButton(d, IDOK);
        });
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(orvtest::TakeMessageBoxes().size(), 1u);
    ASSERT_TRUE(HasImage());
    EXPECT_EQ(gDocument.image.width, 37);
    EXPECT_EQ(gDocument.image.height, 21);
    EXPECT_EQ(gDocument.image.logicalDepth, 24);
    EXPECT_EQ(gDocument.modified, 0);
    EXPECT_EQ(gUndo.newest, 0);
    EXPECT_STREQ(gDocument.titleName, gDocument.filePath);
    EXPECT_NE(std::string(gDocument.filePath).find("Untiled"), std::string::npos);
    char title[600];
    GetWindowTextA(main, title, sizeof title);
    EXPECT_NE(std::string(title).find("[37x21]"), std::string::npos) << title;
    CloseMain(main);
}

// A failed open leaves the image as it was: the same pixels, still modified
// (Exit still asks), and the scroll bars of its view.
TEST(FailedOpen, KeepsTheImageItsChangesAndScrollRange) {
    HWND main = edtest::MakeMainWindow("commands_failed", 300, 250);
    ASSERT_TRUE(main);
    ASSERT_TRUE(edtest::NewImage(2000, 1500, 8));
    SendMessageA(main, WM_SIZE, kSizeRelayout, 0);
    int lo = 0, hi = 0, vhi = 0;
    GetScrollRange(gUi.imageWindow, SB_HORZ, &lo, &hi);
    GetScrollRange(gUi.imageWindow, SB_VERT, &lo, &vhi);
    ASSERT_GT(hi, 0);
    SetModified(true);
    const ImageRecord before = gDocument.image;
    const std::vector<BYTE> pixels(before.pixels, before.pixels + ImagePixelBytes(before));
    for (int code : {scan::kFormatGif, scan::kFormatBmp}) {
        const std::string path = orvtest::TempPath("damaged" + std::to_string(code));
        ASSERT_TRUE(orvtest::WriteFileBytes(path, {'G', 'I', 'F', '8', '9', 'a', 1}));
        SetFilePath(path.c_str());
        orvtest::ExpectMessageBox(IDOK);
        EXPECT_EQ(OpenImageFile(gDocument.filePath, code), 0) << code;
        EXPECT_EQ(orvtest::TakeMessageBoxes().size(), 1u) << code;
        EXPECT_EQ(gDocument.image.info, before.info) << code;
        ASSERT_EQ(gDocument.image.pixels, before.pixels) << code;
        EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), gDocument.image.pixels)) << code;
        EXPECT_EQ(gDocument.modified, 1) << code;
        int now = 0;
        GetScrollRange(gUi.imageWindow, SB_HORZ, &lo, &now);
        EXPECT_EQ(now, hi) << code;
        GetScrollRange(gUi.imageWindow, SB_VERT, &lo, &now);
        EXPECT_EQ(now, vhi) << code;
    }
    orvtest::ExpectMessageBox(IDNO);
    EXPECT_EQ(SavePrompt(), PromptResult::kGoOn);
    EXPECT_EQ(orvtest::TakeMessageBoxes().size(), 1u);
    CloseMain(main);
}

// Entering and leaving full screen lays the window out: the status bar sits
// at the bottom of the client area each time.
TEST(FullScreen, TheStatusBarFollowsTheClientArea) {
    HWND main = edtest::MakeMainWindow("commands_full", 500, 400);
    ASSERT_TRUE(main);
    for (WORD mode : {WORD(IDM_MODE_FULL_SCREEN), WORD(IDM_MODE_FULL_SCREEN)}) {
        SendMessageA(main, WM_COMMAND, mode, 0);
        RECT client, bar;
        GetClientRect(main, &client);
        GetWindowRect(gStatusBar.window, &bar);
        MapWindowPoints(nullptr, main, reinterpret_cast<POINT*>(&bar), 2);
        EXPECT_EQ(bar.bottom, client.bottom)
            << "after " << mode << " in mode " << gShell.windowMode;
        EXPECT_EQ(bar.right - bar.left, client.right) << "mode " << gShell.windowMode;
    }
    EXPECT_EQ(gShell.windowMode, IDM_MODE_NORMAL);
    CloseMain(main);
}

// A view computed for another, larger image paints only from this one: the
// copy's rows and columns are clamped into the picture.
TEST(PaintPicture, AViewOfAnotherImageNeverReadsPastThisOne) {
    ASSERT_TRUE(edtest::NewImage(3, 2, 24));
    const ImageRecord& image = gDocument.image;
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 300, 200);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    const RECT area = {0, 0, 300, 200};
    struct Row {
        int level;
        scan::ViewGeometry g;
    };
    // Geometry of a 4000 x 3000 image scrolled far in, at, below and above 1:1.
    static const Row kRows[] = {
        {15, {0, 0, 300, 200, 3500, 2500, 300, 200}},
        {10, {0, 0, 300, 200, 3000, 2000, 1800, 1200}},
        {20, {0, 0, 300, 200, 3900, 2900, 50, 33}},
    };
    for (const Row& r : kRows) {
        VisibleCopy copy{};
        // A screen smaller than the view forces the copy at every level.
        PaintPicture(dc, area, image, nullptr, {r.level, r.g}, Margins::kFill, 2, 2, &copy);
        EXPECT_EQ(copy.width, r.level < 15 ? r.g.destWidth : r.g.sourceWidth) << r.level;
        FreeVisibleCopy(&copy);
    }
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    edtest::ResetEditorState();
}
