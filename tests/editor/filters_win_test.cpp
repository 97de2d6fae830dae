// The filter commands and the matrix editor on the real main window: the
// shipped filter files the build writes, a pass with its undo page, the
// floating selection, the dialog's Apply, Cancel and SaveAs, and the faults
// around names, stale pixels and failed saves.
#include <windows.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "commands/filters.h"
#include "commands/shipped_filters.h"
#include "dialog_script.h"
#include "image_util.h"
#include "imagewin_test_util.h"
#include "msgbox_hook.h"
#include "orv/pixbuf.h"

namespace {

using iwtest::CloseMainWindow;
using iwtest::ImageRowBytes;
using iwtest::Pixel;

// A main window whose program folder holds the build's Filters folder.
HWND MainWithFilters(const char* name) {
    // iwtest::MakeMainWindow comes first because gUi.programDirectory, which the folder path below
    // is built from, must already name this test's own directory.
    HWND main = iwtest::MakeMainWindow(name);
    if (!main) return nullptr;
    const std::string folder = std::string(gUi.programDirectory) + "\\Filters";
    CreateDirectoryA(folder.c_str(), nullptr);
    for (const ShippedFilter& f : kShippedFilters) {
        const std::string from = std::string(ORV_PICTURES_DIR) + "/Filters/" + f.name + ".flt";
        const std::string to = folder + "\\" + f.name + ".flt";
        // FALSE lets the copy replace a file left by an earlier run, so a Filters folder in which
        // a test deleted or changed a file starts complete again. A failed copy gives nullptr,
        // which the callers' ASSERT_TRUE(main) turns into a stop before any command is sent.
        if (!CopyFileA(from.c_str(), to.c_str(), FALSE)) return nullptr;
    }
    // List position and current name are set through globals that outlive a window. Without this
    // reset, a dialog test could open on a filter that an earlier test chose, while the tests
    // below count on position 0, "Bluer".
    SetFilterListPosition(0);
    SetCurrentFilterName("");
    return main;
}

std::vector<BYTE> Pixels() {
    // A copy, not a view: the tests keep it across a command and compare later. It spans full
    // rows, so a comparison also covers the padding bytes at the row ends.
    return std::vector<BYTE>(gDocument.image.pixels,
                             gDocument.image.pixels + ImageRowBytes() * gDocument.image.height);
}

void FillRandom(unsigned seed) {
    // A fixed seed gives the same picture on each run. Three bytes are written per pixel, so the
    // image must be 24-bit.
    std::mt19937 rng(seed);
    for (int y = 0; y < gDocument.image.height; ++y)
        for (int x = 0; x < gDocument.image.width; ++x)
            for (int c = 0; c < 3; ++c)
                Pixel(x, y)[c] = BYTE(rng());
    // The page is recorded here so that the page number a test reads afterwards already counts the
    // fill, and any further step comes from the command under test.
    RecordPage();
}

void FillFlat(BYTE v) {
    // The whole buffer is set, row padding included. The page then matches the pixels until a test
    // changes one without the other.
    std::memset(gDocument.image.pixels, v, ImageRowBytes() * gDocument.image.height);
    RecordPage();
}

scan::FilterMatrix Shipped(const char* name) {
    for (const ShippedFilter& f : kShippedFilters)
        if (std::strcmp(f.name, name) == 0)
            return scan::MatrixFromParts(f.weights, f.divisor, f.bias);
    // An unknown name gives a matrix of zeros. Its divisor is 0, for which Convolve24 does
    // nothing, so Expected would return its source unchanged and the comparison with a really
    // filtered image would fail.
    return scan::FilterMatrix{};
}

// What the pass should give: the core over a copy of the given pixels.
std::vector<BYTE> Expected(const scan::FilterMatrix& m, const std::vector<BYTE>& src) {
    // The output starts as a copy of the source because Convolve24 leaves the row padding alone. A
    // 23-pixel row has 69 colour bytes and is padded to 72; those last 3 bytes must equal the
    // image's for the whole buffers to compare equal.
    std::vector<BYTE> out = src;
    scan::Convolve24(m, src.data(), out.data(), gDocument.image.width, gDocument.image.height,
                     ImageRowBytes());
    return out;
}

// The new-name dialog opens from inside the matrix dialog's script, so it is
// answered by a timer of its own: the starting text is kept, gNewName typed.
const char* gNewName;
// The text the name box held before anything was typed. It is cleared before each round, so it
// stays empty if the timer never found the dialog, and the check for the offered name then fails.
std::string gNewNameSeen;

// Callback for EnumThreadWindows; found carries the address of the caller's HWND, which is written
// only on a match. A dialog that exists but is not yet visible does not count, so it is picked up
// on a later tick.
BOOL CALLBACK FindNewName(HWND w, LPARAM found) {
    char title[64];
    if (GetWindowTextA(w, title, sizeof title) &&
        std::strcmp(title, "Orvane scanner - New Name") == 0 && IsWindowVisible(w)) {
        *reinterpret_cast<HWND*>(found) = w;
        // FALSE ends the enumeration at the first match.
        return FALSE;
    }
    return TRUE;
}

// Timer procedure for a timer without a window. It runs from the message loop of the open dialogs,
// while the script that pressed SaveAs is still waiting for that press to return.
void CALLBACK AnswerNewName(HWND, UINT, UINT_PTR id, DWORD) {
    HWND dialog = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindNewName, LPARAM(&dialog));
    if (!dialog) return; // the timer fires again
    // Stopped before the dialog is touched: pressing OK can run further message loops, which would
    // otherwise call this procedure again. The id is the one Windows chose, since SetTimer with a
    // null window ignores the id it is given.
    KillTimer(nullptr, id);
    // Read before TypeInto replaces the text.
    gNewNameSeen = orvtest::DialogText(dialog, IDC_NEW_NAME);
    orvtest::TypeInto(dialog, IDC_NEW_NAME, gNewName);
    orvtest::PressButton(dialog, IDOK);
}

} // namespace

