// The colour commands on the real main window: Negative, and the grey,
// colour adjustment and colorize dialogs driven through their controls,
// with their undo pages and their Cancel.
#include <windows.h>

#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "pickers/colours_core.h"
#include "pickers/pickers.h"
#include "pickers/colour_dialog.h"
#include "commands/filters.h"
#include "dialog_script.h"
#include "fileio/fileio.h"
#include "image_util.h"
#include "imagewin_test_util.h"
#include "msgbox_hook.h"
#include "orv/lockedblock.h"

namespace {

using iwtest::CloseMainWindow;
using iwtest::ImageRowBytes;
using iwtest::Pixel;

// Copies the whole pixel buffer by value, ImageRowBytes() times the height, so a copy taken before
// a command stays unchanged while the command edits the image in place. Comparing two copies
// compares every byte of every row, not just the visible colours.
std::vector<BYTE> Pixels() {
    return std::vector<BYTE>(gDocument.image.pixels,
                             gDocument.image.pixels + ImageRowBytes() * gDocument.image.height);
}

// Reads all 256 entries whatever the depth; the 24-bit tests use it too, to see that Cancel leaves
// the table alone. The lock is held until the vector has been built, so the returned copy does not
// depend on it.
std::vector<orv::RgbQuad> Table() {
    orv::LockedInfo lock(gDocument.image.info);
    return std::vector<orv::RgbQuad>(lock.data->colors, lock.data->colors + 256);
}

// Compares raw bytes, so the reserved byte of an entry counts as well as its three colours. n may
// not exceed the size of either vector.
bool SameTable(const std::vector<orv::RgbQuad>& a, const std::vector<orv::RgbQuad>& b, int n) {
    return std::memcmp(a.data(), b.data(), sizeof(orv::RgbQuad) * size_t(n)) == 0;
}

// std::mt19937 yields the same sequence for a given seed on every platform, so a test that fails
// does so again with the same picture.
void FillRandom(unsigned seed) {
    std::mt19937 rng(seed);
    for (int y = 0; y < gDocument.image.height; ++y)
        for (int x = 0; x < gDocument.image.width; ++x)
            for (int c = 0; c < (gDocument.image.logicalDepth > 8 ? 3 : 1); ++c)
                Pixel(x, y)[c] = BYTE(rng());
    RebuildDisplayPalette(0);
    // The random picture gets an undo page of its own. The tests read gUndo.current after this
    // call, so page + 1 in their checks means the page of the command under test and not this one.
    RecordPage();
}

// Moves a scroll bar of a dialog to a position as a released thumb does.
void MoveBar(HWND dialog, int id, int position) {
    // The position travels in the high word, next to the SB_THUMBPOSITION code, and the bar's
    // handle in lParam tells the dialog which bar moved. SendMessageA returns after the dialog has
    // handled the message, so a script can check the effect on its next line.
    SendMessageA(dialog, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, position),
                 LPARAM(GetDlgItem(dialog, id)));
}

} // namespace

// Negating a byte v gives 255 - v, and negating that gives v again, so two runs must restore every
// byte without rounding loss.
TEST(Negative, TwiceGivesBackTheImage) {
    HWND main = iwtest::MakeMainWindow("colours_negative");
    ASSERT_TRUE(main);
    ASSERT_TRUE(iwtest::NewImage(13, 7, 24));
    FillRandom(1);
    const std::vector<BYTE> before = Pixels();
    const int page = gUndo.current;
    SendMessageA(main, WM_COMMAND, IDM_NEGATIVE, 0);
    // Pixel counts y from the top while the buffer starts with the bottom row. Row 4 of 7 is
    // therefore stored row 7 - 1 - 4 = 2, and 3 * 3 + 1 is the green byte of the pixel at x = 3.
    EXPECT_EQ(Pixel(3, 4)[1], 255 - before[size_t(7 - 1 - 4) * ImageRowBytes() + 3 * 3 + 1]);
    EXPECT_EQ(gUndo.current, page + 1);
    SendMessageA(main, WM_COMMAND, IDM_NEGATIVE, 0);
    EXPECT_EQ(Pixels(), before);
    // The second Negative records a page of its own too; it does not step back to the first one,
    // although the picture is the same again.
    EXPECT_EQ(gUndo.current, page + 2);
    CloseMainWindow(main);
}

