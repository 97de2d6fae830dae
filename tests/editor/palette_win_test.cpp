// The colour map (LOCKDLG) driven inside its modal loop, Load and Save
// Palette through stand-in file dialogs, and the bits-per-pixel dialog and
// its conversion chains, read back by independent tools.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "imageio/write.h"
#include "pickers/pickers.h"
#include "pickers/colour_dialog.h"
#include "commands/bits_core.h"
#include "commands/commands.h"
#include "dialog_script.h"
#include "document/colours.h"
#include "fileio/fileio.h"
#include "fileio/prefs.h"
#include "image_util.h"
#include "imagewin_test_util.h"
#include "msgbox_hook.h"
#include "oracle.h"
#include "orv/lockedblock.h"
#include "shell/bars.h"

namespace {

using iwtest::CloseMainWindow;
using iwtest::Pixel;
using orvtest::DialogText;
using orvtest::PressButton;

// A w x h image of the depth choice with pages reset, on the real main
// window.
bool MakeImage(int w, int h, int depthChoice) {
    if (!edtest::NewImage(w, h, depthChoice)) return false;
    // Resetting the pages after the image is made puts gUndo.newest at 0, so the counts tested
    // later belong to the test's own actions. If NewImage fails, the function returns before this
    // and the caller's ASSERT ends the test.
    ResetPages();
    return true;
}

// Takes red, green, blue but stores them in the table's order of blue, green, red and a zero
// reserved byte. The entry is written while the lock object is alive, and the display palette is
// not touched here, so a caller that needs it must rebuild it.
void SetEntry(int i, BYTE r, BYTE g, BYTE b) {
    orv::LockedInfo lock(gDocument.image.info);
    lock.data->colors[i] = {b, g, r, 0};
}

// Gives back a copy of the header and its colour table, so a table read before a command can be
// compared with one read after it. The block starts zeroed.
orv::InfoBlock Header() {
    orv::InfoBlock block{};
    ImageReadHeader(gDocument.image, &block);
    return block;
}

// Copies the first n entries, so n must not be more than the header's table holds; the tests go up
// to 256. It also works on a 24-bit image, where the table holds the tool colours.
std::vector<orv::RgbQuad> Table(int n) {
    const orv::InfoBlock b = Header();
    return std::vector<orv::RgbQuad>(b.colors, b.colors + n);
}

// Compares the sizes first, which keeps the index within both vectors. The reserved byte of an
// entry is left out of the comparison.
bool SameTable(const std::vector<orv::RgbQuad>& a, const std::vector<orv::RgbQuad>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].rgbRed != b[i].rgbRed || a[i].rgbGreen != b[i].rgbGreen ||
            a[i].rgbBlue != b[i].rgbBlue)
            return false;
    return true;
}

// A table whose entries all differ.
void FillDistinctTable(int n) {
    // Entry 40 becomes (40, 215, 24), since 7 * 40 = 280 and 280 & 0xFF = 24. Red alone already
    // tells the entries apart for n up to 256, and the three channels follow different rules so
    // that an exchange of channels would show.
    for (int i = 0; i < n; ++i)
        SetEntry(i, BYTE(i), BYTE(255 - i), BYTE((i * 7) & 0xFF));
    // SetEntry writes the image's table alone, so the display palette is rebuilt once after the
    // whole loop.
    RebuildDisplayPalette(0);
}

// Opens the map through OpenColourMap and runs the script inside its modal loop. The script has to
// end by pressing OK or Cancel, because the call comes back when the dialog closes. A lock of 0
// leaves the slot buttons usable.
INT_PTR RunMap(int lock, std::function<void(HWND)> script) {
    return orvtest::RunDialogScript(
        "LOCKDLG", IDC_MAP_UNDO, [lock] { return OpenColourMap(nullptr, lock); },
        std::move(script));
}

// Packs a client position the way mouse messages carry it: x in the low word, y in the high word.
LPARAM At(int x, int y) {
    return MAKELPARAM(x, y);
}

// The centre of a cell of the grid.
LPARAM CellPoint(int cell) {
    // Cells lie 20 pixels apart, 16 to a row, starting at 9, and 8 more reaches the middle. Cell
    // 17 is column 1 of row 1 and gives (37, 37); cell 33 is column 1 of row 2 and gives (37, 57).
    return At(9 + 20 * (cell % 16) + 8, 9 + 20 * (cell / 16) + 8);
}

COLORREF gChosen;
int gChooseCalls;
// Answers at once without opening a window, so a script that double-clicks a cell goes straight on
// to its next step.
COLORREF ChooseStandIn(HWND, COLORREF, COLORREF*) {
    ++gChooseCalls;
    return gChosen;
}

// Brings up the main window and puts the shared editor state at a known start, then undoes this
// when the test ends. Tests create it first and check main before they use it. The destructor also
// runs when an ASSERT leaves the test early.
struct MainFixture {
    HWND main;
    explicit MainFixture(const char* name) : main(iwtest::MakeMainWindow(name)) {
        SetColourMapSlot(kSlotPen);
        ResetColourSlots();
        ResetPaletteCommands();
        gChooseColour = ChooseStandIn;
        gChooseCalls = 0;
        // Drops boxes left from before, so that a test's check of the message boxes sees its own.
        orvtest::TakeMessageBoxes();
    }
    ~MainFixture() {
        gChooseColour = CMUColor;
        ResetColourSlots();
        SetColourMapSlot(kSlotPen);
        CloseMainWindow(main);
    }
};

} // namespace