TEST(ShippedFilters, TheBuildWritesEveryFileAsTheTableSays) {
    for (const ShippedFilter& f : kShippedFilters) {
        const std::vector<uint8_t> bytes =
            orvtest::ReadFileBytes(std::string(ORV_PICTURES_DIR) + "/Filters/" + f.name + ".flt");
        // 51 values of 4 bytes: 49 weights, the divisor and the bias.
        ASSERT_EQ(bytes.size(), 204u) << f.name;
        scan::FilterMatrix m{};
        scan::DecodeFilterFile(bytes.data(), bytes.size(), &m);
        EXPECT_EQ(std::memcmp(m.v, f.weights, sizeof f.weights), 0) << f.name;
        EXPECT_EQ(m.v[49], f.divisor) << f.name;
        EXPECT_EQ(m.v[50], f.bias) << f.name;
    }
}

TEST(ShippedFilters, EachCommandFiltersTheImageAndRecordsAPage) {
    HWND main = MainWithFilters("filters_commands");
    ASSERT_TRUE(main);
    ASSERT_TRUE(iwtest::NewImage(23, 17, 24));
    for (const ShippedFilter& f : kShippedFilters) {
        // The command number serves as the seed, so each filter gets a picture of its own that is
        // the same on every run.
        FillRandom(unsigned(f.command));
        const std::vector<BYTE> before = Pixels();
        // Read after FillRandom has recorded its page, so page + 1 below means exactly one page
        // from the filter.
        const int page = gUndo.current;
        // SendMessageA returns only when the window has handled the command, so the pixels can be
        // compared at once.
        SendMessageA(main, WM_COMMAND, WPARAM(f.command), 0);
        EXPECT_EQ(Pixels(), Expected(Shipped(f.name), before)) << f.name;
        EXPECT_EQ(gUndo.current, page + 1) << f.name;
        EXPECT_STREQ(gFilters.currentName, f.name);
    }
    // "Negative.flt" on a flat area: 410 - 2v, clamped.
    for (int v : {40, 77, 100, 205}) {
        // The four values reach both clamps and the range between: 40 gives 330 and so 255, 77
        // gives 256 and so 255, 100 gives 210, and 205 gives 0.
        FillFlat(BYTE(v));
        SendMessageA(main, WM_COMMAND, 50455, 0);
        const int want = 410 - 2 * v < 0 ? 0 : 410 - 2 * v > 255 ? 255 : 410 - 2 * v;
        EXPECT_EQ(Pixel(11, 8)[1], want) << v;
        // A corner must give the same as the middle: neighbours outside the image are replaced by
        // ones from the pixel's own row or column, which on a flat area have the same value.
        EXPECT_EQ(Pixel(0, 0)[2], want) << v;
    }
    EXPECT_TRUE(orvtest::TakeMessageBoxes().empty());
    CloseMainWindow(main);
}