// With a palette the pixels are indexes, so the negative goes into the colours they point at.
// Changing both would pick different entries and spoil the result.
TEST(Negative, AnEightBitImageChangesOnlyItsTable) {
    HWND main = iwtest::MakeMainWindow("colours_negative8");
    ASSERT_TRUE(main);
    ASSERT_TRUE(iwtest::NewImage(9, 5, 8));
    iwtest::FillPattern();
    const std::vector<BYTE> pixels = Pixels();
    const std::vector<orv::RgbQuad> table = Table();
    SendMessageA(main, WM_COMMAND, IDM_NEGATIVE, 0);
    EXPECT_EQ(Pixels(), pixels);
    EXPECT_EQ(Table()[5].rgbRed, 255 - table[5].rgbRed);
    SendMessageA(main, WM_COMMAND, IDM_NEGATIVE, 0);
    EXPECT_TRUE(SameTable(Table(), table, 256));
    CloseMainWindow(main);
}

// The first run presses Dark2 and then Bright2, the second opens with Bright2 alone. Equal pixels
// show that a level is worked out from the picture as it was on opening, not from the result of
// the level before it.
TEST(GreyDialog, LevelsNeverCompoundAndCancelRestoresExactly) {
    HWND main = iwtest::MakeMainWindow("colours_grey");
    ASSERT_TRUE(main);
    ASSERT_TRUE(iwtest::NewImage(21, 11, 24));
    FillRandom(2);
    const std::vector<BYTE> before = Pixels();
    const std::vector<orv::RgbQuad> table = Table();
    const int page = gUndo.current;
    std::vector<BYTE> dark2ThenBright2, bright2;
    INT_PTR result = orvtest::RunDialogScript(
        "GrayScaleBox", IDC_GREY_DEFAULT, [main] { return OpenGrayScaleDialog(main); },
        [&](HWND d) {
            orvtest::PressButton(d, IDC_GREY_DARK2);
            orvtest::PressButton(d, IDC_GREY_BRIGHT2);
            // The open dialog shows its effect in the document's own pixels, so they are read
            // here, before Cancel puts the old ones back.
            dark2ThenBright2 = Pixels();
            orvtest::PressButton(d, IDCANCEL);
        });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Pixels(), before);
    EXPECT_TRUE(SameTable(Table(), table, 256));
    EXPECT_EQ(gUndo.current, page);
    // Bright2 alone (remembered from the last use), then OK.
    result = orvtest::RunDialogScript(
        "GrayScaleBox", IDC_GREY_DEFAULT, [main] { return OpenGrayScaleDialog(main); },
        [&](HWND d) {
            // Cancel undid the picture but not the choice of level. The dialog opens with Bright2
            // checked and already applied, which is why the pixels can be read without pressing a
            // button.
            EXPECT_EQ(IsDlgButtonChecked(d, IDC_GREY_BRIGHT2), BST_CHECKED);
            bright2 = Pixels();
            orvtest::PressButton(d, IDOK);
        });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(dark2ThenBright2, bright2);
    EXPECT_EQ(gUndo.current, page + 1);
    const BYTE* p = Pixel(4, 6);
    const size_t at = size_t(11 - 1 - 6) * ImageRowBytes() + 4 * 3;
    // Pixels are stored blue, green, red while GreyValue takes red first, hence the offsets 2, 1,
    // 0. The last argument is the level: 2 goes with Bright2, as 8 goes with the default level in
    // the palette test below.
    EXPECT_EQ(p[0], scan::GreyValue(before[at + 2], before[at + 1], before[at], 2));
    EXPECT_EQ(p[0], p[1]);
    EXPECT_EQ(p[0], p[2]);
    // Back to the default level for the other tests of the program.
    orvtest::RunDialogScript(
        "GrayScaleBox", IDC_GREY_DEFAULT, [main] { return OpenGrayScaleDialog(main); },
        [&](HWND d) {
            // The level is remembered even when the dialog is cancelled, so this pair resets it
            // and leaves the picture alone. The palette test below expects the default level and
            // would fail without it.
            orvtest::PressButton(d, IDC_GREY_DEFAULT);
            orvtest::PressButton(d, IDCANCEL);
        });
    CloseMainWindow(main);
}

TEST(GreyDialog, APaletteImageChangesItsTable) {
    HWND main = iwtest::MakeMainWindow("colours_grey8");
    ASSERT_TRUE(main);
    ASSERT_TRUE(iwtest::NewImage(9, 5, 8));
    iwtest::FillPattern();
    const std::vector<BYTE> pixels = Pixels();
    const std::vector<orv::RgbQuad> table = Table();
    orvtest::RunDialogScript(
        "GrayScaleBox", IDC_GREY_DEFAULT, [main] { return OpenGrayScaleDialog(main); },
        [&](HWND d) { orvtest::PressButton(d, IDOK); });
    // As with Negative, the indexes stay and the table takes the change.
    EXPECT_EQ(Pixels(), pixels);
    const orv::RgbQuad& q = table[7];
    EXPECT_EQ(Table()[7].rgbGreen, scan::GreyValue(q.rgbRed, q.rgbGreen, q.rgbBlue, 8));
    CloseMainWindow(main);
}