// A 1-bit table has two entries, so the grid offers cells 0 and 1. With cells 20 pixels wide from
// x = 9, x = 60 falls in column 2 and x = 30 in column 1. The pen starts at 0, so the first run
// shows the click was ignored and the second that a valid cell is taken.
TEST(ColourMap, OneBitImageShowsTwoCellsAndIgnoresTheThird) {
    MainFixture f("map_onebit");
    ASSERT_TRUE(f.main);
    ASSERT_TRUE(MakeImage(4, 4, 1));
    RunMap(0, [](HWND d) {
        SendMessageA(d, WM_LBUTTONUP, 0, At(60, 15)); // the third cell: none
        PressButton(d, IDOK);
    });
    EXPECT_EQ(SlotIndex(kSlotPen), 0);
    RunMap(0, [](HWND d) {
        SendMessageA(d, WM_LBUTTONUP, 0, At(30, 15));
        PressButton(d, IDOK);
    });
    EXPECT_EQ(SlotIndex(kSlotPen), 1);
    EXPECT_EQ(gUndo.newest, 0); // choosing slots records nothing
}

TEST(ColourMap, SlotIndicesPastTheTableGoBackToZeroWhenItOpens) {
    MainFixture f("map_clamp");
    ASSERT_TRUE(f.main);
    ASSERT_TRUE(MakeImage(4, 4, 4));
    // A 4-bit table has entries 0 to 15, so 16 is the first index outside it and 15 the last one
    // inside. 200 is far past the end.
    SetSlotIndex(kSlotPen, 16);
    SetSlotIndex(kSlotBrush, 15);
    SetSlotIndex(kSlotBackground, 200);
    // The map is closed with Cancel, which shows that the indices are corrected when it opens and
    // are not put back afterwards.
    RunMap(0, [](HWND d) { PressButton(d, IDCANCEL); });
    EXPECT_EQ(SlotIndex(kSlotPen), 0);
    EXPECT_EQ(SlotIndex(kSlotBrush), 15);
    EXPECT_EQ(SlotIndex(kSlotBackground), 0);
}

TEST(ColourMap, UsageCountsEveryIndexOfTheImage) {
    MainFixture f("map_usage");
    ASSERT_TRUE(f.main);
    ASSERT_TRUE(MakeImage(7, 5, 8));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            Pixel(x, y)[0] = 3;
    // Of the 7 * 5 = 35 pixels, three are changed from index 3: one to 200 and two to 9. That
    // leaves 32, and the counts 32 + 1 + 2 add up to the whole image.
    Pixel(2, 2)[0] = 200;
    Pixel(6, 4)[0] = 9;
    Pixel(0, 0)[0] = 9;
    // unused starts at 1 and the others at 0, so none of the expected counts can pass by its
    // starting value.
    uint32_t three = 0, used200 = 0, nine = 0, unused = 1;
    RunMap(0, [&](HWND d) {
        // The counts are read inside the script because they are asked of the open dialog's
        // window.
        three = ColourMapUsage(d, 3);
        used200 = ColourMapUsage(d, 200);
        nine = ColourMapUsage(d, 9);
        unused = ColourMapUsage(d, 4);
        PressButton(d, IDCANCEL);
    });
    EXPECT_EQ(three, 32u);
    EXPECT_EQ(used200, 1u);
    EXPECT_EQ(nine, 2u);
    EXPECT_EQ(unused, 0u);
}

TEST(ColourMap, EditingAnEntryThenUndoOrCancelRestoresTheTable) {
    MainFixture f("map_undo");
    ASSERT_TRUE(f.main);
    ASSERT_TRUE(MakeImage(4, 4, 8));
    FillDistinctTable(256);
    const auto before = Table(256);
    gChosen = RGB(1, 2, 3);
    // Both flags start at the opposite of what is expected, so the checks fail if the script does
    // not reach them.
    bool undoEnabledAfterEdit = false, undoEnabledAfterUndo = true;
    std::vector<orv::RgbQuad> edited;
    RunMap(0, [&](HWND d) {
        SendMessageA(d, WM_LBUTTONDBLCLK, 0, CellPoint(5));
        // The table is read while the dialog is still open: an edit goes into the image at once
        // and does not wait for OK.
        edited = Table(256);
        undoEnabledAfterEdit = IsWindowEnabled(GetDlgItem(d, IDC_MAP_UNDO)) != 0;
        PressButton(d, IDC_MAP_UNDO);
        undoEnabledAfterUndo = IsWindowEnabled(GetDlgItem(d, IDC_MAP_UNDO)) != 0;
        // OK after Undo must count as no change, so no page is recorded although the dialog was
        // not cancelled.
        PressButton(d, IDOK);
    });
    EXPECT_EQ(gChooseCalls, 1);
    EXPECT_EQ(edited[5].rgbRed, 1);
    EXPECT_EQ(edited[5].rgbGreen, 2);
    EXPECT_EQ(edited[5].rgbBlue, 3);
    EXPECT_TRUE(undoEnabledAfterEdit);
    EXPECT_FALSE(undoEnabledAfterUndo);
    EXPECT_TRUE(SameTable(Table(256), before));
    EXPECT_EQ(gUndo.newest, 0);

    // Here Cancel itself has to take the edit back, with no press of Undo before it.
    RunMap(0, [&](HWND d) {
        SendMessageA(d, WM_LBUTTONDBLCLK, 0, CellPoint(9));
        PressButton(d, IDCANCEL);
    });
    EXPECT_TRUE(SameTable(Table(256), before));
    EXPECT_EQ(gUndo.newest, 0);
}