// Pixels replaced without a page (as a GIF save of a true-colour image
// does) are what the pass reads, never the older page.
TEST(ShippedFilters, ThePassReadsThePixelsAsTheyAreNow) {
    HWND main = MainWithFilters("filters_fresh");
    ASSERT_TRUE(main);
    ASSERT_TRUE(iwtest::NewImage(12, 9, 24));
    FillFlat(200);
    // The page still holds 200 while the image now holds 30. A pass that read the page would give
    // 410 - 400 = 10, far from the 255 expected below.
    std::memset(gDocument.image.pixels, 30, ImageRowBytes() * gDocument.image.height);
    SendMessageA(main, WM_COMMAND, 50455, 0); // Negative: 410 - 60 gives 255
    EXPECT_EQ(Pixel(5, 5)[0], 255);
    CloseMainWindow(main);
}

TEST(ShippedFilters, AnEightBitImageIsLeftAlone) {
    HWND main = MainWithFilters("filters_eight");
    ASSERT_TRUE(main);
    ASSERT_TRUE(iwtest::NewImage(10, 6, 8));
    iwtest::FillPattern();
    const std::vector<BYTE> before = Pixels();
    // Called without the menu or a window message, so the refusal has to come from the pass
    // itself; 0 reports that nothing was filtered.
    EXPECT_EQ(ApplyFilterMatrix(Shipped("Edge")), 0);
    OnShippedFilterCommand(main, 50451, 0, 0);
    EXPECT_EQ(Pixels(), before);
    // No dialog script is running here, so a modal dialog that did open would wait for input and
    // hold up the test.
    OnFilterDialogCommand(main, IDM_FILTER_DIALOG, 0, 0); // no dialog for 8 bits
    EXPECT_EQ(Pixels(), before);
    CloseMainWindow(main);
}

TEST(ShippedFilters, AMissingFileSaysSoAndRecordsNothing) {
    HWND main = MainWithFilters("filters_missing");
    ASSERT_TRUE(main);
    ASSERT_TRUE(iwtest::NewImage(8, 8, 24));
    FillRandom(3);
    const std::string path = std::string(gUi.programDirectory) + "\\Filters\\Edge.flt";
    ASSERT_TRUE(DeleteFileA(path.c_str()));
    const std::vector<BYTE> before = Pixels();
    const int page = gUndo.current;
    // The answer has to be arranged before the command, because the box comes up while
    // SendMessageA is still running.
    orvtest::ExpectMessageBox(IDOK);
    SendMessageA(main, WM_COMMAND, 50451, 0);
    const auto boxes = orvtest::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "File error");
    EXPECT_EQ(boxes[0].text, path);
    EXPECT_EQ(Pixels(), before);
    EXPECT_EQ(gUndo.current, page);
    CloseMainWindow(main);
}

TEST(ShippedFilters, TwoFiltersOnASelectionLeaveTheOutsideAlone) {
    HWND main = MainWithFilters("filters_selection");
    ASSERT_TRUE(main);
    ASSERT_TRUE(iwtest::NewImage(30, 20, 24));
    FillRandom(11);
    // The rectangle runs from (5, 4) up to but not including (21, 15), so the lifted piece is 16 x
    // 11 pixels.
    ASSERT_EQ(LiftSelection(gUi.imageWindow, gDocument.image.info, gDocument.image.pixels, 5, 4, 21,
                            15, 0),
              1);
    // Taken after the lift, so that a change the lift itself makes to the document's pixels is not
    // blamed on the filters.
    const std::vector<BYTE> outside = Pixels();
    const uint32_t bytes = ImagePixelBytes(gSelection.image);
    std::vector<BYTE> sel(gSelection.image.pixels, gSelection.image.pixels + bytes);
    const int w = gSelection.image.width, h = gSelection.image.height;
    // The total size divided by the height gives the row size with its padding, which is the
    // stride Convolve24 needs.
    const size_t stride = bytes / uint32_t(h);
    std::vector<BYTE> want = sel;
    scan::Convolve24(Shipped("Sharpen"), sel.data(), want.data(), w, h, stride);
    // The second pass must read the result of the first, and the two buffers stay separate so that
    // no pass reads pixels it has already changed.
    sel = want;
    scan::Convolve24(Shipped("Bluer"), sel.data(), want.data(), w, h, stride);
    const int page = gUndo.current;
    SendMessageA(main, WM_COMMAND, 50449, 0);
    SendMessageA(main, WM_COMMAND, IDM_FILTER_BLUER, 0);
    EXPECT_EQ(std::vector<BYTE>(gSelection.image.pixels, gSelection.image.pixels + bytes), want);
    EXPECT_EQ(gUndo.current, page);
    // The image under the selection is the document's; everything outside
    // the lifted rectangle is as it was.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) {
            if (x >= 5 && x < 21 && y >= 4 && y < 15) continue;
            // Rows are stored bottom-up: y = 0 at the top is storage row 19, and y = 19 is row 0.
            const size_t at = size_t(19 - y) * ImageRowBytes() + size_t(x) * 3;
            ASSERT_EQ(std::memcmp(&gDocument.image.pixels[at], &outside[at], 3), 0)
                << x << "," << y;
        }
    CloseMainWindow(main);
}

