// The geometry commands on the real main window: mirrors and the quarter
// turn of the image and of a floating selection against pamflip, Attach
// Size against ImageMagick's -extent with the background colour, its
// colour button through the colour map, Resize against a model of its
// five-decimal ratio arithmetic, and the 64-bit size checks.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pickers/pickers.h"
#include "pickers/colour_dialog.h"
#include "commands/commands.h"
#include "commands/geometry_commands.h"
#include "commands/geometry_core.h"
#include "commands/geometry_ids.h"
#include "dialog_script.h"
#include "document/colours.h"
#include "document/undo.h"
#include "image_util.h"
#include "imagewin_test_util.h"
#include "msgbox_hook.h"
#include "oracle.h"
#include "orv/pixbuf.h"
#include "view/selection.h"

namespace {

using iwtest::CloseMainWindow;
using iwtest::MakeMainWindow;
using iwtest::NewPatternImage;
using orvtest::RgbImage;

RgbImage PictureOf(const ImageRecord& r) {
    orv::InfoBlock block;
    EXPECT_TRUE(ImageReadHeader(r, &block));
    return orvtest::FromDib(block, r.pixels);
}

// What pamflip makes of the picture with the given option.
bool Flipped(const RgbImage& in, const std::string& option, RgbImage* out) {
    const std::string file = orvtest::TempPath("geometry_in.ppm");
    if (!orvtest::WritePpm(file, in)) return false;
    return orvtest::DecodeWith("pamflip " + option, file, out);
}

struct FlipCase {
    WORD command;
    const char* pamflip;
};
const FlipCase kFlips[] = {
    {IDM_ROTATE_LR, "-lr"},
    {IDM_ROTATE_UD, "-tb"},
    {IDM_ROTATE_HV, "-r90"},
};

bool Lift(int left, int top, int right, int bottom) {
    return LiftSelection(gUi.imageWindow, gDocument.image.info, gDocument.image.pixels, left, top,
                         right, bottom, 0) == 1;
}

// Source position of output position o for old -> new, as the resize
// arithmetic states it: the ratio new/old truncated to five decimal places,
// the smallest s with floor((s + 1) r) > o, at most old - 1.
int ModelSource(int oldSize, int newSize, int o) {
    const long long r = (long long)newSize * 100000 / oldSize;
    for (int s = 0; s < oldSize; ++s)
        if ((long long)(s + 1) * r / 100000 > o) return s;
    return oldSize - 1;
}

RgbImage ModelResize(const RgbImage& in, int w, int h) {
    RgbImage out(w, h);
    // Rows are counted from the bottom, as the buffer holds them.
    for (int y = 0; y < h; ++y) {
        const int sy = ModelSource(in.height, h, h - 1 - y);
        for (int x = 0; x < w; ++x) {
            const int sx = ModelSource(in.width, w, x);
            const uint8_t* p = in.at(sx, in.height - 1 - sy);
            uint8_t* q = out.at(x, y);
            q[0] = p[0], q[1] = p[1], q[2] = p[2];
        }
    }
    return out;
}

} // namespace

TEST(Geometry, MirrorsAndTurnOfTheImageMatchPamflip) {
    if (!orvtest::ToolAvailable("pamflip")) GTEST_SKIP() << "pamflip missing";
    const int depths[] = {24, 8};
    for (int depth : depths)
        for (const FlipCase& c : kFlips) {
            HWND main = MakeMainWindow("geometry_flip");
            ASSERT_TRUE(main);
            ASSERT_TRUE(NewPatternImage(7, 4, depth));
            const RgbImage before = PictureOf(gDocument.image);
            RgbImage want;
            ASSERT_TRUE(Flipped(before, c.pamflip, &want)) << c.pamflip;
            const int pages = gUndo.newest;
            SendMessageA(main, WM_COMMAND, c.command, 0);
            EXPECT_EQ(orvtest::FirstDifference(PictureOf(gDocument.image), want), "")
                << c.pamflip << " at " << depth;
            EXPECT_EQ(gDocument.image.width, want.width);
            EXPECT_EQ(gUndo.newest, pages + 1) << c.pamflip;
            CloseMainWindow(main);
        }
}

