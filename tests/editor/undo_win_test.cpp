// Undo pages and the floating selection on the real main window: the page
// limit, stepping by command and by Ctrl+Z, the menu rules, lifting and
// placing with the background and transparent options, the select tool's
// band and drag driven by mouse messages.
#include <windows.h>

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "commands/clipboard.h"
#include "document/colours.h"
#include "fileio/fileio.h"
#include "image_util.h"
#include "imagewin_test_util.h"
#include "ui/ids.h"
#include "view/view_commands.h"
#include "msgbox_hook.h"
#include "orv/pixbuf.h"

namespace {

using iwtest::CloseMainWindow;
using iwtest::MakeMainWindow;
using iwtest::NewImage;
using iwtest::Pixel;

// The byte of pixel (x, y) of a stored page.
BYTE PagePixel(int page, int x, int y) {
    const auto* h = static_cast<const BITMAPINFOHEADER*>(GlobalLock(gUndo.pages[page].info));
    const int height = h->biHeight;
    const uint32_t row = RowBytes(h->biWidth, h->biBitCount > 8 ? 24 : 8);
    GlobalUnlock(gUndo.pages[page].info);
    return gUndo.pages[page].pixels[size_t(height - 1 - y) * row + size_t(x)];
}

void Change(BYTE value) {
    Pixel(0, 0)[0] = value;
    RecordPage();
}

bool Grayed(HWND main, UINT id) {
    SendMessageA(main, WM_INITMENU, reinterpret_cast<WPARAM>(GetMenu(main)), 0);
    return (GetMenuState(GetMenu(main), id, MF_BYCOMMAND) & MF_GRAYED) != 0;
}

WNDPROC gRealMainProc;
std::vector<WORD> gCommands;

LRESULT CALLBACK CommandRecordingProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_COMMAND) gCommands.push_back(LOWORD(wp));
    return CallWindowProcA(gRealMainProc, w, m, wp, lp);
}

} // namespace

TEST(UndoPages, TheLimitCollapsesTheStoreToTheNewestPages) {
    HWND main = MakeMainWindow("undo_limit");
    ASSERT_TRUE(main);
    gUndo.limit = 3;
    ASSERT_TRUE(NewImage(4, 2, 8));
    EXPECT_EQ(gDocument.modified, 0);
    EXPECT_EQ(gUndo.newest, 0);
    for (BYTE change = 1; change <= 5; ++change)
        Change(BYTE(10 + change));
    EXPECT_EQ(gDocument.modified, 1);
    EXPECT_EQ(gUndo.newest, 2);
    EXPECT_EQ(gUndo.current, 2);
    EXPECT_EQ(PagePixel(0, 0, 0), 13);
    EXPECT_EQ(PagePixel(1, 0, 0), 14);
    EXPECT_EQ(PagePixel(2, 0, 0), 15);
    for (int i = 3; i < kMaxUndoPages; ++i)
        EXPECT_FALSE(gUndo.pages[i].info || gUndo.pages[i].pixels) << "slot " << i;

    // Stepping back, then a change into a full store: the newest page (not
    // the page shown) becomes page 0.
    gUndo.limit = 2;
    SendMessageA(main, WM_COMMAND, IDM_UNDO_BACK, 0);
    EXPECT_EQ(gUndo.current, 1);
    EXPECT_EQ(Pixel(0, 0)[0], 14);
    Change(40);
    EXPECT_EQ(gUndo.newest, 1);
    EXPECT_EQ(gUndo.current, 1);
    EXPECT_EQ(PagePixel(0, 0, 0), 15);
    EXPECT_EQ(PagePixel(1, 0, 0), 40);

    // Below the limit a change after stepping back discards the pages ahead.
    gUndo.limit = 10;
    Change(41);
    SendMessageA(main, WM_COMMAND, IDM_UNDO_BACK, 0);
    SendMessageA(main, WM_COMMAND, IDM_UNDO_BACK, 0);
    EXPECT_EQ(gUndo.current, 0);
    Change(42);
    EXPECT_EQ(gUndo.newest, 1);
    EXPECT_EQ(PagePixel(1, 0, 0), 42);
    EXPECT_FALSE(gUndo.pages[2].info);
    CloseMainWindow(main);
}