namespace {

int gCopiesHeld;

BYTE* CountingCopyAlloc(uint64_t bytes) {
    BYTE* p = orv::PixAllocFilled(bytes);
    // Only an allocation that succeeded counts, and the free below ignores null likewise, so the
    // count is the number of copies still held.
    if (p) ++gCopiesHeld;
    return p;
}

void CountingCopyFree(void* buffer, uint64_t bytes) {
    if (buffer) --gCopiesHeld;
    orv::PixFree(buffer, bytes);
}

} // namespace

// The copy of the picture a pass reads is given back after the pass, not
// held until the next one.
TEST(ShippedFilters, ThePassGivesItsCopyBack) {
    HWND main = MainWithFilters("filters_copy_back");
    ASSERT_TRUE(main);
    ASSERT_TRUE(iwtest::NewImage(40, 30, 24));
    FillRandom(5);
    // These hooks are global and stay in place until they are set back below. Only EXPECT checks
    // stand in between, since a failing ASSERT would leave the test with the counters installed.
    gTestSeamFilterCopyAlloc = CountingCopyAlloc;
    gTestSeamFilterCopyFree = CountingCopyFree;
    gCopiesHeld = 0;
    const std::vector<BYTE> before = Pixels();
    SendMessageA(main, WM_COMMAND, IDM_FILTER_BLUER, 0);
    EXPECT_EQ(Pixels(), Expected(Shipped("Bluer"), before));
    EXPECT_EQ(gCopiesHeld, 0);
    gTestSeamFilterCopyAlloc = orv::PixAllocFilled;
    gTestSeamFilterCopyFree = orv::PixFree;
    CloseMainWindow(main);
}

// With a floating selection the dialog's OK records no page, as the menu
// filters record none: the change reaches the pages when the selection
// goes down.
TEST(MatrixDialog, OkOnAFloatingSelectionRecordsNoPage) {
    HWND main = MainWithFilters("filters_dialog_selection");
    ASSERT_TRUE(main);
    ASSERT_TRUE(iwtest::NewImage(30, 20, 24));
    FillRandom(12);
    ASSERT_EQ(LiftSelection(gUi.imageWindow, gDocument.image.info, gDocument.image.pixels, 5, 4, 21,
                            15, 0),
              1);
    const uint32_t bytes = ImagePixelBytes(gSelection.image);
    const std::vector<BYTE> sel(gSelection.image.pixels, gSelection.image.pixels + bytes);
    const int page = gUndo.current;
    // The comma expression runs the command for its effect and then yields the 1 that the script's
    // opener has to return.
    orvtest::RunDialogScript(
        "IDD_MATRIX_EDIT", IDC_MATRIX_LIST,
        [main] { return OnFilterDialogCommand(main, IDM_FILTER_DIALOG, 0, 0), INT_PTR(1); },
        [&](HWND d) { orvtest::PressButton(d, IDOK); });
    // An ASSERT, because the next line reads the selection's pixels, which must not be touched
    // once the selection is gone.
    ASSERT_TRUE(FloatingSelection());
    EXPECT_NE(std::vector<BYTE>(gSelection.image.pixels, gSelection.image.pixels + bytes), sel);
    EXPECT_EQ(gUndo.current, page);
    // Checking newest as well as current catches a page that was recorded and then stepped back
    // from.
    EXPECT_EQ(gUndo.newest, page);
    // Copying the selection down is the step that records the change, as one page.
    SendMessageA(main, WM_COMMAND, IDM_SELECTION_COPY, 0);
    EXPECT_EQ(gUndo.current, page + 1);
    CloseMainWindow(main);
}