// The colour dialog cancelled (it gives the entry's colour back): nothing
// changed, so OK records no page and the image stays unmodified.
TEST(ColourMap, ACancelledEntryEditChangesNothing) {
    MainFixture f("map_edit_cancelled");
    ASSERT_TRUE(f.main);
    ASSERT_TRUE(MakeImage(4, 4, 8));
    FillDistinctTable(256);
    const auto before = Table(256);
    // Stands for a cancelled colour dialog by returning the colour it was given. It still counts
    // the call, and the fixture's destructor removes it.
    gChooseColour = [](HWND, COLORREF initial, COLORREF*) {
        ++gChooseCalls;
        return initial;
    };
    bool undoEnabled = true;
    RunMap(0, [&](HWND d) {
        SendMessageA(d, WM_LBUTTONDBLCLK, 0, CellPoint(5));
        undoEnabled = IsWindowEnabled(GetDlgItem(d, IDC_MAP_UNDO)) != 0;
        PressButton(d, IDOK);
    });
    // One call proves that the double-click reached the colour dialog, so the unchanged table is
    // not the result of a missed cell.
    EXPECT_EQ(gChooseCalls, 1);
    EXPECT_FALSE(undoEnabled);
    EXPECT_TRUE(SameTable(Table(256), before));
    EXPECT_EQ(gUndo.newest, 0);
    EXPECT_FALSE(gDocument.modified);
}

// Cell 17 lies in the second row, so the row part of the hit test is used as well. The edit must
// show in three places after OK: the image's table, one undo page and the display palette.
TEST(ColourMap, EditingAnEntryAndOkRecordsOnePage) {
    MainFixture f("map_ok");
    ASSERT_TRUE(f.main);
    ASSERT_TRUE(MakeImage(4, 4, 8));
    FillDistinctTable(256);
    gChosen = RGB(250, 0, 7);
    RunMap(0, [](HWND d) {
        SendMessageA(d, WM_LBUTTONDBLCLK, 0, CellPoint(17));
        PressButton(d, IDOK);
    });
    const auto t = Table(256);
    EXPECT_EQ(t[17].rgbRed, 250);
    EXPECT_EQ(t[17].rgbBlue, 7);
    EXPECT_EQ(gUndo.newest, 1);
    PALETTEENTRY e{};
    ASSERT_TRUE(gDocument.displayPalette);
    // The display palette is a separate GDI object, so it is read on its own: the new colour must
    // have reached it as well as the image's table.
    GetPaletteEntries(gDocument.displayPalette, 17, 1, &e);
    EXPECT_EQ(e.peRed, 250);
    EXPECT_EQ(e.peBlue, 7);
}

// At 24 bits a slot takes a colour and not a table index. The slot is read inside the script after
// each action, before the dialog closes, to show that the choice takes effect at once and that
// Cancel does not withdraw it.
TEST(ColourMap, TrueColourCellsAndCustomColourSetTheSlotAtOnce) {
    MainFixture f("map_true");
    ASSERT_TRUE(f.main);
    ASSERT_TRUE(MakeImage(4, 4, 24));
    COLORREF afterClick = 0, afterCustom = 0;
    bool imageColoursEnabled = false;
    orv::RgbQuad cell3{};
    gChosen = RGB(9, 8, 7);
    RunMap(0, [&](HWND d) {
        imageColoursEnabled = IsWindowEnabled(GetDlgItem(d, IDC_MAP_IMAGE_COLORS)) != 0;
        PressButton(d, IDC_MAP_SPECTRUM); // the 3-3-2 palette: entry 3 is (96, 0, 0)
        cell3 = Table(4)[3];
        SendMessageA(d, WM_LBUTTONUP, 0, CellPoint(3));
        afterClick = SlotColour(kSlotPen);
        PressButton(d, IDC_MAP_CUSTOM_COLOR);
        afterCustom = SlotColour(kSlotPen);
        PressButton(d, IDCANCEL);
    });
    EXPECT_TRUE(imageColoursEnabled);
    // With red in the low three bits of the 3-3-2 index, entry 3 has red level 3, and 3 * 32 = 96,
    // with green and blue 0.
    EXPECT_EQ(cell3.rgbRed, 96);
    EXPECT_EQ(afterClick, RGB(96, 0, 0));
    EXPECT_EQ(afterCustom, RGB(9, 8, 7));
    // Colours given to slots stay after Cancel.
    EXPECT_EQ(SlotColour(kSlotPen), RGB(9, 8, 7));
}

TEST(ColourMap, SlotButtonsAndTheLock) {
    MainFixture f("map_lock");
    ASSERT_TRUE(f.main);
    ASSERT_TRUE(MakeImage(4, 4, 8));
    bool radioEnabled = true;
    int index = -1;
    // The slot is set to the pen first, so the reserved button found checked in the dialog must be
    // the picker's doing.
    SetColourMapSlot(kSlotPen);
    int picked = 0;
    orvtest::RunDialogScript(
        "LOCKDLG", IDC_MAP_UNDO,
        [&] { return INT_PTR(picked = PickPaletteIndex(nullptr, &index)); },
        [&](HWND d) {
            radioEnabled = IsWindowEnabled(GetDlgItem(d, IDC_MAP_SLOT_PEN)) != 0;
            EXPECT_EQ(IsDlgButtonChecked(d, IDC_MAP_SLOT_RESERVED), BST_CHECKED);
            SendMessageA(d, WM_LBUTTONUP, 0, CellPoint(7));
            PressButton(d, IDOK);
        });
    EXPECT_FALSE(radioEnabled);
    EXPECT_EQ(picked, 1);
    EXPECT_EQ(index, 7);
    EXPECT_EQ(SlotIndex(kSlotReserved), 7);
    // The pen keeps its index because the locked map writes to the reserved slot.
    EXPECT_EQ(SlotIndex(kSlotPen), 0);

    // Unlocked, a slot button moves the choice to its slot.
    SetColourMapSlot(kSlotPen);
    RunMap(0, [](HWND d) {
        // The button after the pen's belongs to the brush. It is checked and then pressed, so that
        // both the radio group and the dialog's slot move before cell 33 is clicked.
        CheckRadioButton(d, IDC_MAP_SLOT_PEN, IDC_MAP_SLOT_RESERVED, IDC_MAP_SLOT_PEN + 1);
        PressButton(d, IDC_MAP_SLOT_PEN + 1);
        SendMessageA(d, WM_LBUTTONUP, 0, CellPoint(33));
        PressButton(d, IDOK);
    });
    EXPECT_EQ(ColourMapSlot(), kSlotBrush);
    EXPECT_EQ(SlotIndex(kSlotBrush), 33);
    EXPECT_EQ(SlotIndex(kSlotPen), 0);
}