TEST(UndoPages, StepsStopAtBothEndsAndTheMenuFollows) {
    HWND main = MakeMainWindow("undo_steps");
    ASSERT_TRUE(main);
    ASSERT_TRUE(NewImage(4, 2, 8));
    EXPECT_TRUE(Grayed(main, IDM_UNDO_FORWARD));
    EXPECT_TRUE(Grayed(main, IDM_UNDO_BACK));
    Change(1);
    Change(2);
    EXPECT_TRUE(Grayed(main, IDM_UNDO_FORWARD));
    EXPECT_FALSE(Grayed(main, IDM_UNDO_BACK));
    SendMessageA(main, WM_COMMAND, IDM_UNDO_FORWARD, 0); // at the newest page: nothing
    EXPECT_EQ(gUndo.current, 2);
    SendMessageA(main, WM_COMMAND, IDM_UNDO_BACK, 0);
    EXPECT_EQ(Pixel(0, 0)[0], 1);
    EXPECT_FALSE(Grayed(main, IDM_UNDO_FORWARD));
    SendMessageA(main, WM_COMMAND, IDM_UNDO_BACK, 0);
    SendMessageA(main, WM_COMMAND, IDM_UNDO_BACK, 0); // at page 0: nothing
    EXPECT_EQ(gUndo.current, 0);
    EXPECT_EQ(Pixel(0, 0)[0], 0);
    EXPECT_TRUE(Grayed(main, IDM_UNDO_BACK));
    // Stepping does not touch the modified flag.
    EXPECT_EQ(gDocument.modified, 1);
    SendMessageA(main, WM_COMMAND, IDM_UNDO_FORWARD, 0);
    EXPECT_EQ(Pixel(0, 0)[0], 1);
    // An empty slot (a copy that could not be made) is not stepped onto.
    orv::PixFree(gUndo.pages[0].pixels, 8);
    gUndo.pages[0].pixels = nullptr;
    SendMessageA(main, WM_COMMAND, IDM_UNDO_BACK, 0);
    EXPECT_EQ(gUndo.current, 1);
    EXPECT_EQ(Pixel(0, 0)[0], 1);
    CloseMainWindow(main);
}

TEST(UndoPages, APageOfAFourBitImageRestoresDepthFour) {
    HWND main = MakeMainWindow("undo_depth");
    ASSERT_TRUE(main);
    ASSERT_TRUE(NewImage(5, 3, 4));
    Change(7);
    EXPECT_EQ(gUndo.pages[1].logicalDepth, 4);
    // A 24-bit page in between, as a depth change would record it.
    SendMessageA(main, WM_COMMAND, IDM_UNDO_BACK, 0);
    EXPECT_EQ(gDocument.image.logicalDepth, 4);
    const auto* h = static_cast<const BITMAPINFOHEADER*>(GlobalLock(gDocument.image.info));
    EXPECT_EQ(h->biBitCount, 8);
    EXPECT_EQ(h->biClrUsed, 16u);
    GlobalUnlock(gDocument.image.info);
    SendMessageA(main, WM_COMMAND, IDM_UNDO_FORWARD, 0);
    EXPECT_EQ(Pixel(0, 0)[0], 7);
    EXPECT_EQ(gDocument.image.logicalDepth, 4);
    CloseMainWindow(main);
}

namespace {

// A main window whose 4 x 2 image has three pages (pixel 0, 1, 2) and shows
// the middle one; null when any of that fails.
HWND MainWindowOnMiddlePage(const char* name) {
    HWND main = MakeMainWindow(name);
    if (!main || !NewImage(4, 2, 8)) return nullptr;
    Change(1);
    Change(2);
    SendMessageA(main, WM_COMMAND, IDM_UNDO_BACK, 0);
    return gUndo.current == 1 && Pixel(0, 0)[0] == 1 ? main : nullptr;
}

} // namespace

