// The Options dialog on the real main window, driven as a user would: the
// undo page limit and its range, the two selection options and Cancel, and
// how the colour statics read on 8- and 24-bit images.
#include <windows.h>

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "dialog_script.h"
#include "document/colours.h"
#include "document/settings.h"
#include "document/undo.h"
#include "imagewin_test_util.h"
#include "msgbox_hook.h"
#include "pickers/animation.h"
#include "shell/options_ids.h"

namespace {

using iwtest::MakeMainWindow;

INT_PTR RunOptions(HWND main, std::function<void(HWND)> script) {
    return orvtest::RunDialogScript(
        "IDD_OPTION", IDC_OPT_UNDO_PAGES,
        [main] { return INT_PTR(SendMessageA(main, WM_COMMAND, IDM_OPTIONS, 0)); },
        std::move(script));
}

// A real click: check boxes and radio buttons change state as they notify.
void Click(HWND dialog, int id) {
    SendMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
}

// The window goes and with it what these tests set: the colour slots and
// the animation settings are the program's own for the run.
void CloseMainWindow(HWND main) {
    iwtest::CloseMainWindow(main);
    ResetColourSlots();
    ResetAnimationSettings();
}

} // namespace

TEST(Options, OkTakesTheLimitAndTheOptions) {
    HWND main = MakeMainWindow("options_ok");
    ASSERT_TRUE(main);
    SetSelectionOptions(0, 0);
    EXPECT_EQ(gUndo.limit, 10);
    bool mapEnabledAfterClick = false;
    RunOptions(main, [&](HWND dialog) {
        EXPECT_EQ(orvtest::DialogText(dialog, IDC_OPT_UNDO_PAGES), "10");
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_OPT_TRANSPARENT_MAP)));
        Click(dialog, IDC_OPT_TRANSPARENT);
        mapEnabledAfterClick = IsWindowEnabled(GetDlgItem(dialog, IDC_OPT_TRANSPARENT_MAP));
        orvtest::TypeInto(dialog, IDC_OPT_UNDO_PAGES, "7");
        orvtest::PressButton(dialog, IDOK);
    });
    EXPECT_TRUE(mapEnabledAfterClick);
    EXPECT_EQ(gUndo.limit, 7);
    EXPECT_EQ(gSettings.transparentOption, 1);
    EXPECT_EQ(gSettings.backgroundOption, 0);
    CloseMainWindow(main);
}

// 51 is refused: the limit becomes 2 and stays 2 after Cancel.
TEST(Options, AnOutOfRangeLimitIsRefused) {
    const char* kBad[] = {"51", "0", "abc", ""};
    for (const char* bad : kBad) {
        SCOPED_TRACE(bad);
        HWND main = MakeMainWindow("options_bad");
        ASSERT_TRUE(main);
        orvtest::ExpectMessageBox(IDOK);
        bool stillOpen = false;
        RunOptions(main, [&](HWND dialog) {
            orvtest::TypeInto(dialog, IDC_OPT_UNDO_PAGES, bad);
            orvtest::PressButton(dialog, IDOK);
            stillOpen = IsWindow(dialog) && IsWindowVisible(dialog);
            orvtest::PressButton(dialog, IDCANCEL);
        });
        EXPECT_TRUE(stillOpen);
        const auto boxes = orvtest::TakeMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "This is a incorrect number of Undo pages");
        EXPECT_EQ(gUndo.limit, 2);
        CloseMainWindow(main);
    }
}

TEST(Options, CancelPutsTheOptionsBack) {
    HWND main = MakeMainWindow("options_cancel");
    ASSERT_TRUE(main);
    SetSelectionOptions(1, 0);
    RunOptions(main, [](HWND dialog) {
        Click(dialog, IDC_OPT_BACKGROUND);
        Click(dialog, IDC_OPT_TRANSPARENT);
        orvtest::PressButton(dialog, IDCANCEL);
    });
    EXPECT_EQ(gSettings.backgroundOption, 1);
    EXPECT_EQ(gSettings.transparentOption, 0);
    CloseMainWindow(main);
}

TEST(Options, StaticsShowIndicesOrColours) {
    struct Row {
        int depth;
        const char* background;
        const char* transparent;
    } rows[] = {{8, "5", "9"}, {24, "R=1 G=2, B=3", "R=200 G=100, B=50"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.depth);
        HWND main = MakeMainWindow("options_statics");
        ASSERT_TRUE(main);
        ASSERT_TRUE(iwtest::NewImage(4, 4, r.depth));
        SetSlotIndex(kSlotBackground, 5);
        SetSlotIndex(kSlotTransparent, 9);
        SetSlotColour(kSlotBackground, RGB(1, 2, 3));
        SetSlotColour(kSlotTransparent, RGB(200, 100, 50));
        std::string background, transparent;
        RunOptions(main, [&](HWND dialog) {
            background = orvtest::DialogText(dialog, IDC_OPT_BACKGROUND_TEXT);
            transparent = orvtest::DialogText(dialog, IDC_OPT_TRANSPARENT_TEXT);
            orvtest::PressButton(dialog, IDCANCEL);
        });
        EXPECT_EQ(background, r.background);
        EXPECT_EQ(transparent, r.transparent);
        CloseMainWindow(main);
    }
}