TEST(ColourMap, WithoutAnImageNothingOpens) {
    MainFixture f("map_none");
    ASSERT_TRUE(f.main);
    FreeImage(1);
    // Called directly and not through RunMap, since no dialog appears for a script to drive. The
    // call must come back by itself with 0.
    EXPECT_EQ(OpenColourMap(nullptr, 0), 0);
}

// The style bar's button keeps the pen or brush slot; others go back to the
// pen. The preferences' Get Color reaches the colour map.
TEST(ColourMap, StyleBarButtonAndPreferencesPicker) {
    MainFixture f("map_stylebar");
    ASSERT_TRUE(f.main);
    ASSERT_TRUE(MakeImage(4, 4, 8));
    // The preferences reach the colour map through this function pointer, so comparing it with
    // PickPaletteIndex checks the connection without opening the preferences.
    EXPECT_EQ(gTestSeamPickPaletteIndex, &PickPaletteIndex);
    struct Row {
        int before, after;
    };
    // Each row gives the slot before the button is pressed and the slot expected after it. Pen and
    // brush stay; background and reserved turn into the pen.
    static const Row kRows[] = {{kSlotPen, kSlotPen},
                                {kSlotBrush, kSlotBrush},
                                {kSlotBackground, kSlotPen},
                                {kSlotReserved, kSlotPen}};
    for (size_t i = 0; i < sizeof kRows / sizeof kRows[0]; ++i) {
        SetColourMapSlot(kRows[i].before);
        bool locked = true;
        orvtest::RunDialogScript(
            "LOCKDLG", IDC_MAP_UNDO,
            [] {
                // SendMessageA returns after the command's dialog has closed, so the script runs
                // inside this call.
                SendMessageA(gBars.styleBar, WM_COMMAND, IDM_PALETTE_BOX, 0);
                return INT_PTR(0);
            },
            [&](HWND d) {
                // An enabled pen button means the map was opened unlocked. locked starts as true,
                // so the check fails if the script does not run.
                locked = !IsWindowEnabled(GetDlgItem(d, IDC_MAP_SLOT_PEN));
                PressButton(d, IDCANCEL);
            });
        EXPECT_FALSE(locked) << "row " << i;
        EXPECT_EQ(ColourMapSlot(), kRows[i].after) << "row " << i;
    }
}