// With the image gone and pages kept, both steps are gray, and neither may
// touch the document or the kept pages.
TEST(UndoPages, WithoutAnImageUndoIsGrayAndDoesNothing) {
    HWND main = MainWindowOnMiddlePage("undo_noimage");
    ASSERT_TRUE(main);
    FreeImage(1);
    EXPECT_TRUE(Grayed(main, IDM_UNDO_FORWARD));
    EXPECT_TRUE(Grayed(main, IDM_UNDO_BACK));
    SendMessageA(main, WM_COMMAND, IDM_UNDO_BACK, 0);
    SendMessageA(main, WM_COMMAND, IDM_UNDO_FORWARD, 0);
    SendMessageA(main, WM_COMMAND, IDM_UNDO_BACK, 0);
    EXPECT_FALSE(gDocument.image.info || gDocument.image.pixels);
    EXPECT_EQ(gUndo.current, 1);
    RecordPage(); // nothing to record
    EXPECT_EQ(gUndo.newest, 2);
    CloseMainWindow(main);
}

// A damaged file refused by its reader leaves the image and its pages: both
// steps still walk them.
TEST(UndoPages, AFailedOpenKeepsTheImageAndItsPages) {
    HWND main = MainWindowOnMiddlePage("undo_failedopen");
    ASSERT_TRUE(main);
    const std::string path = orvtest::TempPath("undo_damaged.bmp");
    ASSERT_TRUE(orvtest::WriteFileBytes(path, {'B', 'M', 0x40, 0, 0, 0, 0, 0, 0, 0, 0x36, 0}));
    lstrcpynA(gDocument.filePath, path.c_str(), sizeof gDocument.filePath);
    orvtest::ExpectMessageBox(IDOK);
    EXPECT_EQ(OpenImageFile(gDocument.filePath, 1), 0);
    const auto boxes = orvtest::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Error was ocured while reading/loading a image");
    EXPECT_EQ(Pixel(0, 0)[0], 1);
    EXPECT_FALSE(Grayed(main, IDM_UNDO_FORWARD));
    EXPECT_FALSE(Grayed(main, IDM_UNDO_BACK));
    SendMessageA(main, WM_COMMAND, IDM_UNDO_FORWARD, 0);
    EXPECT_EQ(Pixel(0, 0)[0], 2);
    SendMessageA(main, WM_COMMAND, IDM_UNDO_BACK, 0);
    EXPECT_EQ(Pixel(0, 0)[0], 1);
    EXPECT_EQ(gUndo.newest, 2);
    CloseMainWindow(main);
}

TEST(UndoPages, CtrlZIsUndoFowardAndDoesNothingWhileGray) {
    HWND main = MakeMainWindow("undo_ctrlz");
    ASSERT_TRUE(main);
    gRealMainProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(main, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(CommandRecordingProc)));
    ASSERT_TRUE(NewImage(4, 2, 8));
    Change(1);
    Change(2);
    HACCEL table = LoadAcceleratorsA(GetModuleHandleA(nullptr), "ORVSCAN");
    ASSERT_TRUE(table);
    BYTE keys[256] = {};
    keys[VK_CONTROL] = 0x80;
    SetKeyboardState(keys);
    SetFocus(gUi.imageWindow);
    // At the newest page Undo Foward is gray: the key changes nothing.
    gCommands.clear();
    MSG msg = {gUi.imageWindow, WM_KEYDOWN, 'Z', 1, 0, {0, 0}};
    TranslateMainAccelerator(table, &msg);
    for (WORD id : gCommands)
        EXPECT_EQ(id, IDM_UNDO_FORWARD);
    EXPECT_EQ(gUndo.current, 2);
    EXPECT_EQ(Pixel(0, 0)[0], 2);
    // After a step back it goes forward again.
    SendMessageA(main, WM_COMMAND, IDM_UNDO_BACK, 0);
    EXPECT_EQ(Pixel(0, 0)[0], 1);
    gCommands.clear();
    EXPECT_TRUE(TranslateMainAccelerator(table, &msg));
    ASSERT_EQ(gCommands.size(), 1u);
    EXPECT_EQ(gCommands[0], IDM_UNDO_FORWARD);
    EXPECT_EQ(gUndo.current, 2);
    EXPECT_EQ(Pixel(0, 0)[0], 2);
    memset(keys, 0, sizeof keys);
    SetKeyboardState(keys);
    DestroyAcceleratorTable(table);
    SetWindowLongPtrA(main, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(gRealMainProc));
    CloseMainWindow(main);
}