// A floating selection turns alone; every buffer it owns follows its new
// size, so moving and placing it afterwards stays inside them.
TEST(Geometry, MirrorsAndTurnOfASelectionMatchPamflip) {
    if (!orvtest::ToolAvailable("pamflip")) GTEST_SKIP() << "pamflip missing";
    for (const FlipCase& c : kFlips) {
        HWND main = MakeMainWindow("geometry_sel_flip");
        ASSERT_TRUE(main);
        ASSERT_TRUE(NewPatternImage(20, 16, 24));
        ASSERT_TRUE(Lift(2, 3, 9, 7));
        const RgbImage before = PictureOf(gSelection.image);
        RgbImage want;
        ASSERT_TRUE(Flipped(before, c.pamflip, &want)) << c.pamflip;
        SendMessageA(main, WM_COMMAND, c.command, 0);
        ASSERT_TRUE(FloatingSelection()) << c.pamflip;
        EXPECT_EQ(orvtest::FirstDifference(PictureOf(gSelection.image), want), "") << c.pamflip;
        orv::InfoBlock block;
        ASSERT_TRUE(ImageReadHeader(gSelection.image, &block));
        EXPECT_EQ(block.h.biSizeImage, RowBytes(want.width, 24) * uint32_t(want.height));
        // Placing again and putting it down reads every buffer at its size.
        PlaceSelection(Placement::kMove);
        SendMessageA(main, WM_COMMAND, IDM_SELECTION_COPY, 0);
        EXPECT_FALSE(FloatingSelection());
        CloseMainWindow(main);
    }
}

// A selection moved by the mouse and then mirrored or turned must leave
// nothing of its old picture behind: removing it gives back the image as it
// was before the lift.
TEST(Geometry, AMovedSelectionMirroredOrTurnedLeavesNoCopyBehind) {
    for (const FlipCase& c : kFlips) {
        HWND main = MakeMainWindow("geometry_sel_moved");
        ASSERT_TRUE(main);
        ASSERT_TRUE(NewPatternImage(30, 20, 24));
        const RgbImage before = PictureOf(gDocument.image);
        gView.tool = kToolSelect;
        // A band over columns 2-7, rows 3-6, then a drag of (+9, +5).
        iwtest::DragOnPicture({2, 3}, {8, 7});
        ASSERT_TRUE(FloatingSelection()) << c.pamflip;
        iwtest::DragOnPicture({3, 4}, {12, 9});
        ASSERT_EQ(gSelection.placedX, 11) << c.pamflip;
        SendMessageA(main, WM_COMMAND, c.command, 0);
        ASSERT_TRUE(FloatingSelection()) << c.pamflip;
        SendMessageA(main, WM_COMMAND, IDM_SELECTION_REMOVE, 0);
        EXPECT_FALSE(FloatingSelection());
        EXPECT_EQ(orvtest::FirstDifference(PictureOf(gDocument.image), before), "") << c.pamflip;
        CloseMainWindow(main);
    }
}

namespace {

BYTE* NoUnderBuffer(uint64_t) {
    return nullptr;
}

} // namespace

