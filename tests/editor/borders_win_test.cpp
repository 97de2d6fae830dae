// Add Border, Add Bracket Border and Animation Image on the real main
// window: the frame, the outline and the sweep on 8- and 24-bit images and
// on a floating selection, against tables of expected pixels, and the
// animation options dialog driven as a user would.
#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "commands/commands.h"
#include "dialog_script.h"
#include "msgbox_hook.h"
#include "pickers/animation.h"
#include "pickers/animation_ids.h"
#include "document/colours.h"
#include "document/settings.h"
#include "document/undo.h"
#include "imagewin_test_util.h"
#include "ui/stylecontrols.h"
#include "view/selection.h"

namespace {

using iwtest::MakeMainWindow;

// Pictures as text, top row first: '.' the transparent colour (white,
// index 0), '#' black (index 1), 'o' the pen (red, index 2).
const COLORREF kColours[3] = {RGB(255, 255, 255), RGB(0, 0, 0), RGB(255, 0, 0)};
const char kNames[] = ".#o";

uint8_t* PixelOf(const ImageRecord& r, int x, int y) {
    const int bytes = r.logicalDepth == 24 ? 3 : 1;
    const uint32_t row = ((uint32_t(r.width) * bytes * 8 + 31) / 32) * 4;
    return r.pixels + uint64_t(r.height - 1 - y) * row + uint64_t(x) * bytes;
}

void Paint(const ImageRecord& r, const std::vector<std::string>& rows, int left = 0, int top = 0) {
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size(); ++x) {
            const int k = int(std::string(kNames).find(rows[y][x]));
            uint8_t* p = PixelOf(r, left + int(x), top + int(y));
            if (r.logicalDepth == 24) {
                p[0] = GetBValue(kColours[k]);
                p[1] = GetGValue(kColours[k]);
                p[2] = GetRValue(kColours[k]);
            } else {
                p[0] = uint8_t(k);
            }
        }
}

std::vector<std::string> Read(const ImageRecord& r) {
    std::vector<std::string> rows(r.height, std::string(r.width, '?'));
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x) {
            const uint8_t* p = PixelOf(r, x, y);
            for (int k = 0; k < 3; ++k) {
                const bool same = r.logicalDepth == 24 ? p[0] == GetBValue(kColours[k]) &&
                                                             p[1] == GetGValue(kColours[k]) &&
                                                             p[2] == GetRValue(kColours[k])
                                                       : p[0] == k;
                if (same) rows[y][x] = kNames[k];
            }
        }
    return rows;
}

// A main window with a w x h image of the depth, all transparent, the pen
// on 'o' and the transparent slot on '.'.
HWND Start(int w, int h, int bits) {
    HWND main = MakeMainWindow("borders");
    if (!main || !iwtest::NewImage(w, h, bits == 24 ? 24 : 8)) return nullptr;
    SetSlotIndex(kSlotPen, 2);
    SetSlotIndex(kSlotTransparent, 0);
    SetSlotColour(kSlotPen, kColours[2]);
    SetSlotColour(kSlotTransparent, kColours[0]);
    Paint(gDocument.image, std::vector<std::string>(h, std::string(w, '.')));
    iwtest::ShowAt(scan::kZoomOneToOne);
    return main;
}

void SetWidth(int width) {
    SendMessageA(gStyleControls.widthSpin, UDM_SETPOS32, 0, width);
}

struct BorderCase {
    int width;
    std::vector<std::string> after;
};

const BorderCase kBorderCases[] = {
    {1, {"oooooo", "o#...o", "o....o", "o....o", "oooooo"}},
    {2, {"oooooo", "oooooo", "oo..oo", "oooooo", "oooooo"}},
    // Wider than half the picture: everything takes the pen.
    {5, {"oooooo", "oooooo", "oooooo", "oooooo", "oooooo"}},
};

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

TEST(Borders, AddBorderFramesTheImage) {
    for (int bits : {8, 24})
        for (size_t i = 0; i < std::size(kBorderCases); ++i) {
            SCOPED_TRACE(testing::Message() << bits << " bits, case " << i);
            HWND main = Start(6, 5, bits);
            ASSERT_TRUE(main);
            Paint(gDocument.image, {"#", "#"}, 0, 0);
            Paint(gDocument.image, {"#"}, 1, 1);
            Paint(gDocument.image, {"#"}, 5, 4);
            SetWidth(kBorderCases[i].width);
            const int pages = gUndo.newest;
            SendMessageA(main, WM_COMMAND, IDM_ADD_BORDER, 0);
            EXPECT_EQ(Read(gDocument.image), kBorderCases[i].after);
            EXPECT_EQ(gUndo.newest, pages + 1);
            CloseMainWindow(main);
        }
}