// Bar positions are offsets shifted by 255, so 255 + 50 means +50 and 255 means no change. The
// second Apply must give the opening picture with +50 and +30 together, and OK must not bring in a
// bar that was moved after the last Apply.
TEST(AdjustDialog, TwoAppliesBothFromTheOpeningAndOkWithoutApplyKeepsThePixels) {
    HWND main = iwtest::MakeMainWindow("colours_adjust");
    ASSERT_TRUE(main);
    ASSERT_TRUE(iwtest::NewImage(17, 9, 24));
    FillRandom(3);
    const std::vector<BYTE> before = Pixels();
    const int page = gUndo.current;
    std::vector<BYTE> applied;
    orvtest::RunDialogScript(
        "IMG_DI", IDC_ADJUST_PREVIEW,
        [main] { return OnColorAdjustCommand(main, IDM_COLOR_ADJUST, 0, 0), INT_PTR(1); },
        [&](HWND d) {
            // Apply stays disabled until a bar has moved.
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, IDC_ADJUST_APPLY)));
            MoveBar(d, IDC_ADJUST_BAR0 + 1, 255 + 50);
            EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, IDC_ADJUST_APPLY)));
            orvtest::PressButton(d, IDC_ADJUST_APPLY);
            MoveBar(d, IDC_ADJUST_BAR0 + 2, 255 + 30);
            orvtest::PressButton(d, IDC_ADJUST_APPLY);
            applied = Pixels();
            MoveBar(d, IDC_ADJUST_BAR0, 255 + 100); // moved after the last Apply
            orvtest::PressButton(d, IDOK);
        });
    // Starts as a copy of the opening picture, so any bytes of a row that AdjustPixels does not
    // write still match in the full comparison.
    std::vector<BYTE> want = before;
    scan::AdjustPixels(before.data(), scan::Rows{want.data(), 17, 9, size_t(ImageRowBytes())},
                       scan::AdjustOffsets{{0, 50, 30, 0}});
    EXPECT_EQ(applied, want);
    EXPECT_EQ(Pixels(), want);
    // Two Applies and an OK leave one undo page, not one for each Apply.
    EXPECT_EQ(gUndo.current, page + 1);
    CloseMainWindow(main);
}

TEST(AdjustDialog, CancelRestoresExactly) {
    HWND main = iwtest::MakeMainWindow("colours_adjust_cancel");
    ASSERT_TRUE(main);
    ASSERT_TRUE(iwtest::NewImage(17, 9, 24));
    FillRandom(4);
    const std::vector<BYTE> before = Pixels();
    const std::vector<orv::RgbQuad> table = Table();
    orvtest::RunDialogScript(
        "IMG_DI", IDC_ADJUST_PREVIEW,
        [main] { return OnColorAdjustCommand(main, IDM_COLOR_ADJUST, 0, 0), INT_PTR(1); },
        [&](HWND d) {
            // Position 10 is an offset of 10 - 255 = -245, a change large enough that an
            // incomplete restore would show.
            MoveBar(d, IDC_ADJUST_BAR0 + 3, 10);
            orvtest::PressButton(d, IDC_ADJUST_APPLY);
            orvtest::PressButton(d, IDC_ADJUST_ZOOM);
            orvtest::PressButton(d, IDCANCEL);
        });
    EXPECT_EQ(Pixels(), before);
    EXPECT_TRUE(SameTable(Table(), table, 256));
    CloseMainWindow(main);
}