// A turn or a resize of a floating selection that cannot get its new
// buffers says so; the selection floats on at its old size and the image
// is as it was.
TEST(Geometry, ATurnOrResizeOfASelectionWithoutMemorySaysSo) {
    for (int resize = 0; resize < 2; ++resize) {
        HWND main = MakeMainWindow("geometry_sel_no_memory");
        ASSERT_TRUE(main);
        ASSERT_TRUE(NewPatternImage(30, 20, 24));
        ASSERT_TRUE(Lift(2, 3, 9, 7));
        const RgbImage image = PictureOf(gDocument.image);
        const RgbImage selection = PictureOf(gSelection.image);
        gTestSeamUnderAlloc = NoUnderBuffer;
        orvtest::TakeMessageBoxes();
        orvtest::ExpectMessageBox(IDOK);
        if (resize)
            EXPECT_FALSE(ResizeTo(main, 12, 5));
        else
            SendMessageA(main, WM_COMMAND, IDM_ROTATE_HV, 0);
        gTestSeamUnderAlloc = orv::PixAlloc;
        EXPECT_EQ(orvtest::TakeMessageBoxes().size(), 1u) << resize;
        ASSERT_TRUE(FloatingSelection()) << resize;
        EXPECT_EQ(orvtest::FirstDifference(PictureOf(gSelection.image), selection), "") << resize;
        EXPECT_EQ(orvtest::FirstDifference(PictureOf(gDocument.image), image), "") << resize;
        // It still moves and goes down with the buffers it has.
        gSelection.screenX += 4;
        PlaceSelection(Placement::kMove);
        SendMessageA(main, WM_COMMAND, IDM_SELECTION_COPY, 0);
        EXPECT_FALSE(FloatingSelection());
        CloseMainWindow(main);
    }
}

TEST(Geometry, AttachSizeMatchesImageMagickExtent) {
    struct Row {
        int left, top, width, height;
    } rows[] = {
        {10, 0, 9, 6}, {-3, 0, 9, 6}, {0, 4, 12, 8}, {-2, -1, 5, 3}, {3, 2, 4, 9},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        HWND main = MakeMainWindow("geometry_attach");
        ASSERT_TRUE(main);
        ASSERT_TRUE(NewPatternImage(9, 6, 24));
        SetSlotColour(kSlotBackground, RGB(200, 30, 90));
        const RgbImage before = PictureOf(gDocument.image);
        const Row& r = rows[i];
        ASSERT_TRUE(AttachSize(r.left, r.top, r.width, r.height)) << "row " << i;
        const std::string file = orvtest::TempPath("attach_in.ppm");
        ASSERT_TRUE(orvtest::WritePpm(file, before));
        char args[160];
        std::snprintf(args, sizeof args,
                      " -background 'rgb(200,30,90)' -extent %dx%d%+d%+d -depth 8 ppm:-",
                      r.width + r.left, r.height + r.top, -r.left, -r.top);
        RgbImage want;
        ASSERT_TRUE(orvtest::DecodeWith(orvtest::Magick(), file, &want, args)) << "row " << i;
        EXPECT_EQ(orvtest::FirstDifference(PictureOf(gDocument.image), want), "") << "row " << i;
        CloseMainWindow(main);
    }
}

// On a 1- or 4-bit image the strip takes the background index lowered to
// the image's largest index, never one past its table.
TEST(Geometry, AttachSizeKeepsTheBackgroundInsideTheTable) {
    for (int depth : {1, 4}) {
        HWND main = MakeMainWindow("geometry_attach_low");
        ASSERT_TRUE(main);
        ASSERT_TRUE(NewPatternImage(5, 4, depth));
        SetSlotIndex(kSlotBackground, 200);
        ASSERT_TRUE(AttachSize(2, 0, 5, 4));
        ASSERT_EQ(gDocument.image.width, 7);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 2; ++x)
                EXPECT_EQ(iwtest::Pixel(x, y)[0], (1 << depth) - 1)
                    << depth << " " << x << "," << y;
        SetSlotIndex(kSlotBackground, 0);
        CloseMainWindow(main);
    }
}