namespace {

std::string gDialogFile;
int gDialogType;
int gDialogMode;
std::string gDialogTitle, gDialogStartName;

// Plays the user in the file dialog. An empty gDialogFile means Cancel: it returns FALSE and
// leaves the file buffer alone, though what the command passed in is still recorded.
BOOL FileDialogStandIn(OPENFILENAMEA* ofn, int mode) {
    gDialogMode = mode;
    gDialogTitle = ofn->lpstrTitle ? ofn->lpstrTitle : "";
    // The name on offer has to be saved before the copy below overwrites the same buffer.
    gDialogStartName = ofn->lpstrFile;
    if (gDialogFile.empty()) return FALSE;
    // lstrcpynA cuts a longer path to nMaxFile characters, counting the terminator, so the
    // command's buffer cannot overflow.
    lstrcpynA(ofn->lpstrFile, gDialogFile.c_str(), int(ofn->nMaxFile));
    ofn->nFilterIndex = DWORD(gDialogType);
    return TRUE;
}

struct DialogStandIn {
    BOOL (*saved)(OPENFILENAMEA*, int);
    DialogStandIn() : saved(gRunPaletteFileDialog) { gRunPaletteFileDialog = FileDialogStandIn; }
    ~DialogStandIn() { gRunPaletteFileDialog = saved; }
};

// The choice stays in force until the next call, so several commands in a row can use one file.
void Choose(const std::string& file, int type) {
    gDialogFile = file;
    gDialogType = type;
}

// Works on its own copy of the path. The commands and the expected message texts then use the same
// backslash form.
std::string Windows(std::string path) {
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

} // namespace

// Saved from an image and loaded into a fresh one of the same depth, the
// table comes back identically, and saving it again gives the same file.
TEST(PaletteFiles, SaveAndLoadRoundTripInAllThreeFormats) {
    MainFixture f("pal_roundtrip");
    ASSERT_TRUE(f.main);
    DialogStandIn standIn;
    static const char* const kExt[3] = {".kpb", ".kpa", ".pal"};
    struct Row {
        int type, depth;
    };
    static const Row kRows[] = {{1, 8}, {2, 8}, {3, 8}, {1, 4}, {2, 4}, {3, 4}, {1, 1}, {3, 1}};
    for (size_t i = 0; i < sizeof kRows / sizeof kRows[0]; ++i) {
        const Row& r = kRows[i];
        // Depths 8, 4 and 1 give tables of 256, 16 and 2 entries.
        const int n = 1 << r.depth;
        ASSERT_TRUE(MakeImage(5, 3, r.depth)) << "row " << i;
        FillDistinctTable(n);
        const auto saved = Table(n);
        const std::string stem = Windows(orvtest::TempPath("roundtrip" + std::to_string(i)));
        // The path is given without an extension. The file is then looked for under the extension
        // of its type, so the save must have added it.
        Choose(stem, r.type);
        OnSavePaletteCommand(f.main, IDM_SAVE_PALETTE, 0, 0);
        const std::string file = stem + kExt[r.type - 1];
        const auto bytes = orvtest::ReadFileBytes(file);
        ASSERT_FALSE(bytes.empty()) << "row " << i;

        // A new image brings its own table, so the saved colours can only come back from the file.
        ASSERT_TRUE(MakeImage(5, 3, r.depth)) << "row " << i;
        Choose(file, r.type);
        OnLoadPaletteCommand(f.main, IDM_LOAD_PALETTE, 0, 0);
        EXPECT_EQ(gDocument.image.logicalDepth, r.depth) << "row " << i;
        EXPECT_TRUE(SameTable(Table(n), saved)) << "row " << i;
        // MakeImage has reset the pages, so 1 is the single page recorded by the load.
        EXPECT_EQ(gUndo.newest, 1) << "row " << i;

        const std::string again = Windows(orvtest::TempPath("again" + std::to_string(i)));
        Choose(again, r.type);
        OnSavePaletteCommand(f.main, IDM_SAVE_PALETTE, 0, 0);
        // Comparing whole files goes further than SameTable: everything written besides the
        // colours must also come out the same the second time.
        EXPECT_EQ(orvtest::ReadFileBytes(again + kExt[r.type - 1]), bytes) << "row " << i;
    }
    EXPECT_TRUE(orvtest::TakeMessageBoxes().empty());
}

TEST(PaletteFiles, SaveNamesCounterAndExtension) {
    MainFixture f("pal_names");
    ASSERT_TRUE(f.main);
    DialogStandIn standIn;
    ASSERT_TRUE(MakeImage(4, 4, 8));
    const std::string dir = Windows(orvtest::TempPath("palnames"));
    CreateDirectoryA(dir.c_str(), nullptr);
    // The chosen name is the one the dialog offers, so saving uses up number 1 and the counter
    // goes to 2.
    Choose(dir + "\\Untiled1", 2);
    OnSavePaletteCommand(f.main, IDM_SAVE_PALETTE, 0, 0);
    EXPECT_EQ(gDialogMode, 1);
    EXPECT_EQ(gDialogTitle, "Save palette As");
    EXPECT_EQ(gDialogStartName, "Untiled1");
    EXPECT_EQ(PaletteCounter(), 2);
    EXPECT_NE(GetFileAttributesA((dir + "\\Untiled1.kpa").c_str()), INVALID_FILE_ATTRIBUTES);
    // The type picked in the dialog is remembered with the new-image settings.
    EXPECT_EQ(gDocument.newImage.paletteFileType, 2);

    // A name of the user's own leaves the counter at 2, although the dialog had offered Untiled2.
    // Since the name already ends in .pal, the file must appear under exactly that name.
    Choose(dir + "\\mine.pal", 3);
    OnSavePaletteCommand(f.main, IDM_SAVE_PALETTE, 0, 0);
    EXPECT_EQ(gDialogStartName, "Untiled2");
    EXPECT_EQ(PaletteCounter(), 2);
    EXPECT_NE(GetFileAttributesA((dir + "\\mine.pal").c_str()), INVALID_FILE_ATTRIBUTES);

    // Cancel writes nothing and counts nothing.
    Choose("", 1);
    OnSavePaletteCommand(f.main, IDM_SAVE_PALETTE, 0, 0);
    EXPECT_EQ(PaletteCounter(), 2);
    EXPECT_TRUE(orvtest::TakeMessageBoxes().empty());
}

// A palette file that cannot be written is reported with message 8012 and
// the old file stays as it was.
TEST(PaletteFiles, FailedSaveIsReportedAndKeepsTheOldFile) {
    MainFixture f("pal_fail");
    ASSERT_TRUE(f.main);
    DialogStandIn standIn;
    ASSERT_TRUE(MakeImage(4, 4, 8));
    const std::string path = Windows(orvtest::TempPath("held.kpb"));
    const std::vector<uint8_t> old = {'o', 'l', 'd'};
    ASSERT_TRUE(orvtest::WriteFileBytes(path, old));
    // The file is held open with read sharing alone, so while the handle lives nobody can open it
    // for writing, delete it or replace it.
    HANDLE held = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    Choose(path, 1);
    // The answer is lined up beforehand because the box comes up inside the command, which would
    // otherwise wait for a user.
    orvtest::ExpectMessageBox(IDOK);
    OnSavePaletteCommand(f.main, IDM_SAVE_PALETTE, 0, 0);
    // The handle is released once the save has failed, and the old bytes are then read back to
    // show that the failed attempt left them whole.
    CloseHandle(held);
    EXPECT_EQ(orvtest::ReadFileBytes(path), old);
    auto boxes = orvtest::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Error, while saving a file\n" + path);

    // A folder that does not exist is reported the same way.
    const std::string missing = Windows(orvtest::TempPath("no-such-folder")) + "\\x.kpb";
    Choose(missing, 1);
    orvtest::ExpectMessageBox(IDOK);
    OnSavePaletteCommand(f.main, IDM_SAVE_PALETTE, 0, 0);
    EXPECT_EQ(orvtest::TakeMessageBoxes().size(), 1u);
}

TEST(PaletteFiles, TrueColourImages) {
    MainFixture f("pal_true");
    ASSERT_TRUE(f.main);
    DialogStandIn standIn;
    ASSERT_TRUE(MakeImage(4, 4, 24));
    orvtest::ExpectMessageBox(IDOK);
    // A file is set all the same. The command must stop at the message and not go on to save a
    // palette.
    Choose(Windows(orvtest::TempPath("never")), 1);
    OnSavePaletteCommand(f.main, IDM_SAVE_PALETTE, 0, 0);
    auto boxes = orvtest::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "This image 24 bpp have not a color table");
    EXPECT_EQ(boxes[0].caption, "Info");

    // Answering No to the question changes nothing.
    const std::string ramp = orvtest::SourcePath("tests/orvlib/data/ramp256.kpb");
    Choose(Windows(ramp), 1);
    // Taken before the question, since a 24-bit image has a table too and No must leave it alone.
    const auto before = Table(256);
    orvtest::ExpectMessageBox(IDNO);
    OnLoadPaletteCommand(f.main, IDM_LOAD_PALETTE, 0, 0);
    EXPECT_TRUE(SameTable(Table(256), before));
    EXPECT_EQ(gUndo.newest, 0);
    EXPECT_EQ(orvtest::TakeMessageBoxes().size(), 1u);