namespace {

// A lift of the image rectangle at the current view.
bool Lift(int left, int top, int right, int bottom) {
    return LiftSelection(gUi.imageWindow, gDocument.image.info, gDocument.image.pixels, left, top,
                         right, bottom, 0) == 1;
}

std::vector<BYTE> Snapshot() {
    return std::vector<BYTE>(gDocument.image.pixels,
                             gDocument.image.pixels +
                                 iwtest::ImageRowBytes() * gDocument.image.height);
}

} // namespace

TEST(FloatingSelection, SelectAllThenRemoveLeavesTheBackgroundColour) {
    HWND main = MakeMainWindow("sel_all");
    ASSERT_TRUE(main);
    ASSERT_TRUE(iwtest::NewPatternImage(8, 6, 8));
    const std::vector<BYTE> before = Snapshot();
    gSettings.backgroundOption = 1;
    gSettings.backgroundIndex = 0x103; // only the low byte counts
    SendMessageA(main, WM_COMMAND, IDM_SELECT_ALL, 0);
    HGLOBAL info = nullptr;
    BYTE* pixels = nullptr;
    ASSERT_TRUE(FloatingSelection(&info, &pixels));
    ASSERT_TRUE(info && pixels);
    const auto* h = static_cast<const BITMAPINFOHEADER*>(GlobalLock(info));
    EXPECT_EQ(h->biWidth, 8);
    EXPECT_EQ(h->biHeight, 6);
    EXPECT_EQ(h->biSizeImage, 48u);
    GlobalUnlock(info);
    EXPECT_EQ(std::memcmp(pixels, before.data(), before.size()), 0);
    // The selection lies where it came from, drawn into the image.
    EXPECT_TRUE(Snapshot() == before);
    EXPECT_FALSE(Grayed(main, IDM_SAVE_SELECTED));
    SendMessageA(main, WM_COMMAND, IDM_SELECTION_REMOVE, 0);
    EXPECT_FALSE(FloatingSelection());
    EXPECT_TRUE(Grayed(main, IDM_SAVE_SELECTED));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(Pixel(x, y)[0], 3) << x << "," << y;
    CloseMainWindow(main);
}

TEST(FloatingSelection, MovedAndCommittedWithBackgroundOn24Bits) {
    HWND main = MakeMainWindow("sel_move24");
    ASSERT_TRUE(main);
    ASSERT_TRUE(iwtest::NewPatternImage(8, 5, 24));
    const std::vector<BYTE> before = Snapshot();
    std::vector<BYTE> original[8][5];
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 8; ++x)
            original[x][y].assign(Pixel(x, y), Pixel(x, y) + 3);
    gSettings.backgroundOption = 1;
    SetSlotColour(kSlotBackground, RGB(200, 100, 50));
    ASSERT_TRUE(Lift(1, 1, 4, 3));
    const int pagesBefore = gUndo.newest;
    gSelection.screenX += 3; // three pixels right at 1:1
    PlaceSelection(Placement::kMove);
    EXPECT_EQ(gSelection.placedX, 4);
    EXPECT_EQ(gSelection.placedY, 1);
    SendMessageA(main, WM_COMMAND, IDM_SELECTION_COPY, 0);
    EXPECT_FALSE(FloatingSelection());
    EXPECT_EQ(gUndo.newest, pagesBefore + 1);
    const BYTE background[3] = {50, 100, 200};
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 8; ++x) {
            const BYTE* p = Pixel(x, y);
            if (x >= 4 && x < 7 && y >= 1 && y < 3)
                EXPECT_EQ(std::memcmp(p, original[x - 3][y].data(), 3), 0) << x << "," << y;
            else if (x >= 1 && x < 4 && y >= 1 && y < 3)
                EXPECT_EQ(std::memcmp(p, background, 3), 0) << x << "," << y;
            else
                EXPECT_EQ(std::memcmp(p, original[x][y].data(), 3), 0) << x << "," << y;
        }
    // The recorded page shows the selection in place, as the image does.
    EXPECT_EQ(std::memcmp(gUndo.pages[gUndo.newest].pixels, gDocument.image.pixels, before.size()),
              0);
    CloseMainWindow(main);
}