TEST(MatrixDialog, ApplyTwiceThenCancelRestoresExactly) {
    HWND main = MainWithFilters("filters_dialog_cancel");
    ASSERT_TRUE(main);
    ASSERT_TRUE(iwtest::NewImage(25, 19, 24));
    FillRandom(21);
    const std::vector<BYTE> before = Pixels();
    const int page = gUndo.current;
    std::vector<BYTE> afterFirst, afterSecond;
    orvtest::RunDialogScript(
        "IDD_MATRIX_EDIT", IDC_MATRIX_LIST,
        [main] { return OnFilterDialogCommand(main, IDM_FILTER_DIALOG, 0, 0), INT_PTR(1); },
        [&](HWND d) {
            // The list holds the shipped filters, sorted; position 0 opens.
            EXPECT_EQ(SendDlgItemMessageA(d, IDC_MATRIX_LIST, CB_GETCOUNT, 0, 0), 33);
            EXPECT_EQ(orvtest::DialogText(d, IDC_MATRIX_LIST), "Bluer");
            EXPECT_EQ(orvtest::DialogText(d, IDC_MATRIX_DIVISOR), "9");
            orvtest::PressButton(d, IDC_MATRIX_APPLY);
            // Captured while the dialog is open, since Cancel puts the old pixels back.
            afterFirst = Pixels();
            // Cell 24 is the centre of the 7 x 7 matrix: row 3, column 3, 7 * 3 + 3.
            orvtest::TypeInto(d, IDC_MATRIX_FIRST + 24, "-3");
            orvtest::TypeInto(d, IDC_MATRIX_DIVISOR, "2");
            orvtest::TypeInto(d, IDC_MATRIX_BIAS, "300");
            orvtest::PressButton(d, IDC_MATRIX_APPLY);
            afterSecond = Pixels();
            orvtest::PressButton(d, IDCANCEL);
        });
    EXPECT_EQ(afterFirst, Expected(Shipped("Bluer"), before));
    scan::FilterMatrix edited = Shipped("Bluer");
    edited.v[24] = -3;
    edited.v[49] = 2;
    edited.v[50] = 300;
    EXPECT_EQ(afterSecond, Expected(edited, before)) << "the second Apply replaces the first";
    EXPECT_EQ(Pixels(), before);
    // Neither Apply may leave a page behind once the dialog is cancelled.
    EXPECT_EQ(gUndo.current, page);
    CloseMainWindow(main);
}

TEST(MatrixDialog, CellsTakeTheDocumentedValues) {
    HWND main = MainWithFilters("filters_dialog_cells");
    ASSERT_TRUE(main);
    ASSERT_TRUE(iwtest::NewImage(9, 9, 24));
    FillRandom(4);
    const std::vector<BYTE> before = Pixels();
    const int page = gUndo.current;
    orvtest::RunDialogScript(
        "IDD_MATRIX_EDIT", IDC_MATRIX_LIST,
        [main] { return OnFilterDialogCommand(main, IDM_FILTER_DIALOG, 0, 0), INT_PTR(1); },
        [&](HWND d) {
            struct Case {
                const char* text;
                int32_t value;
            };
            // Numbers above 32000 become 0, while -50000 is kept as it is. Text that is not wholly
            // a number counts as 0, so "12x" does not give 12.
            const Case cases[] = {{"32001", 0}, {"32000", 32000}, {"-50000", -50000},
                                  {"", 0},      {"12x", 0},       {"-", 0}};
            for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
                orvtest::TypeInto(d, IDC_MATRIX_FIRST + 3, cases[i].text);
                // Read with the dialog still open and no button pressed: typing alone must update
                // the matrix, with cell 3 going to value 3.
                EXPECT_EQ(gFilters.matrix.v[3], cases[i].value) << i;
            }
            // Choosing another filter shows its numbers.
            const LRESULT at = SendDlgItemMessageA(d, IDC_MATRIX_LIST, CB_FINDSTRINGEXACT,
                                                   WPARAM(-1), LPARAM("Negative"));
            SendDlgItemMessageA(d, IDC_MATRIX_LIST, CB_SETCURSEL, WPARAM(at), 0);
            // CB_SETCURSEL sends no notification to the parent, so the one a user's choice would
            // cause is sent by hand.
            SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDC_MATRIX_LIST, CBN_SELENDOK),
                         LPARAM(GetDlgItem(d, IDC_MATRIX_LIST)));
            EXPECT_EQ(orvtest::DialogText(d, IDC_MATRIX_BIAS), "410");
            EXPECT_EQ(orvtest::DialogText(d, IDC_MATRIX_FIRST + 24), "-1");
            orvtest::PressButton(d, IDOK); // OK without Apply filters
        });
    // The expected matrix is the plain "Negative": choosing it must also have replaced the value
    // typed into cell 3 above.
    EXPECT_EQ(Pixels(), Expected(Shipped("Negative"), before));
    EXPECT_EQ(gUndo.current, page + 1);
    CloseMainWindow(main);
}