    // Yes loads the palette as the tool colours: the table, not the pixels.
    orvtest::ExpectMessageBox(IDYES);
    OnLoadPaletteCommand(f.main, IDM_LOAD_PALETTE, 0, 0);
    const orv::RgbQuad five = Table(256)[5];
    // The three channels differ, so loading the file with red and blue exchanged would fail here.
    EXPECT_EQ(five.rgbRed, 5);
    EXPECT_EQ(five.rgbGreen, 35);
    EXPECT_EQ(five.rgbBlue, 250);
    // The depth stays 24 because the loaded table serves the tools and not the pixels. The change
    // is still recorded as one page.
    EXPECT_EQ(gDocument.image.logicalDepth, 24);
    EXPECT_EQ(gUndo.newest, 1);
    orvtest::TakeMessageBoxes();
}

// A two-colour file over a 256-colour image makes it 1 bit deep, and the
// colour slots follow the smaller table.
TEST(PaletteFiles, LoadingFewerColoursLowersTheDepthAndClampsTheSlots) {
    MainFixture f("pal_two");
    ASSERT_TRUE(f.main);
    DialogStandIn standIn;
    ASSERT_TRUE(MakeImage(4, 4, 8));
    // Index 1 is the last that fits a table of two colours, so it must stay; 100 does not fit and
    // goes to 0.
    SetSlotIndex(kSlotPen, 1);
    SetSlotIndex(kSlotBrush, 100);
    Choose(Windows(orvtest::SourcePath("tests/orvlib/data/two.kpb")), 1);
    OnLoadPaletteCommand(f.main, IDM_LOAD_PALETTE, 0, 0);
    EXPECT_EQ(gDocument.image.logicalDepth, 1);
    EXPECT_EQ(SlotIndex(kSlotPen), 1);
    EXPECT_EQ(SlotIndex(kSlotBrush), 0);
    EXPECT_EQ(gUndo.newest, 1);
    EXPECT_TRUE(orvtest::TakeMessageBoxes().empty());
}

// Loading a palette changes the whole image: a floating selection goes
// down first, so no pixel keeps an index past the new, smaller table.
TEST(PaletteFiles, LoadingPutsAFloatingSelectionDownFirst) {
    MainFixture f("pal_floating");
    ASSERT_TRUE(f.main);
    DialogStandIn standIn;
    ASSERT_TRUE(MakeImage(16, 16, 8));
    FillDistinctTable(256);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            Pixel(x, y)[0] = BYTE(x + 16 * y);
    SendMessageA(f.main, WM_COMMAND, IDM_SELECT_ALL, 0);
    // The test has meaning only if Select All really leaves a floating selection, so this is
    // checked first.
    ASSERT_TRUE(FloatingSelection());
    Choose(Windows(orvtest::SourcePath("tests/orvlib/data/two.kpb")), 1);
    OnLoadPaletteCommand(f.main, IDM_LOAD_PALETTE, 0, 0);
    EXPECT_EQ(gDocument.image.logicalDepth, 1);
    EXPECT_FALSE(FloatingSelection());
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_LE(Pixel(x, y)[0], 1) << x << "," << y;
    orvtest::TakeMessageBoxes();
}

namespace {

// Goes in through the menu command and not the conversion itself, so the dialog's OK and Cancel
// decide what happens. As with RunMap, the script must close the dialog.
INT_PTR RunBits(HWND main, std::function<void(HWND)> script) {
    return orvtest::RunDialogScript(
        "IDD_NBIT", IDC_NBIT_LOCK_HIGHEST,
        [main] { return INT_PTR(OnBitsPerPixelCommand(main, IDM_BITS_PER_PIXEL, 0, 0)); },
        std::move(script));
}

// An overload for the depth buttons, told apart from the file chooser by its arguments. A button's
// id is the base plus its depth, so depth must be one the dialog offers: 1, 4, 8 or 24.
void Choose(HWND d, int depth) {
    CheckRadioButton(d, IDC_NBIT_DEPTH1, IDC_NBIT_DEPTH24, IDC_NBIT_DEPTH_BASE + depth);
    PressButton(d, IDC_NBIT_DEPTH_BASE + depth);
}

bool Enabled(HWND d, int id) {
    return IsWindowEnabled(GetDlgItem(d, id)) != 0;
}

// Twelve colours, four of them light, in a 16 x 6 picture.
orvtest::RgbImage TwelveColours() {
    static const uint8_t kColours[12][3] = {
        {0, 0, 0},    {255, 255, 255}, {200, 10, 10}, {10, 200, 10},  {10, 10, 200},  {240, 240, 0},
        {90, 90, 90}, {70, 67, 67},    {66, 67, 67},  {30, 160, 220}, {250, 128, 64}, {5, 5, 90},
    };
    orvtest::RgbImage img(16, 6);
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            std::memcpy(img.at(x, y), kColours[(x + 3 * y) % 12], 3);
    return img;
}

void PutPicture(const orvtest::RgbImage& img) {
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            // Writes blue, green, red from a picture held as red, green, blue. The document must
            // already be 24 bits deep and at least as large as the picture, or the writes go
            // outside the pixel.
            BYTE* p = Pixel(x, y);
            p[0] = img.at(x, y)[2];
            p[1] = img.at(x, y)[1];
            p[2] = img.at(x, y)[0];
        }
}