// Unlike the adjustment dialog, OK here applies bars that were moved without Apply. Position 510
// is shown as 510 - 255 = 255 and must turn every random byte white; position 0 stands for -255
// and must turn it black.
TEST(ColorizeDialog, OkWithoutApplyAppliesAndExtremesGiveWhiteAndBlack) {
    HWND main = iwtest::MakeMainWindow("colours_colorize");
    ASSERT_TRUE(main);
    ASSERT_TRUE(iwtest::NewImage(15, 8, 24));
    FillRandom(5);
    const int page = gUndo.current;
    orvtest::RunDialogScript(
        "IDD_COLORIZE", IDC_COLORIZE_PREVIEW,
        [main] { return OnColorizeCommand(main, IDM_COLORIZE, 0, 0), INT_PTR(1); },
        [&](HWND d) {
            for (int bar : {IDC_COLORIZE_RED, IDC_COLORIZE_GREEN, IDC_COLORIZE_BLUE})
                MoveBar(d, bar, 510);
            EXPECT_EQ(orvtest::DialogText(d, IDC_COLORIZE_RED_VALUE), "255");
            orvtest::PressButton(d, IDOK);
        });
    // Goes through Pixel and not Pixels(), so just the colour bytes are checked. ASSERT_EQ stops
    // at the first wrong one instead of reporting up to 15 * 8 * 3 = 360 of them.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 15; ++x)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(Pixel(x, y)[c], 255) << x << "," << y;
    EXPECT_EQ(gUndo.current, page + 1);
    orvtest::RunDialogScript(
        "IDD_COLORIZE", IDC_COLORIZE_PREVIEW,
        [main] { return OnColorizeCommand(main, IDM_COLORIZE, 0, 0), INT_PTR(1); },
        [&](HWND d) {
            for (int bar : {IDC_COLORIZE_RED, IDC_COLORIZE_GREEN, IDC_COLORIZE_BLUE})
                MoveBar(d, bar, 0);
            // This run presses Apply before OK, so it also covers OK after the bars have already
            // been applied.
            orvtest::PressButton(d, IDC_COLORIZE_APPLY);
            orvtest::PressButton(d, IDOK);
        });
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 15; ++x)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(Pixel(x, y)[c], 0) << x << "," << y;
    CloseMainWindow(main);
}

TEST(ColorizeDialog, CancelRestoresExactly) {
    HWND main = iwtest::MakeMainWindow("colours_colorize_cancel");
    ASSERT_TRUE(main);
    ASSERT_TRUE(iwtest::NewImage(15, 8, 24));
    FillRandom(6);
    const std::vector<BYTE> before = Pixels();
    const int page = gUndo.current;
    orvtest::RunDialogScript(
        "IDD_COLORIZE", IDC_COLORIZE_PREVIEW,
        [main] { return OnColorizeCommand(main, IDM_COLORIZE, 0, 0), INT_PTR(1); },
        [&](HWND d) {
            // Position 400 means 400 - 255 = +145 on green, applied to the image before Cancel has
            // to take it back.
            MoveBar(d, IDC_COLORIZE_GREEN, 400);
            orvtest::PressButton(d, IDC_COLORIZE_APPLY);
            orvtest::PressButton(d, IDCANCEL);
        });
    EXPECT_EQ(Pixels(), before);
    EXPECT_EQ(gUndo.current, page);
    CloseMainWindow(main);
}

// Each colour command changes the whole picture, a floating selection
// included: after Select All and the command, the image shows the processed
// picture, the page recorded holds that same picture, and Remove afterwards
// takes nothing of it away.
TEST(ColourCommands, AFloatingSelectionIsProcessedWithTheImage) {
    // One command under test: the name labels its failures, and run drives it to completion on the
    // given main window.
    struct Row {
        const char* name;
        std::function<void(HWND)> run;
    };
    const Row rows[] = {
        {"negative", [](HWND main) { SendMessageA(main, WM_COMMAND, IDM_NEGATIVE, 0); }},
        {"grey scale",
         [](HWND main) {
             orvtest::RunDialogScript(
                 "GrayScaleBox", IDC_GREY_DEFAULT, [main] { return OpenGrayScaleDialog(main); },
                 [](HWND d) { orvtest::PressButton(d, IDOK); });
         }},
        {"colour adjust",
         [](HWND main) {
             orvtest::RunDialogScript(
                 "IMG_DI", IDC_ADJUST_PREVIEW,
                 [main] { return OnColorAdjustCommand(main, IDM_COLOR_ADJUST, 0, 0), INT_PTR(1); },
                 [](HWND d) {
                     MoveBar(d, IDC_ADJUST_BAR0 + 1, 255 + 50);
                     // Needed here because OK alone does not apply moved bars in this dialog;
                     // without it the picture would stay the same and the row would fail. The
                     // colorize row below can do with OK.
                     orvtest::PressButton(d, IDC_ADJUST_APPLY);
                     orvtest::PressButton(d, IDOK);
                 });
         }},
        {"colorize",
         [](HWND main) {
             orvtest::RunDialogScript(
                 "IDD_COLORIZE", IDC_COLORIZE_PREVIEW,
                 [main] { return OnColorizeCommand(main, IDM_COLORIZE, 0, 0), INT_PTR(1); },
                 [](HWND d) {
                     MoveBar(d, IDC_COLORIZE_RED, 510);
                     orvtest::PressButton(d, IDOK);
                 });
         }},
    };
    for (const Row& r : rows) {
        HWND main = iwtest::MakeMainWindow("colours_floating");
        ASSERT_TRUE(main);
        ASSERT_TRUE(iwtest::NewImage(13, 7, 24));
        // The same seed gives every row the same starting picture.
        FillRandom(7);
        const std::vector<BYTE> before = Pixels();
        SendMessageA(main, WM_COMMAND, IDM_SELECT_ALL, 0);
        // Without a floating selection the rest of the row would pass and prove nothing about one.
        ASSERT_TRUE(FloatingSelection()) << r.name;
        r.run(main);
        const std::vector<BYTE> after = Pixels();
        // Guards the checks after it, which a command that did nothing could also satisfy.
        EXPECT_NE(after, before) << r.name;
        EXPECT_EQ(std::memcmp(gUndo.pages[gUndo.current].pixels, after.data(), after.size()), 0)
            << r.name;
        // If the selection still floated over the picture, Remove would take its pixels away and
        // the comparison below would fail.
        SendMessageA(main, WM_COMMAND, IDM_SELECTION_REMOVE, 0);
        EXPECT_EQ(Pixels(), after) << r.name;
        CloseMainWindow(main);
    }
}