// SaveAs through the new-name dialog: a plain name is written beside the
// others; names that would leave the folder are refused with a message.
TEST(MatrixDialog, SaveAsWritesPlainNamesOnly) {
    HWND main = MainWithFilters("filters_dialog_save");
    ASSERT_TRUE(main);
    ASSERT_TRUE(iwtest::NewImage(9, 9, 24));
    const std::string dir = gUi.programDirectory;
    struct Case {
        const char* name;
        bool saved;
    };
    const Case cases[] = {{"Mine", true},       {"..\\Escaped", false}, {"..", false},
                          {"C:Escaped", false}, {"sub/Escaped", false}, {"NUL", false},
                          {"com1.txt", false}};
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        // Only a refused name brings up a message box, so an answer is arranged just for those
        // rounds.
        if (!cases[i].saved) orvtest::ExpectMessageBox(IDOK);
        orvtest::RunDialogScript(
            "IDD_MATRIX_EDIT", IDC_MATRIX_LIST,
            [main] { return OnFilterDialogCommand(main, IDM_FILTER_DIALOG, 0, 0), INT_PTR(1); },
            [&](HWND d) {
                orvtest::TypeInto(d, IDC_MATRIX_BIAS, "77");
                gNewName = cases[i].name;
                gNewNameSeen.clear();
                // Started before the button is pressed, because the press does not return until
                // the new-name dialog has been answered.
                SetTimer(nullptr, 0, 5, AnswerNewName);
                orvtest::PressButton(d, IDC_MATRIX_SAVE_AS);
                // The offered name is the filter the dialog opened on, also in the rounds after
                // "Mine" has joined the list.
                EXPECT_EQ(gNewNameSeen, "Bluer") << i;
                orvtest::PressButton(d, IDCANCEL);
            });
        const auto boxes = orvtest::TakeMessageBoxes();
        EXPECT_EQ(boxes.size(), cases[i].saved ? 0u : 1u) << i;
    }
    const std::vector<uint8_t> mine = orvtest::ReadFileBytes(dir + "\\Filters\\Mine.flt");
    ASSERT_EQ(mine.size(), 204u);
    // The bias is value 50 and so starts at byte 200, low byte first; 77 fits in that byte. It
    // shows that SaveAs writes the edited numbers and not those of the filter it started from.
    EXPECT_EQ(mine[200], 77);
    // These are places where a refused name could have ended up: "..\Escaped" leads from Filters
    // to the program directory, "sub/Escaped" would need a folder of its own, and the last check
    // looks one level further up.
    EXPECT_EQ(GetFileAttributesA((dir + "\\Escaped.flt").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesA((dir + "\\Filters\\sub").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesA((dir + "\\..\\Escaped.flt").c_str()), INVALID_FILE_ATTRIBUTES);
    CloseMainWindow(main);
}

TEST(MatrixDialog, AFailedSaveSaysSoAndKeepsTheOldFile) {
    HWND main = MainWithFilters("filters_save_fails");
    ASSERT_TRUE(main);
    const std::string path = std::string(gUi.programDirectory) + "\\Filters\\Edge.flt";
    const std::vector<uint8_t> old = orvtest::ReadFileBytes(path);
    ASSERT_EQ(old.size(), 204u);
    // Held open without sharing, the old file cannot be replaced.
    HANDLE held = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    // All 51 values become 5, so a file that was overwritten after all would differ from the old
    // bytes.
    for (int i = 0; i < 51; ++i)
        SetFilterValue(i, 5);
    SetNewFilterName("Edge");
    orvtest::ExpectMessageBox(IDOK);
    EXPECT_FALSE(SaveFilterFile());
    // Closed before the file is read again below: a handle opened with share mode 0 keeps out
    // other readers too.
    CloseHandle(held);
    const auto boxes = orvtest::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "File error");
    EXPECT_EQ(boxes[0].text, path);
    EXPECT_EQ(orvtest::ReadFileBytes(path), old);
    // No temporary file is left behind.
    EXPECT_EQ(orvtest::FolderEntries(std::string(gUi.programDirectory) + "\\Filters").size(), 33u);
    CloseMainWindow(main);
}