TEST(FloatingSelection, TransparentPixelsLetTheImageShowThrough) {
    HWND main = MakeMainWindow("sel_transparent");
    ASSERT_TRUE(main);
    ASSERT_TRUE(NewImage(6, 2, 8));
    iwtest::ShowAt(scan::kZoomOneToOne);
    // Row 0: 9 5 9 0 0 0; row 1: 1 1 1 1 1 1.
    for (int x = 0; x < 6; ++x) {
        Pixel(x, 0)[0] = x < 3 ? (x == 1 ? 5 : 9) : 0;
        Pixel(x, 1)[0] = 1;
    }
    gSettings.transparentOption = 1;
    gSettings.transparentIndex = 9;
    ASSERT_TRUE(Lift(0, 0, 3, 1));
    gSelection.screenX += 3;
    PlaceSelection(Placement::kMove);
    CommitSelection();
    const BYTE expected[6] = {9, 5, 9, 0, 5, 0};
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(Pixel(x, 0)[0], expected[x]) << x;
    CloseMainWindow(main);
}

TEST(FloatingSelection, UndoWithAFloatingSelectionEndsItFirst) {
    HWND main = MakeMainWindow("sel_undo");
    ASSERT_TRUE(main);
    ASSERT_TRUE(iwtest::NewPatternImage(6, 4, 8));
    Change(77);
    const std::vector<BYTE> changed = Snapshot();
    ASSERT_TRUE(Lift(1, 1, 3, 3));
    gSelection.screenX += 2;
    PlaceSelection(Placement::kMove);
    SendMessageA(main, WM_COMMAND, IDM_UNDO_BACK, 0);
    EXPECT_FALSE(FloatingSelection());
    EXPECT_FALSE(gSelection.under || gSelection.image.pixels || gSelection.image.info);
    // The commit recorded the moved selection; one step back shows the
    // image before the selection was lifted.
    EXPECT_TRUE(Snapshot() == changed);
    SendMessageA(main, WM_COMMAND, IDM_UNDO_FORWARD, 0);
    EXPECT_EQ(Pixel(3, 1)[0], changed[size_t(4 - 1 - 1) * 8 + 1]);
    CloseMainWindow(main);
}

// Undo Foward with a selection lifted but not moved: the selection ends
// without a page, and the step goes onto the page ahead, which is kept.
TEST(FloatingSelection, RedoWithALiftedSelectionStepsOntoThePageAhead) {
    HWND main = MakeMainWindow("sel_redo");
    ASSERT_TRUE(main);
    ASSERT_TRUE(iwtest::NewPatternImage(6, 4, 8));
    Change(77);
    Change(78);
    SendMessageA(main, WM_COMMAND, IDM_UNDO_BACK, 0);
    ASSERT_EQ(Pixel(0, 0)[0], 77);
    const int newest = gUndo.newest;
    ASSERT_TRUE(Lift(1, 1, 3, 3));
    SendMessageA(main, WM_COMMAND, IDM_UNDO_FORWARD, 0);
    EXPECT_FALSE(FloatingSelection());
    EXPECT_FALSE(gSelection.under || gSelection.image.pixels || gSelection.image.info);
    EXPECT_EQ(gUndo.newest, newest);
    EXPECT_EQ(gUndo.current, newest);
    EXPECT_EQ(Pixel(0, 0)[0], 78);
    CloseMainWindow(main);
}