// The dialog's colour button opens the colour map on the background slot
// with the slot buttons locked; the entry picked there fills the strip the
// dialog's OK adds: its index on 8 bits, its colour on 24.
TEST(Geometry, AttachSizeColourButtonPicksTheBackground) {
    for (int bits : {8, 24}) {
        SCOPED_TRACE(bits);
        HWND main = MakeMainWindow("geometry_attach_colour");
        ASSERT_TRUE(main);
        ASSERT_TRUE(NewPatternImage(9, 6, bits));
        SetSlotColour(kSlotBackground, RGB(0, 0, 0));
        SetColourMapSlot(kSlotPen);
        bool mapShown = false, slotsLocked = false, onBackground = false;
        orvtest::RunDialogScript(
            "IDD_ATTACH_SIZE", IDC_ATTACH_COLOUR,
            [main] { return INT_PTR(SendMessageA(main, WM_COMMAND, IDM_ATTACH_SIZE, 0)); },
            [&](HWND attach) {
                orvtest::RunDialogScript(
                    "LOCKDLG", IDC_MAP_UNDO,
                    [attach] {
                        orvtest::PressButton(attach, IDC_ATTACH_COLOUR);
                        return INT_PTR(0);
                    },
                    [&](HWND map) {
                        mapShown = true;
                        slotsLocked = !IsWindowEnabled(GetDlgItem(map, IDC_MAP_SLOT_PEN));
                        onBackground = IsDlgButtonChecked(map, IDC_MAP_SLOT_PEN +
                                                                   kSlotBackground) == BST_CHECKED;
                        // The centre of cell 37 of the 16-column grid.
                        const int cell = 37;
                        SendMessageA(
                            map, WM_LBUTTONUP, 0,
                            MAKELPARAM(9 + 20 * (cell % 16) + 8, 9 + 20 * (cell / 16) + 8));
                        orvtest::PressButton(map, IDOK);
                    });
                orvtest::TypeInto(attach, IDC_ATTACH_LEFT, "3");
                orvtest::PressButton(attach, IDOK);
            });
        EXPECT_TRUE(mapShown);
        EXPECT_TRUE(slotsLocked);
        EXPECT_TRUE(onBackground);
        EXPECT_EQ(ColourMapSlot(), kSlotBackground);
        ASSERT_EQ(gDocument.image.width, 12);
        const COLORREF picked = SlotColour(kSlotBackground);
        if (bits == 8)
            EXPECT_EQ(SlotIndex(kSlotBackground), 37);
        else
            EXPECT_NE(picked, RGB(0, 0, 0)); // the cell's colour, not the start's black
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 3; ++x) {
                const BYTE* p = iwtest::Pixel(x, y);
                if (bits == 8)
                    EXPECT_EQ(p[0], 37) << x << "," << y;
                else
                    EXPECT_EQ(RGB(p[2], p[1], p[0]), picked) << x << "," << y;
            }
        SetColourMapSlot(kSlotPen);
        CloseMainWindow(main);
    }
}

// The dialog's limits alone allow a canvas far past the image size cap; the
// check refuses it in 64 bits instead of overflowing.
TEST(Geometry, AttachSizeChecksIn64Bits) {
    using scan::AttachCheck;
    struct Row {
        int64_t left, top, width, height;
        AttachCheck want;
    } rows[] = {
        {0, 0, 100, 100, AttachCheck::kUnchanged},
        {10, 0, 100, 100, AttachCheck::kOk},
        {0, 0, 0, 100, AttachCheck::kBadWidth},
        {0, 0, 330000, 100, AttachCheck::kBadWidth},
        {0, 0, 100, 330000, AttachCheck::kBadHeight},
        {-100, 0, 100, 100, AttachCheck::kBadLeft},
        {0, -100, 100, 100, AttachCheck::kBadTop},
        {-20, 0, 10, 100, AttachCheck::kZero},
        {0, 0, 329999, 329999, AttachCheck::kTooLarge},
        {100000, 100000, 200000, 200000, AttachCheck::kTooLarge},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& r = rows[i];
        EXPECT_EQ(scan::CheckAttachSize(100, 100, r.left, r.top, r.width, r.height, 24), r.want)
            << "row " << i;
    }
}