// A JPEG save of a palette image asks through the grey dialog; Cancel
// there abandons the save.
TEST(GreyDialog, TheJpegSaveOfAPaletteImageAsksFirst) {
    HWND main = iwtest::MakeMainWindow("colours_jpeg");
    ASSERT_TRUE(main);
    ASSERT_TRUE(iwtest::NewImage(9, 5, 8));
    // The settings are global to the test program, so the format is kept here and put back at the
    // end.
    const int format = gSettings.formatCode;
    gSettings.formatCode = 3;
    const std::string out = orvtest::TempPath("asks.jpg");
    // Starts as true so that the false expected below can only come from SaveDocumentTo.
    bool saved = true;
    const INT_PTR shown = orvtest::RunDialogScript(
        "GrayScaleBox", IDC_GREY_DEFAULT,
        [&] { return saved = SaveDocumentTo(out.c_str()), INT_PTR(1); },
        [](HWND d) { orvtest::PressButton(d, IDCANCEL); });
    // The 1 is the value the opening lambda returns after the save has come back, not the dialog's
    // answer; that answer shows in saved.
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(saved);
    // The cancelled save must not leave even an empty file behind.
    EXPECT_EQ(GetFileAttributesA(out.c_str()), INVALID_FILE_ATTRIBUTES);
    gSettings.formatCode = format;
    CloseMainWindow(main);
}

// Without memory for the copy of the pixels no dialog opens: a message
// says so and the image stays as it was.
TEST(ColourDialogs, RefuseToOpenWithoutMemoryForTheirCopy) {
    HWND main = iwtest::MakeMainWindow("colours_nomemory");
    ASSERT_TRUE(main);
    ASSERT_TRUE(iwtest::NewImage(15, 8, 24));
    FillRandom(7);
    const std::vector<BYTE> before = Pixels();
    const int page = gUndo.current;
    BYTE* (*real)(uint64_t) = gTestSeamPixelCopyAlloc;
    // A lambda without captures converts to the plain function pointer of the seam. From here
    // every copy requested through it fails as if memory had run out.
    gTestSeamPixelCopyAlloc = [](uint64_t) -> BYTE* { return nullptr; };
    const WORD commands[] = {IDM_GRAY_SCALE, IDM_COLOR_ADJUST, IDM_COLORIZE, IDM_FILTER_DIALOG};
    for (WORD id : commands) {
        // The answer has to be set up first, because SendMessageA returns only when the command,
        // its message box included, is over.
        orvtest::ExpectMessageBox(IDOK);
        SendMessageA(main, WM_COMMAND, id, 0);
        // Taking the boxes also empties the list, so the count is 1 for each command and does not
        // add up over the loop.
        EXPECT_EQ(orvtest::TakeMessageBoxes().size(), 1u) << id;
    }
    // The seam is a global that outlives this test. The EXPECT checks in the loop do not return
    // early, so this line is reached even when one of them fails.
    gTestSeamPixelCopyAlloc = real;
    EXPECT_EQ(Pixels(), before);
    EXPECT_EQ(gUndo.current, page);
    CloseMainWindow(main);
}