// The same by the mouse: Undo Back, a band dragged with the select tool,
// Undo Foward. With the selection moved, Undo Foward would have to lose
// either the move or the pages ahead: it keeps both and does nothing.
TEST(FloatingSelection, RedoAfterABandKeepsThePagesAhead) {
    HWND main = MakeMainWindow("sel_redo_band");
    ASSERT_TRUE(main);
    ASSERT_TRUE(iwtest::NewPatternImage(40, 30, 8));
    Change(77);
    Change(78);
    SendMessageA(main, WM_COMMAND, IDM_UNDO_BACK, 0);
    ASSERT_EQ(Pixel(0, 0)[0], 77);
    gView.tool = kToolSelect;
    iwtest::DragOnPicture({2, 3}, {8, 7});
    ASSERT_TRUE(FloatingSelection());
    SendMessageA(main, WM_COMMAND, IDM_UNDO_FORWARD, 0);
    EXPECT_FALSE(FloatingSelection());
    EXPECT_EQ(gUndo.current, 2);
    EXPECT_EQ(gUndo.newest, 2);
    EXPECT_EQ(Pixel(0, 0)[0], 78);

    SendMessageA(main, WM_COMMAND, IDM_UNDO_BACK, 0);
    iwtest::DragOnPicture({2, 3}, {8, 7});
    iwtest::DragOnPicture({3, 4}, {13, 9});
    ASSERT_TRUE(FloatingSelection());
    const std::vector<BYTE> moved = Snapshot();
    SendMessageA(main, WM_COMMAND, IDM_UNDO_FORWARD, 0);
    EXPECT_TRUE(FloatingSelection());
    EXPECT_EQ(gUndo.current, 1);
    EXPECT_EQ(gUndo.newest, 2);
    EXPECT_TRUE(Snapshot() == moved);
    CloseMainWindow(main);
}

namespace {

BYTE* NoUnderBuffer(uint64_t) {
    return nullptr;
}

} // namespace

// A lift that cannot get its under buffer says so and leaves everything as
// it was: no selection, no page, and (with the background option on) no
// background colour where the selection would have come from.
TEST(FloatingSelection, ALiftWithoutMemorySaysSoAndLeavesTheImage) {
    HWND main = MakeMainWindow("sel_no_memory");
    ASSERT_TRUE(main);
    ASSERT_TRUE(iwtest::NewPatternImage(40, 30, 8));
    gSettings.backgroundOption = 1;
    const std::vector<BYTE> before = Snapshot();
    const int pages = gUndo.newest;
    gTestSeamUnderAlloc = NoUnderBuffer;
    orvtest::TakeMessageBoxes();
    orvtest::ExpectMessageBox(IDOK);
    SendMessageA(main, WM_COMMAND, IDM_SELECT_ALL, 0);
    gView.tool = kToolSelect;
    const scan::ViewGeometry g = gView.g;
    orvtest::ExpectMessageBox(IDOK);
    SendMessageA(gUi.imageWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(g.destX + 2, g.destY + 3));
    SendMessageA(gUi.imageWindow, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(g.destX + 9, g.destY + 8));
    SendMessageA(gUi.imageWindow, WM_LBUTTONUP, 0, MAKELPARAM(g.destX + 9, g.destY + 8));
    gTestSeamUnderAlloc = orv::PixAlloc;
    const auto boxes = orvtest::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "Not enough available memory !!!");
    EXPECT_EQ(boxes[1].text, "Not enough available memory !!!");
    EXPECT_FALSE(FloatingSelection());
    EXPECT_FALSE(gSelection.image.info || gSelection.image.pixels || gSelection.reserve);
    EXPECT_TRUE(Snapshot() == before);
    EXPECT_EQ(gUndo.newest, pages);
    CloseMainWindow(main);
}

TEST(FloatingSelection, CutEndsTheSelectionOnce) {
    HWND main = MakeMainWindow("sel_cut");
    ASSERT_TRUE(main);
    ASSERT_TRUE(iwtest::NewPatternImage(6, 4, 8));
    ASSERT_TRUE(Lift(1, 1, 3, 3));
    const int pages = gUndo.newest;
    SendMessageA(main, WM_COMMAND, IDM_CUT, 0);
    EXPECT_FALSE(FloatingSelection());
    EXPECT_EQ(gUndo.newest, pages + 1);
    // Nothing floats: Cut does nothing more.
    SendMessageA(main, WM_COMMAND, IDM_CUT, 0);
    EXPECT_EQ(gUndo.newest, pages + 1);
    CloseMainWindow(main);
}