// The frame goes on the image under a floating selection; the selection
// keeps its pixels and is drawn over the new frame.
TEST(Borders, AddBorderWithASelectionChangesTheImageUnderIt) {
    for (int bits : {8, 24}) {
        SCOPED_TRACE(bits);
        HWND main = Start(8, 6, bits);
        ASSERT_TRUE(main);
        Paint(gDocument.image, {"##", "##"}, 0, 0);
        ASSERT_EQ(LiftSelection(gUi.imageWindow, gDocument.image.info, gDocument.image.pixels, 0, 0,
                                2, 2, 0),
                  1);
        SetWidth(1);
        SendMessageA(main, WM_COMMAND, IDM_ADD_BORDER, 0);
        ASSERT_TRUE(FloatingSelection());
        EXPECT_EQ(Read(gSelection.image), (std::vector<std::string>{"##", "##"}));
        // Taking the selection away shows the frame beneath it.
        SendMessageA(main, WM_COMMAND, IDM_SELECTION_REMOVE, 0);
        std::vector<std::string> want(6, "o......o");
        want[0] = want[5] = "oooooooo";
        const std::vector<std::string> got = Read(gDocument.image);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x)
                if (x >= 2 || y >= 2) {
                    EXPECT_EQ(got[y][x], want[y][x]) << x << "," << y;
                }
        CloseMainWindow(main);
    }
}

struct BracketCase {
    int bits;
    std::vector<std::string> before, after;
};

const BracketCase kBracketCases[] = {
    {24,
     {"#......", ".......", "..##...", "..##...", "......."},
     {"o......", "..oo...", ".o##o..", ".o##o..", "..oo..."}},
    // 8 bits: edge pixels stay as they are.
    {8,
     {"#......", ".......", "..##...", "..##...", "......."},
     {"#......", "..oo...", ".o##o..", ".o##o..", "..oo..."}},
};

TEST(Borders, BracketBorderOutlinesTheImage) {
    for (size_t i = 0; i < std::size(kBracketCases); ++i) {
        const BracketCase& k = kBracketCases[i];
        SCOPED_TRACE(testing::Message() << "case " << i);
        HWND main = Start(7, 5, k.bits);
        ASSERT_TRUE(main);
        Paint(gDocument.image, k.before);
        const int pages = gUndo.newest;
        SendMessageA(main, WM_COMMAND, IDM_BRACKET_BORDER, 0);
        EXPECT_EQ(Read(gDocument.image), k.after);
        EXPECT_EQ(gUndo.newest, pages + 1);
        CloseMainWindow(main);
    }
}

// With a selection floating, only the selection is outlined; the image
// outside it stays as it was.
TEST(Borders, BracketBorderOutlinesTheSelection) {
    for (int bits : {8, 24}) {
        SCOPED_TRACE(bits);
        HWND main = Start(9, 7, bits);
        ASSERT_TRUE(main);
        Paint(gDocument.image, {"#########"}, 0, 6);
        Paint(gDocument.image, {".....", ".....", "..#..", ".....", "....."}, 2, 1);
        ASSERT_EQ(LiftSelection(gUi.imageWindow, gDocument.image.info, gDocument.image.pixels, 2, 1,
                                7, 6, 0),
                  1);
        SendMessageA(main, WM_COMMAND, IDM_BRACKET_BORDER, 0);
        ASSERT_TRUE(FloatingSelection());
        EXPECT_EQ(Read(gSelection.image),
                  (std::vector<std::string>{".....", "..o..", ".o#o.", "..o..", "....."}));
        const std::vector<std::string> got = Read(gDocument.image);
        EXPECT_EQ(got[6], "#########");
        EXPECT_EQ(got[0], ".........");
        CloseMainWindow(main);
    }
}

namespace {

// The indices of the top row, left to right.
std::vector<int> TopRow(const ImageRecord& r) {
    std::vector<int> v;
    for (int x = 0; x < r.width; ++x)
        v.push_back(*PixelOf(r, x, 0));
    return v;
}

AnimationSettings SweepSettings(int start, int option, BYTE from, BYTE to) {
    ResetAnimationSettings();
    AnimationSettings a = gAnimation;
    a.start = start;
    a.pixelOption = option;
    a.fromIndex = from;
    a.toIndex = to;
    return a;
}

INT_PTR RunAnimation(HWND main, std::function<void(HWND)> script) {
    return orvtest::RunDialogScript(
        "IDD_ANIMATIONS", IDC_ANIM_FROM,
        [main] { return INT_PTR(SendMessageA(main, WM_COMMAND, IDM_ANIMATION, 0)); },
        std::move(script));
}

} // namespace