// The two-colour step: brighter than nearest-RGB-value + 200 is white.
orvtest::RgbImage TwoColourModel(const orvtest::RgbImage& img, int nearest) {
    orvtest::RgbImage out = img;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const uint8_t* p = img.at(x, y);
            // With a nearest value of 50 the limit is 250: (90, 90, 90) sums to 270 and turns
            // white, (200, 10, 10) sums to 220 and turns black. A sum equal to the limit is black.
            // The bytes are added as int, so the largest sum, 765, does not wrap.
            const uint8_t v = p[0] + p[1] + p[2] > nearest + 200 ? 255 : 0;
            std::memset(out.at(x, y), v, 3);
        }
    return out;
}

orvtest::RgbImage DocumentPicture() {
    // Header and pixels are turned into plain colours, so documents of different depths can be
    // compared with one model whatever order their tables have.
    return orvtest::FromDib(Header(), gDocument.image.pixels);
}

// Returns the depth and the number of colours as one text, such as "4 12". If the tool fails the
// text is empty, which matches no row of the table and so fails the comparison.
std::string Identify(const std::string& path) {
    const std::string out = orvtest::TempPath("identify.txt");
    if (orvtest::RunTool("identify -format '%z %k' '" + orvtest::HostPath(path) + "' > '" +
                         orvtest::HostPath(out) + "'") != 0)
        return "";
    const auto bytes = orvtest::ReadFileBytes(out);
    return std::string(bytes.begin(), bytes.end());
}

} // namespace

TEST(BitsPerPixel, FieldsKeepTheirValuesInRange) {
    MainFixture f("bits_fields");
    ASSERT_TRUE(f.main);
    ASSERT_TRUE(MakeImage(4, 4, 8));
    // The choices are global and the fixture does not reset them, so the test sets them at its
    // start and again at its end.
    SetBitsChoices({scan::kLockHighestAtStart, scan::kNearestRgbAtStart});
    std::string shownLock, shownNearest, after99, afterNearest;
    bool checked8 = false, lockAt1 = true, nearestAt1 = false, lockAt4 = false, at24 = true;
    RunBits(f.main, [&](HWND d) {
        checked8 = IsDlgButtonChecked(d, IDC_NBIT_DEPTH8) == BST_CHECKED;
        shownLock = DialogText(d, IDC_NBIT_LOCK_HIGHEST);
        shownNearest = DialogText(d, IDC_NBIT_NEAREST_RGB);
        Choose(d, 1);
        // The fields follow the chosen depth: 1 bit needs the nearest value alone, 4 bits needs
        // both and 24 bits neither.
        lockAt1 = Enabled(d, IDC_NBIT_LOCK_HIGHEST);
        nearestAt1 = Enabled(d, IDC_NBIT_NEAREST_RGB);
        Choose(d, 4);
        lockAt4 = Enabled(d, IDC_NBIT_LOCK_HIGHEST) && Enabled(d, IDC_NBIT_NEAREST_RGB);
        Choose(d, 24);
        at24 = Enabled(d, IDC_NBIT_LOCK_HIGHEST) || Enabled(d, IDC_NBIT_NEAREST_RGB);
        // The value is corrected as it is typed: 99 shows as 15 and is stored as 15, with no press
        // of OK. An empty field counts as 0.
        orvtest::TypeInto(d, IDC_NBIT_LOCK_HIGHEST, "99");
        after99 = DialogText(d, IDC_NBIT_LOCK_HIGHEST);
        EXPECT_EQ(gBitsChoices.lockHighestColours, 15);
        orvtest::TypeInto(d, IDC_NBIT_LOCK_HIGHEST, "");
        EXPECT_EQ(gBitsChoices.lockHighestColours, 0);
        orvtest::TypeInto(d, IDC_NBIT_NEAREST_RGB, "x1");
        afterNearest = DialogText(d, IDC_NBIT_NEAREST_RGB);
        EXPECT_EQ(gBitsChoices.nearestRgbValue, 100);
        PressButton(d, IDCANCEL);
    });
    EXPECT_TRUE(checked8);
    EXPECT_EQ(shownLock, "5");
    EXPECT_EQ(shownNearest, "50");
    EXPECT_FALSE(lockAt1);
    EXPECT_TRUE(nearestAt1);
    EXPECT_TRUE(lockAt4);
    EXPECT_FALSE(at24);
    EXPECT_EQ(after99, "15");
    EXPECT_EQ(afterNearest, "100");
    EXPECT_EQ(gDocument.image.logicalDepth, 8);
    SetBitsChoices({scan::kLockHighestAtStart, scan::kNearestRgbAtStart});
}

TEST(BitsPerPixel, OwnDepthChangesNothingAndAnotherIsRecorded) {
    MainFixture f("bits_same");
    ASSERT_TRUE(f.main);
    ASSERT_TRUE(MakeImage(4, 4, 8));
    // OK with the image's own depth still checked must neither convert nor record a page.
    RunBits(f.main, [](HWND d) { PressButton(d, IDOK); });
    EXPECT_EQ(gUndo.newest, 0);
    EXPECT_EQ(gDocument.image.logicalDepth, 8);
    RunBits(f.main, [](HWND d) {
        Choose(d, 4);
        PressButton(d, IDOK);
    });
    EXPECT_EQ(gDocument.image.logicalDepth, 4);
    EXPECT_EQ(gUndo.newest, 1);
    // A 4-bit image has 1 << 4 = 16 table entries, so the header has to change together with the
    // depth.
    EXPECT_EQ(Header().h.biClrUsed, 16u);
}

