// The Options dialog on the real main window, driven as a user would: the
// undo page limit and its range, the two selection options and Cancel, and
// how the colour statics read on 8- and 24-bit images.
#include <windows.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dialog_script.h"
#include "document/colours.h"
#include "document/settings.h"
#include "document/undo.h"
#include "imagewin_test_util.h"
#include "msgbox_hook.h"
#include "orv/bytes.h"
#include "shell/bars.h"
#include "pickers/animation.h"
#include "shell/options_ids.h"

namespace {

using iwtest::MakeMainWindow;

// The command is sent and not posted, so the opener returns only when the dialog has closed.
// Scripts may therefore capture the test's local variables by reference.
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
    // The arguments are the background option and then the transparent one. Both start at 0
    // because a click toggles a check box.
    SetSelectionOptions(0, 0);
    EXPECT_EQ(gUndo.limit, 10);
    bool mapEnabledAfterClick = false;
    RunOptions(main, [&](HWND dialog) {
        EXPECT_EQ(orvtest::DialogText(dialog, IDC_OPT_UNDO_PAGES), "10");
        // The map button follows the check box at once: it is disabled while the option is off and
        // enabled right after the click, before OK.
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
    // One value above the range, one below it, one that is not a number and an empty edit; all
    // four must be refused in the same way.
    const char* kBad[] = {"51", "0", "abc", ""};
    for (const char* bad : kBad) {
        SCOPED_TRACE(bad);
        HWND main = MakeMainWindow("options_bad");
        ASSERT_TRUE(main);
        // The message box appears while OK is being handled inside the script, so its answer is
        // set up before the dialog opens.
        orvtest::ExpectMessageBox(IDOK);
        bool stillOpen = false;
        RunOptions(main, [&](HWND dialog) {
            orvtest::TypeInto(dialog, IDC_OPT_UNDO_PAGES, bad);
            orvtest::PressButton(dialog, IDOK);
            // The state is saved in a flag because the Cancel on the next line closes the dialog
            // before the test can check it.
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
    // The two options start with different values, so swapping them or keeping either click would
    // be noticed after Cancel.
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
        // Both the index and the colour are set for each slot, so the depth of the image alone
        // decides which of them the dialog shows.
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

namespace {

// The byte of pixel (x, y) of a stored page of an 8-bit image.
BYTE PagePixel(int page, int x, int y) {
    const auto* h = static_cast<const BITMAPINFOHEADER*>(GlobalLock(gUndo.pages[page].info));
    // The height and row size are taken while the header is locked, as the pointer must not be
    // used after GlobalUnlock.
    const int height = h->biHeight;
    const uint32_t row = RowBytes(h->biWidth, 8);
    GlobalUnlock(gUndo.pages[page].info);
    // Rows are stored bottom-up, so y counted from the top has to be turned round: in a page 2
    // rows high, y 0 is found in stored row 1.
    return gUndo.pages[page].pixels[size_t(height - 1 - y) * row + size_t(x)];
}

// The pixel is written before the page is recorded, so the new page holds the new value and the
// page before it the old one.
void Change(BYTE value) {
    iwtest::Pixel(0, 0)[0] = value;
    RecordPage();
}

// The colour map, opened from the Options dialog's button, takes the cell
// clicked and closes with OK.
void PickCell(HWND options, int button, int cell) {
    // This runs a second script from inside the options script: pressing the button opens the map,
    // and the press returns only after the inner script has closed it.
    orvtest::RunDialogScript(
        "LOCKDLG", IDC_MAP_UNDO,
        [options, button] {
            orvtest::PressButton(options, button);
            return INT_PTR(0);
        },
        [cell](HWND map) {
            // Cells lie 20 pixels apart, 16 to a row, starting at 9; the added 8 lands inside the
            // cell. Cell 6 gives (137, 17) and cell 9 gives (197, 17).
            const int x = 9 + 20 * (cell % 16) + 8, y = 9 + 20 * (cell / 16) + 8;
            SendMessageA(map, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
            orvtest::PressButton(map, IDOK);
        });
}

void Mouse(UINT message, int x, int y) {
    // The button is already up when WM_LBUTTONUP arrives, so only the other messages carry
    // MK_LBUTTON.
    SendMessageA(gUi.imageWindow, message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON,
                 MAKELPARAM(x, y));
}

} // namespace

// The two options and the two indices chosen in the dialog are written at
// exit: the file differs from the one read at start in those bytes and in
// what every exit writes (window, title), nowhere else.
TEST(Options, TheOptionsReachTheSettingsFileAtExit) {
    const std::vector<uint8_t> start = orvtest::ReadFileBytes(ORV_DEFAULT_SETTINGS);
    ASSERT_EQ(start.size(), 2164u);
    std::string path;
    // The callback puts the known file into the program directory and then reads it, in that
    // order, so the settings in memory match the bytes in start.
    HWND main = edtest::MakeMainWindow("options_exit", 620, 530, [&] {
        path = std::string(gUi.programDirectory) + "\\tessiv.cfg";
        orvtest::WriteFileBytes(path, start);
        ReadSettings();
    });
    ASSERT_TRUE(main);
    // Both options are on in this file, so the single click on the background box below turns it
    // off and leaves the transparent one on.
    ASSERT_EQ(gSettings.backgroundOption, 1);
    ASSERT_EQ(gSettings.transparentOption, 1);
    ASSERT_TRUE(iwtest::NewImage(4, 4, 8));
    RunOptions(main, [](HWND dialog) {
        PickCell(dialog, IDC_OPT_BACKGROUND_MAP, 6);
        PickCell(dialog, IDC_OPT_TRANSPARENT_MAP, 9);
        Click(dialog, IDC_OPT_BACKGROUND);
        orvtest::PressButton(dialog, IDOK);
    });
    EXPECT_EQ(gSettings.backgroundOption, 0);
    EXPECT_EQ(gSettings.backgroundIndex & 0xFF, 6);
    EXPECT_EQ(gSettings.transparentIndex & 0xFF, 9);
    // The rectangle, title and index are saved now, because the exit destroys the window and the
    // comparison comes after it.
    RECT r;
    GetWindowRect(main, &r);
    const std::string title = gDocument.titleName;
    const int gifIndex = gDocument.gifTransparentIndex;
    // Picks no save question at exit, which would otherwise wait for an answer.
    gDocument.modified = 0;
    SendMessageA(main, WM_COMMAND, IDM_EXIT, 0);
    EXPECT_FALSE(IsWindow(main));

    // Starts from the original bytes and changes only what may differ. The first four values are
    // the background option 0, the transparent option 1, the transparent index 9 and the
    // background index 6.
    std::vector<uint8_t> expected = start;
    orv::StoreLE32(&expected[0], 0);
    orv::StoreLE32(&expected[4], 1);
    orv::StoreLE32(&expected[8], 9);
    orv::StoreLE32(&expected[12], 6);
    orv::StoreLE32(&expected[56], uint32_t(gifIndex));
    orv::StoreLE32(&expected[84], 0);
    // The title field has 512 bytes and ends at 860, where the rectangle begins. It is cleared
    // first, so nothing of a longer old title remains behind the new one.
    std::memset(&expected[348], 0, 512);
    std::memcpy(&expected[348], title.data(), title.size());
    orv::StoreLE32(&expected[860], uint32_t(r.left));
    orv::StoreLE32(&expected[864], uint32_t(r.top));
    orv::StoreLE32(&expected[868], uint32_t(r.right));
    orv::StoreLE32(&expected[872], uint32_t(r.bottom));
    const std::vector<uint8_t> written = orvtest::ReadFileBytes(path);
    ASSERT_EQ(written.size(), 2164u);
    // The ASSERT stops at the first byte that differs, so the message names the offset where a
    // difference begins.
    for (size_t i = 0; i < written.size(); ++i)
        ASSERT_EQ(written[i], expected[i]) << "byte " << i;
    // The window has already gone, but the colour slots and animation settings still need to be
    // reset.
    CloseMainWindow(main);
}

// A lower limit keeps the pages already stored; the next page finds the
// store full and collapses it to the newest page and itself.
TEST(Options, ANewLimitTakesEffectAtTheNextPage) {
    HWND main = MakeMainWindow("options_pages");
    ASSERT_TRUE(main);
    ASSERT_TRUE(iwtest::NewImage(4, 2, 8));
    // The five changes write 11 to 15 on pages 1 to 5, while page 0 keeps the picture from before
    // them.
    for (BYTE change = 1; change <= 5; ++change)
        Change(BYTE(10 + change));
    ASSERT_EQ(gUndo.newest, 5);
    RunOptions(main, [](HWND dialog) {
        orvtest::TypeInto(dialog, IDC_OPT_UNDO_PAGES, "3");
        orvtest::PressButton(dialog, IDOK);
    });
    EXPECT_EQ(gUndo.limit, 3);
    EXPECT_EQ(gUndo.newest, 5);
    for (int page = 1; page <= 5; ++page) {
        ASSERT_TRUE(gUndo.pages[page].info && gUndo.pages[page].pixels) << page;
        EXPECT_EQ(PagePixel(page, 0, 0), 10 + page) << page;
    }
    // Back to page 0 and forward again over the kept pages.
    for (int step = 0; step < 5; ++step)
        SendMessageA(main, WM_COMMAND, IDM_UNDO_BACK, 0);
    EXPECT_EQ(gUndo.current, 0);
    for (int step = 0; step < 5; ++step)
        SendMessageA(main, WM_COMMAND, IDM_UNDO_FORWARD, 0);
    EXPECT_EQ(gUndo.current, 5);
    EXPECT_EQ(iwtest::Pixel(0, 0)[0], 15);

    // With newest at 5 and the limit at 3, change 20 keeps only 15 as page 0 and becomes page 1.
    // Changes 21 and 22 fill pages 2 and 3; the store is then full, so 23 collapses it to 22 and
    // 23.
    const struct {
        BYTE value;
        int newest;
        BYTE pages[4];
    } steps[] = {
        {20, 1, {15, 20}}, {21, 2, {15, 20, 21}}, {22, 3, {15, 20, 21, 22}}, {23, 1, {22, 23}}};
    for (const auto& s : steps) {
        SCOPED_TRACE(int(s.value));
        Change(s.value);
        EXPECT_EQ(gUndo.newest, s.newest);
        EXPECT_EQ(gUndo.current, s.newest);
        for (int page = 0; page <= s.newest; ++page)
            EXPECT_EQ(PagePixel(page, 0, 0), s.pages[page]) << page;
        // Pages above the newest must have been released, so that a collapse leaves no old picture
        // data behind.
        for (int page = s.newest + 1; page < kMaxUndoPages; ++page)
            EXPECT_FALSE(gUndo.pages[page].info || gUndo.pages[page].pixels) << page;
    }
    CloseMainWindow(main);
}

// The options as the dialog sets them decide what a band lifted with the
// select tool leaves behind and what its drop lets through: a selection of
// the 3 x 2 pixels at the top-left is dragged 4 pixels right and put down.
TEST(Options, BackgroundAndTransparentDecideLiftAndPlace) {
    struct Row {
        int depth;
        bool background, transparent;
    } rows[] = {{8, false, false},  {8, true, false},  {8, false, true},  {8, true, true},
                {24, false, false}, {24, true, false}, {24, false, true}, {24, true, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.depth) + (row.background ? " background" : "") +
                     (row.transparent ? " transparent" : ""));
        HWND main = MakeMainWindow("options_lift");
        ASSERT_TRUE(main);
        ASSERT_TRUE(iwtest::NewPatternImage(8, 4, row.depth));
        const int bytes = iwtest::BytesPerPixel();
        // The background and the colour of pixel (1, 1), which the
        // transparent option then keeps out of the drop.
        const BYTE background[3] = {row.depth == 24 ? BYTE(50) : BYTE(3), 100, 200};
        BYTE clear[3];
        std::memcpy(clear, iwtest::Pixel(1, 1), size_t(bytes));
        SetSlotIndex(kSlotBackground, 3);
        SetSlotColour(kSlotBackground, RGB(200, 100, 50));
        SetSlotIndex(kSlotTransparent, clear[0]);
        // The pixel's bytes are blue, green, red, so they are passed in reverse to RGB.
        SetSlotColour(kSlotTransparent, RGB(clear[2], clear[1], clear[0]));
        RunOptions(main, [&](HWND dialog) {
            // The clicks toggle, so this relies on both options being off in a new window; the two
            // checks after the dialog confirm the outcome.
            if (row.background) Click(dialog, IDC_OPT_BACKGROUND);
            if (row.transparent) Click(dialog, IDC_OPT_TRANSPARENT);
            orvtest::PressButton(dialog, IDOK);
        });
        ASSERT_EQ(gSettings.backgroundOption, row.background ? 1 : 0);
        ASSERT_EQ(gSettings.transparentOption, row.transparent ? 1 : 0);

        std::vector<std::vector<BYTE>> pattern(8 * 4), expected;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x)
                pattern[size_t(y * 8 + x)].assign(iwtest::Pixel(x, y), iwtest::Pixel(x, y) + bytes);
        // The expected picture is built in the order of the real steps: the lift fills the source
        // with the background, or leaves it unchanged, and then the drop writes 4 columns further
        // right.
        expected = pattern;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                if (row.background)
                    expected[size_t(y * 8 + x)].assign(background, background + bytes);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) {
                const std::vector<BYTE>& s = pattern[size_t(y * 8 + x)];
                // A pixel equal to the transparent colour is left out of the drop, so the target
                // keeps what it had. Pixel (1, 1) is one of these, which leaves (5, 1) unchanged.
                const bool see =
                    row.transparent && std::memcmp(s.data(), clear, size_t(bytes)) == 0;
                if (!see) expected[size_t(y * 8 + x + 4)] = s;
            }

        SendMessageA(gBars.styleBar, WM_COMMAND, kToolSelect, 0);
        // The image does not start at the window's corner, so its origin is added to the mouse
        // positions.
        const int dx = gView.g.destX, dy = gView.g.destY;
        Mouse(WM_LBUTTONDOWN, dx, dy);
        Mouse(WM_MOUSEMOVE, dx + 2, dy + 1);
        Mouse(WM_MOUSEMOVE, dx + 3, dy + 2);
        // The end point is not included: dragging from (0, 0) to (3, 2) selects columns 0 to 2 and
        // rows 0 and 1.
        Mouse(WM_LBUTTONUP, dx + 3, dy + 2);
        ASSERT_TRUE(FloatingSelection());
        ASSERT_EQ(gSelection.image.width, 3);
        ASSERT_EQ(gSelection.image.height, 2);
        // The band is gripped at (1, 1) and let go at (5, 1), so it moves by the difference, 4
        // right and 0 down, wherever inside it the grip was.
        Mouse(WM_LBUTTONDOWN, dx + 1, dy + 1);
        Mouse(WM_MOUSEMOVE, dx + 3, dy + 1);
        Mouse(WM_LBUTTONUP, dx + 5, dy + 1);
        EXPECT_EQ(gSelection.placedX, 4);
        EXPECT_EQ(gSelection.placedY, 0);
        // The command puts the floating band down into the image; until then the image pixels
        // cannot be compared with the expected result.
        SendMessageA(main, WM_COMMAND, IDM_SELECTION_COPY, 0);
        ASSERT_FALSE(FloatingSelection());
        // The whole image is compared, so pixels outside the source and the target must also be
        // untouched.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x)
                EXPECT_EQ(std::memcmp(iwtest::Pixel(x, y), expected[size_t(y * 8 + x)].data(),
                                      size_t(bytes)),
                          0)
                    << x << "," << y;
        CloseMainWindow(main);
    }
}