TEST(Animation, OkSweepsTheImage) {
    HWND main = Start(10, 2, 8);
    ASSERT_TRUE(main);
    SetAnimationSettings(SweepSettings(0, 2, 0, 3));
    const int pages = gUndo.newest;
    bool checked[2] = {};
    RunAnimation(main, [&](HWND dialog) {
        checked[0] = IsDlgButtonChecked(dialog, IDC_ANIM_LEFT) == BST_CHECKED;
        checked[1] = IsDlgButtonChecked(dialog, IDC_ANIM_USE_ALL) == BST_CHECKED;
        EXPECT_EQ(orvtest::DialogText(dialog, IDC_ANIM_TO_TEXT), "3");
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_ANIM_RED)));
        orvtest::PressButton(dialog, IDOK);
    });
    EXPECT_TRUE(checked[0] && checked[1]);
    EXPECT_EQ(TopRow(gDocument.image), (std::vector<int>{1, 1, 1, 2, 2, 2, 3, 3, 3, 3}));
    EXPECT_EQ(gUndo.newest, pages + 1);
    CloseMainWindow(main);
}

// On a selection the sweep changes the selection's pixels only.
TEST(Animation, OkSweepsTheSelection) {
    HWND main = Start(12, 4, 8);
    ASSERT_TRUE(main);
    ASSERT_EQ(LiftSelection(gUi.imageWindow, gDocument.image.info, gDocument.image.pixels, 1, 1, 11,
                            3, 0),
              1);
    SetAnimationSettings(SweepSettings(0, 2, 0, 3));
    RunAnimation(main, [](HWND dialog) { orvtest::PressButton(dialog, IDOK); });
    ASSERT_TRUE(FloatingSelection());
    EXPECT_EQ(TopRow(gSelection.image), (std::vector<int>{1, 1, 1, 2, 2, 2, 3, 3, 3, 3}));
    EXPECT_EQ(Read(gDocument.image)[0], "............");
    CloseMainWindow(main);
}

TEST(Animation, TextModeKeepsTheSettingsOnly) {
    HWND main = Start(10, 2, 8);
    ASSERT_TRUE(main);
    SetAnimationSettings(SweepSettings(0, 0, 0, 3));
    const std::vector<std::string> before = Read(gDocument.image);
    bool disabled = false;
    orvtest::RunDialogScript(
        "IDD_ANIMATIONS", IDC_ANIM_FROM,
        [main] { return OpenAnimationDialog(main, kAnimationTextMode); },
        [&](HWND dialog) {
            disabled = !IsWindowEnabled(GetDlgItem(dialog, IDC_ANIM_TRANSPARENT)) &&
                       !IsWindowEnabled(GetDlgItem(dialog, IDC_ANIM_USE_ALL));
            Click(dialog, IDC_ANIM_BOTTOM);
            orvtest::PressButton(dialog, IDOK);
        });
    EXPECT_TRUE(disabled);
    EXPECT_EQ(Read(gDocument.image), before);
    EXPECT_EQ(gAnimation.start, 3);
    CloseMainWindow(main);
}

// 300 in "Increase Red" puts the last value back; an empty edit stores 0.
TEST(Animation, IncreaseEditsKeepTheirRange) {
    HWND main = Start(4, 2, 24);
    ASSERT_TRUE(main);
    ResetAnimationSettings();
    std::string afterTyping;
    orvtest::ExpectMessageBox(IDOK); // FROM and TO are both black
    RunAnimation(main, [&](HWND dialog) {
        orvtest::TypeInto(dialog, IDC_ANIM_RED, "17");
        orvtest::TypeInto(dialog, IDC_ANIM_RED, "300");
        afterTyping = orvtest::DialogText(dialog, IDC_ANIM_RED);
        orvtest::TypeInto(dialog, IDC_ANIM_GREEN, "");
        orvtest::PressButton(dialog, IDOK);
    });
    EXPECT_EQ(afterTyping, "17");
    EXPECT_EQ(gAnimation.increase[0], 17);
    EXPECT_EQ(gAnimation.increase[1], 0);
    EXPECT_EQ(gAnimation.increase[2], 1);
    const auto boxes = orvtest::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "FROM color and TO color are the same");
    CloseMainWindow(main);
}

TEST(Animation, CancelChangesNothing) {
    HWND main = Start(10, 2, 8);
    ASSERT_TRUE(main);
    SetAnimationSettings(SweepSettings(0, 2, 0, 3));
    const std::vector<std::string> before = Read(gDocument.image);
    RunAnimation(main, [](HWND dialog) {
        Click(dialog, IDC_ANIM_RIGHT);
        orvtest::PressButton(dialog, IDCANCEL);
    });
    EXPECT_EQ(Read(gDocument.image), before);
    EXPECT_EQ(gAnimation.start, 0);
    CloseMainWindow(main);
}