// Each chain of conversions, saved as BMP, reads back with the expected depth
// and colour count, and its pixels are those of the reference model.
TEST(BitsPerPixel, ChainsReadBackWithIndependentTools) {
    if (!orvtest::ToolAvailable("identify") || !orvtest::ToolAvailable("bmptopnm"))
        GTEST_SKIP() << "ImageMagick and netpbm are needed";
    MainFixture f("bits_chains");
    ASSERT_TRUE(f.main);
    const orvtest::RgbImage source = TwelveColours();
    // The model holds only while the conversions run with the same nearest value, so a test that
    // changes the choices has to put them back.
    const orvtest::RgbImage twoColours = TwoColourModel(source, scan::kNearestRgbAtStart);
    struct Row {
        int from; // the source picture is made at 24 bits and brought here first
        int to;
        const char* told; // identify's depth and colour count
        bool twoColour;   // the picture becomes the two-colour model
    };
    // Results of 8 and of 24 bits both read as 8 in the first number. A picture that has been at 1
    // bit keeps two colours whatever depth follows, as in "4 2" for 1 to 4, because the lost
    // colours do not return.
    static const Row kRows[] = {
        {24, 8, "8 12", false}, {24, 4, "4 12", false}, {24, 1, "1 2", true},
        {8, 24, "8 12", false}, {8, 4, "4 12", false},  {8, 1, "1 2", true},
        {4, 1, "1 2", true},    {4, 8, "8 12", false},  {1, 4, "4 2", true},
        {1, 8, "8 2", true},    {1, 24, "8 2", true},   {4, 24, "8 12", false},
    };
    // Makes CurrentFormatCode give BMP for the saves below, the format that bmptopnm reads.
    SetFormatCode(scan::kFormatBmp);
    for (size_t i = 0; i < sizeof kRows / sizeof kRows[0]; ++i) {
        const Row& r = kRows[i];
        ASSERT_TRUE(MakeImage(source.width, source.height, 24)) << "row " << i;
        PutPicture(source);
        if (r.from != 24) {
            ASSERT_EQ(ChangeImageDepth(r.from), 1) << "row " << i;
        }
        // The step that brings the picture to its starting depth may have recorded a page of its
        // own, so the conversion under test is counted from here.
        const int pagesBefore = gUndo.newest;
        ASSERT_EQ(ChangeImageDepth(r.to), 1) << "row " << i;
        EXPECT_EQ(gDocument.image.logicalDepth, r.to) << "row " << i;
        EXPECT_EQ(gUndo.newest, pagesBefore + 1) << "row " << i;
        const orvtest::RgbImage& model = r.twoColour ? twoColours : source;
        // The picture is compared twice, here in memory and below as read from the file, which
        // tells a faulty conversion from a faulty save.
        EXPECT_EQ(orvtest::FirstDifference(DocumentPicture(), model), "") << "row " << i;

        const std::string path = Windows(orvtest::TempPath("chain" + std::to_string(i) + ".bmp"));
        ASSERT_TRUE(SaveImageFile(path.c_str(), CurrentFormatCode(), gDocument.image).saved)
            << "row " << i;
        EXPECT_EQ(Identify(path), r.told) << "row " << i;
        orvtest::RgbImage read;
        ASSERT_TRUE(orvtest::DecodeWith("bmptopnm", path, &read)) << "row " << i;
        EXPECT_EQ(orvtest::FirstDifference(read, model), "") << "row " << i;
    }
    EXPECT_TRUE(orvtest::TakeMessageBoxes().empty());
}

namespace {

// Takes the place of the reduction to 8 bits and reports failure by returning null, without
// touching its arguments.
BYTE* FailingReduction(HGLOBAL, BYTE*, HPALETTE, ProgressBeginProc, ProgressStepProc,
                       ProgressEndProc) {
    return nullptr;
}

} // namespace

// When the first step of 24 to 1 bit fails, the second never runs on the
// 24-bit pixels: the image stays as it was and nothing is recorded.
TEST(BitsPerPixel, AChainStopsWhenItsFirstStepFails) {
    MainFixture f("bits_fail");
    ASSERT_TRUE(f.main);
    const orvtest::RgbImage source = TwelveColours();
    ASSERT_TRUE(MakeImage(source.width, source.height, 24));
    PutPicture(source);
    // Installed after the last ASSERT. The loop uses EXPECT, which does not leave the test, so the
    // line that puts the real reduction back is reached even when a check fails.
    gTestSeamReduceTo8 = FailingReduction;
    const int targets[3] = {1, 4, 8};
    for (int t : targets) {
        // All three targets must fail, since each reduction from 24 bits starts with the step to
        // 8. The header's own bit count is checked beside logicalDepth, so a half-made change
        // would show.
        EXPECT_EQ(ChangeImageDepth(t), 0) << t;
        EXPECT_EQ(gDocument.image.logicalDepth, 24) << t;
        EXPECT_EQ(Header().h.biBitCount, 24) << t;
        EXPECT_EQ(orvtest::FirstDifference(DocumentPicture(), source), "") << t;
        EXPECT_EQ(gUndo.newest, 0) << t;
    }
    gTestSeamReduceTo8 = ReduceForGif;
}

TEST(BitsPerPixel, SlotIndicesFollowTheSmallerTable) {
    MainFixture f("bits_slots");
    ASSERT_TRUE(f.main);
    ASSERT_TRUE(MakeImage(4, 4, 8));
    SetSlotIndex(kSlotPen, 200);
    SetSlotIndex(kSlotBrush, 3);
    SetSlotIndex(kSlotBackground, 16);
    SetSlotIndex(kSlotReserved, 15);
    // At 16 entries the indices 3 and 15 still fit, while 16 and 200 go to 0. The second change
    // leaves two entries, so 3 and 15 go to 0 as well.
    ASSERT_EQ(ChangeImageDepth(4), 1);
    EXPECT_EQ(SlotIndex(kSlotPen), 0);
    EXPECT_EQ(SlotIndex(kSlotBrush), 3);
    EXPECT_EQ(SlotIndex(kSlotBackground), 0);
    EXPECT_EQ(SlotIndex(kSlotReserved), 15);
    ASSERT_EQ(ChangeImageDepth(1), 1);
    EXPECT_EQ(SlotIndex(kSlotBrush), 0);
    EXPECT_EQ(SlotIndex(kSlotReserved), 0);
}