TEST(Geometry, ResizeMatchesTheRatioModel) {
    struct Row {
        int width, height, newWidth, newHeight;
    } rows[] = {
        {9, 6, 4, 3}, {9, 6, 20, 13}, {3, 3, 7, 1}, {10, 10, 10, 5}, {7, 5, 3, 11},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        HWND main = MakeMainWindow("geometry_resize");
        ASSERT_TRUE(main);
        const Row& r = rows[i];
        ASSERT_TRUE(NewPatternImage(r.width, r.height, 24));
        const RgbImage before = PictureOf(gDocument.image);
        ASSERT_TRUE(ResizeTo(main, r.newWidth, r.newHeight)) << "row " << i;
        EXPECT_EQ(orvtest::FirstDifference(PictureOf(gDocument.image),
                                           ModelResize(before, r.newWidth, r.newHeight)),
                  "")
            << "row " << i;
        CloseMainWindow(main);
    }
}

// In the Auto Width and Auto Height modes the field being typed keeps its
// caret: typing 1, 5, 0 gives 150, and only the other field follows.
TEST(Geometry, ResizeDialogTypingKeepsTheTypedField) {
    struct Row {
        int mode, typed, derived;
    } rows[] = {
        {IDC_RSZ_AUTO_WIDTH, IDC_RSZ_HEIGHT, IDC_RSZ_WIDTH},
        {IDC_RSZ_AUTO_HEIGHT, IDC_RSZ_WIDTH, IDC_RSZ_HEIGHT},
    };
    for (const Row& r : rows) {
        HWND main = MakeMainWindow("geometry_resize_typing");
        ASSERT_TRUE(main);
        ASSERT_TRUE(NewPatternImage(200, 100, 24));
        std::string typed, derived;
        orvtest::RunDialogScript(
            "IDD_RSZ", IDC_RSZ_WIDTH,
            [main] { return INT_PTR(SendMessageA(main, WM_COMMAND, IDM_RESIZE, 0)); },
            [&](HWND d) {
                CheckRadioButton(d, IDC_RSZ_CUSTOM, IDC_RSZ_AUTO_HEIGHT, r.mode);
                orvtest::PressButton(d, r.mode);
                SetDlgItemTextA(d, IDC_RSZ_FACTOR, "1.00");
                HWND edit = GetDlgItem(d, r.typed);
                SetFocus(edit);
                SendMessageA(edit, EM_SETSEL, 0, -1);
                for (char c : {'1', '5', '0'})
                    SendMessageA(edit, WM_CHAR, WPARAM(c), 1);
                typed = orvtest::DialogText(d, r.typed);
                derived = orvtest::DialogText(d, r.derived);
                CheckRadioButton(d, IDC_RSZ_CUSTOM, IDC_RSZ_AUTO_HEIGHT, IDC_RSZ_CUSTOM);
                orvtest::PressButton(d, IDC_RSZ_CUSTOM);
                orvtest::PressButton(d, IDCANCEL);
            });
        EXPECT_EQ(typed, "150") << r.mode;
        // Width and height keep the picture's 2:1 proportion.
        EXPECT_EQ(derived, r.mode == IDC_RSZ_AUTO_WIDTH ? "300" : "75") << r.mode;
        CloseMainWindow(main);
    }
}

TEST(Geometry, ResizeDialogArithmetic) {
    int w = 200, h = 50;
    scan::RecomputeResize(scan::kResizeAutoWidth, 200, 100, 1.0, &w, &h);
    EXPECT_EQ(w, 100);
    scan::RecomputeResize(scan::kResizeAutoBoth, 200, 100, 2.0, &w, &h);
    EXPECT_EQ(w, 400);
    EXPECT_EQ(h, 200);
    w = 100;
    scan::RecomputeResize(scan::kResizeAutoHeight, 200, 100, 1.0, &w, &h);
    EXPECT_EQ(h, 50);
    scan::RecomputeResize(scan::kResizeCustom, 200, 100, 3.0, &w, &h);
    EXPECT_EQ(w, 200);
    EXPECT_EQ(h, 100);
}