namespace {

void Mouse(UINT message, int x, int y) {
    SendMessageA(gUi.imageWindow, message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON,
                 MAKELPARAM(x, y));
}

void Band(int x1, int y1, int x2, int y2) {
    Mouse(WM_LBUTTONDOWN, x1, y1);
    Mouse(WM_MOUSEMOVE, (x1 + x2) / 2, (y1 + y2) / 2);
    Mouse(WM_MOUSEMOVE, x2, y2);
    Mouse(WM_LBUTTONUP, x2, y2);
}

} // namespace

TEST(SelectTool, TheBandLiftsWhatItCoversOfThePicture) {
    HWND main = MakeMainWindow("sel_band");
    ASSERT_TRUE(main);
    ASSERT_TRUE(NewImage(20, 10, 8));
    iwtest::FillPattern();
    gView.tool = kToolSelect;
    gView.level = 16; // 2:1, centred with margins
    ComputeView(0, 0, kViewKeepAnchor);
    const scan::ViewGeometry g = gView.g;
    ASSERT_GT(g.destX, 10);
    ASSERT_GT(g.destY, 10);
    const std::vector<BYTE> before = Snapshot();
    // Wholly in the left margin: nothing is lifted, nothing recorded.
    Band(2, g.destY + 2, g.destX - 3, g.destY + 12);
    EXPECT_FALSE(FloatingSelection());
    EXPECT_EQ(gUndo.newest, 0);
    EXPECT_FALSE(gView.dragFlag);
    EXPECT_NE(GetCapture(), gUi.imageWindow);
    // Wholly above the picture.
    Band(g.destX + 2, 1, g.destX + 30, g.destY - 4);
    EXPECT_FALSE(FloatingSelection());
    // Across the margin into the picture: the covered pixels, whole ones at 2:1.
    Band(g.destX - 7, g.destY + 2, g.destX + 7, g.destY + 9);
    ASSERT_TRUE(FloatingSelection());
    EXPECT_EQ(gSelection.image.width, 4);  // columns 0-3
    EXPECT_EQ(gSelection.image.height, 4); // rows 1-4
    EXPECT_EQ(gSelection.placedX, 0);
    EXPECT_EQ(gSelection.placedY, 1);
    EXPECT_EQ(gSelection.screenX, g.destX);
    EXPECT_EQ(gSelection.screenY, g.destY + 2);
    EXPECT_TRUE(Snapshot() == before);
    CloseMainWindow(main);
}

TEST(SelectTool, DraggingMovesTheSelectionAndOffThePictureAsks9008) {
    HWND main = MakeMainWindow("sel_drag");
    ASSERT_TRUE(main);
    ASSERT_TRUE(iwtest::NewPatternImage(40, 30, 8));
    gView.tool = kToolSelect;
    const scan::ViewGeometry g = gView.g;
    Band(g.destX + 2, g.destY + 3, g.destX + 8, g.destY + 7);
    ASSERT_TRUE(FloatingSelection());
    EXPECT_EQ(gSelection.placedX, 2);
    EXPECT_EQ(gSelection.placedY, 3);
    const BYTE lifted = Pixel(2, 3)[0];
    // Drag by (+5, +2): the outline timer lets the move step run.
    Mouse(WM_LBUTTONDOWN, g.destX + 3, g.destY + 4);
    EXPECT_EQ(gSelection.outlineState, 1);
    Mouse(WM_MOUSEMOVE, g.destX + 8, g.destY + 6);
    SendMessageA(main, WM_TIMER, kOutlineTimer, 0);
    EXPECT_EQ(gSelection.placedX, 7);
    EXPECT_EQ(gSelection.placedY, 5);
    Mouse(WM_LBUTTONUP, g.destX + 8, g.destY + 6);
    EXPECT_EQ(gSelection.outlineState, 0);
    EXPECT_EQ(Pixel(7, 5)[0], lifted);
    // Released wholly off the picture: the question, and No brings it back
    // to the top-left corner of the picture.
    orvtest::TakeMessageBoxes();
    Mouse(WM_LBUTTONDOWN, g.destX + 8, g.destY + 6);
    orvtest::ExpectMessageBox(IDNO);
    Mouse(WM_LBUTTONUP, g.destX + 8 + 60, g.destY + 6 + 60);
    std::vector<orvtest::MessageBoxRecord> boxes = orvtest::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Do you want to remove selected object");
    ASSERT_TRUE(FloatingSelection());
    EXPECT_EQ(gSelection.placedX, 0);
    EXPECT_EQ(gSelection.placedY, 0);
    EXPECT_EQ(Pixel(0, 0)[0], lifted);
    // Right click outside the selection removes it; inside would commit.
    SendMessageA(gUi.imageWindow, WM_RBUTTONDOWN, 0, MAKELPARAM(g.destX + 30, g.destY + 20));
    EXPECT_FALSE(FloatingSelection());
    CloseMainWindow(main);
}

TEST(SelectTool, ABandDraggedPastTheEdgeScrollsTheView) {
    HWND main = MakeMainWindow("sel_autoscroll");
    ASSERT_TRUE(main);
    ASSERT_TRUE(iwtest::NewPatternImage(2000, 50, 8));
    gView.tool = kToolSelect;
    const int right = gView.client.right;
    const int top = gView.g.destY;
    ASSERT_EQ(gView.g.sourceX, 0);
    Mouse(WM_LBUTTONDOWN, 10, top + 10);
    // Left of the window with the view at column 0: nothing to scroll.
    Mouse(WM_MOUSEMOVE, -5, top + 20);
    EXPECT_EQ(gView.g.sourceX, 0);
    Mouse(WM_MOUSEMOVE, right + 20, top + 20);
    EXPECT_EQ(gView.g.sourceX, 1);
    EXPECT_EQ(gBand.scrollDirection, 1);
    // Each tick of the auto-scroll timer scrolls one more column.
    SendMessageA(main, WM_TIMER, kAutoScrollTimer, 0);
    SendMessageA(main, WM_TIMER, kAutoScrollTimer, 0);
    EXPECT_EQ(gView.g.sourceX, 3);
    // The band keeps its start on image column 10 and ends at the edge.
    Mouse(WM_LBUTTONUP, right - 1, top + 20);
    ASSERT_TRUE(FloatingSelection());
    EXPECT_EQ(gSelection.placedX, 10);
    EXPECT_EQ(gSelection.image.width, 3 + right - 1 - 10);
    EXPECT_EQ(gSelection.image.height, 10);
    // The outline blinks on the outline timer.
    const int phase = gSelection.outlinePhase;
    SendMessageA(main, WM_TIMER, kOutlineTimer, 0);
    EXPECT_NE(gSelection.outlinePhase, phase);
    CloseMainWindow(main);
}

TEST(FloatingSelection, ScrollingCarriesItAcrossTheImage) {
    HWND main = MakeMainWindow("sel_scroll");
    ASSERT_TRUE(main);
    ASSERT_TRUE(iwtest::NewPatternImage(2000, 40, 8));
    const std::vector<BYTE> before = Snapshot();
    ASSERT_TRUE(Lift(5, 2, 9, 6));
    const BYTE first = Pixel(5, 2)[0];
    const int screenX = gSelection.screenX;
    SendMessageA(gUi.imageWindow, WM_HSCROLL, SB_PAGERIGHT, 0);
    EXPECT_EQ(gView.g.sourceX, 10);
    EXPECT_EQ(gSelection.screenX, screenX);
    EXPECT_EQ(gSelection.placedX, 15);
    EXPECT_EQ(Pixel(15, 2)[0], first);
    EXPECT_EQ(Pixel(5, 2)[0], before[size_t(40 - 1 - 2) * iwtest::ImageRowBytes() + 5]);
    CommitSelection();
    EXPECT_EQ(Pixel(15, 2)[0], first);
    CloseMainWindow(main);
}
