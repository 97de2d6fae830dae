// Dialog IDD_PREFERENCES driven inside its modal loop, and the values it
// leaves for the image writers.
#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dialog_script.h"
#include "editor_test_util.h"
#include "fileio/fileio.h"
#include "fileio/prefs.h"
#include "imageio/save_prefs.h"
#include "pickers/pickers.h"
#include "msgbox_hook.h"
#include "oracle.h"
#include "resource.h"
#include "ui/help.h"
#include "shell/command_list.h"
#include "document/settings.h"

namespace {

using orvtest::DialogText;
using orvtest::PressButton;
using orvtest::TypeInto;

// Drives the real preferences dialog by script and checks what it shows, what it stores and what
// the image writers then get. A test sets the global settings, hands a function to the modal loop,
// and looks at the settings, the getters and the recorded message boxes after the dialog has
// closed. A script has to end the dialog with OK or Cancel, or the modal loop goes on. The
// settings, the format preferences, the document and the message box record are shared by the
// tests, so StartFresh comes before a script runs. The last test saves files and asks outside
// tools what they contain.
INT_PTR RunPreferences(std::function<void(HWND)> s) {
    return orvtest::RunDialogScript(
        "IDD_PREFERENCES", IDC_PREF_TAB, [] { return RunPreferencesDialog(nullptr); },
        std::move(s));
}

// Chooses a tab as a click does: the tab control changes, then notifies.
void ChooseTab(HWND dialog, int page) {
    // TCM_SETCURSEL moves the selection without sending TCN_SELCHANGE, so the notice is sent by
    // hand; without it the dialog would keep the old page's controls. SendMessageA returns after
    // the handler has run, so a script can look at the new page at once.
    HWND tab = GetDlgItem(dialog, IDC_PREF_TAB);
    SendMessageA(tab, TCM_SETCURSEL, WPARAM(page), 0);
    NMHDR n{tab, UINT_PTR(IDC_PREF_TAB), UINT(TCN_SELCHANGE)};
    SendMessageA(dialog, WM_NOTIFY, IDC_PREF_TAB, LPARAM(&n));
}

// IsWindowVisible also needs the parent windows to be visible, so a control counts as shown only
// while the dialog itself is on screen.
bool Shown(HWND dialog, int id) {
    return IsWindowVisible(GetDlgItem(dialog, id)) != 0;
}

bool Enabled(HWND dialog, int id) {
    return IsWindowEnabled(GetDlgItem(dialog, id)) != 0;
}

// The state at program start: the shipped settings and the start values of
// the compression numbers.
void StartFresh() {
    // The three steps cover separate state: the stored choices, the numbers derived from them, and
    // the loaded image. Resetting only the settings would leave compression numbers from an
    // earlier dialog in force. Taking the message boxes drops leftovers, so later counts include
    // only boxes of the current test or row.
    scan::DefaultSettings(&gSettings);
    gFormatPreferences = {scan::kPngCompressionAtStart, scan::kTiffCompressionAtStart, 0};
    FreeImage(1);
    orvtest::TakeMessageBoxes();
}

} // namespace

TEST(Preferences, QualityRangeOnTheJpegPage) {
    struct Row {
        const char* quality;
        const char* smoothing;
        const char* message; // null: accepted
        // Control that must hold the focus after a rejected OK; 0 in accepted rows, where the
        // dialog closes and there is nothing to compare.
        int focus;
    };
    static const Row kRows[] = {
        {"95", "1", nullptr, 0},
        {"100", "100", nullptr, 0},
        {"5", "50", nullptr, 0},
        {"4", "1", "This is a incorrect range for Quality[5-95]", IDC_PREF_QUALITY},
        {"101", "1", "This is a incorrect range for Quality[5-95]", IDC_PREF_QUALITY},
        {"", "1", "This is a incorrect range for Quality[5-95]", IDC_PREF_QUALITY},
        {"50", "0", "This is a incorrect range for Smoothing[1-100]", IDC_PREF_SMOOTHING},
        {"50", "101", "This is a incorrect range for Smoothing[1-100]", IDC_PREF_SMOOTHING},
    };
    for (size_t i = 0; i < sizeof kRows / sizeof kRows[0]; ++i) {
        // Reset for each row, because an accepted row stores its numbers: after "95" the next
        // dialog would not open with the 100 checked below.
        StartFresh();
        // Quality and smoothing are checked only while the JPEG page is shown, so the dialog has
        // to open there.
        gSettings.preferencesTab = scan::kPageJpeg;
        const Row& r = kRows[i];
        bool stayed = false;
        // Both handles are taken while the dialog exists and compared after it has closed, when
        // GetDlgItem could no longer find the control.
        HWND focus = nullptr, expectedFocus = nullptr;
        INT_PTR result = RunPreferences([&](HWND d) {
            EXPECT_EQ(DialogText(d, IDC_PREF_QUALITY), "100") << "row " << i;
            EXPECT_EQ(DialogText(d, IDC_PREF_SMOOTHING), "1") << "row " << i;
            EXPECT_EQ(DialogText(d, IDC_PREF_QUALITY_LABEL), "Quality = [5 - 100]");
            EXPECT_EQ(DialogText(d, IDC_PREF_SMOOTHING_LABEL), "Smoothing = [1 - 100]");
            EXPECT_EQ(DialogText(d, IDC_PREF_TITLE), "  JPEG - Compression method");
            TypeInto(d, IDC_PREF_QUALITY, r.quality);
            TypeInto(d, IDC_PREF_SMOOTHING, r.smoothing);
            // The answer is arranged before the press, since the box opens while OK is still being
            // handled.
            if (r.message) orvtest::ExpectMessageBox(IDOK);
            PressButton(d, IDOK);
            stayed = IsWindowVisible(d);
            focus = GetFocus();
            if (r.focus) expectedFocus = GetDlgItem(d, r.focus);
            // A rejected OK leaves the modal loop running, so Cancel ends it; this is why rejected
            // rows expect IDCANCEL as the result.
            if (stayed) PressButton(d, IDCANCEL);
        });
        auto boxes = orvtest::TakeMessageBoxes();
        if (r.message) {
            EXPECT_TRUE(stayed) << "row " << i;
            EXPECT_EQ(result, IDCANCEL) << "row " << i;
            // An ASSERT, because the next line reads the first box and must not run on an empty
            // list.
            ASSERT_EQ(boxes.size(), 1u) << "row " << i;
            EXPECT_EQ(boxes[0].text, r.message) << "row " << i;
            EXPECT_EQ(focus, expectedFocus) << "row " << i;
        } else {
            EXPECT_EQ(result, IDOK) << "row " << i;
            EXPECT_TRUE(boxes.empty()) << "row " << i;
            EXPECT_EQ(gSettings.jpegQuality, atoi(r.quality)) << "row " << i;
            EXPECT_EQ(gSettings.jpegSmoothing, atoi(r.smoothing)) << "row " << i;
        }
    }
}

// Quality is only checked while the JPEG page is shown: a value kept from
// typing stays as typed, and the writers get it brought into range.
TEST(Preferences, Quality200KeptWhenOkOnAnotherPage) {
    StartFresh();
    gSettings.preferencesTab = scan::kPageJpeg;
    INT_PTR result = RunPreferences([](HWND d) {
        TypeInto(d, IDC_PREF_QUALITY, "200");
        // Leaving the JPEG page before OK avoids the quality check, yet the typed text is kept
        // although its field is now hidden.
        ChooseTab(d, scan::kPagePng);
        EXPECT_FALSE(Shown(d, IDC_PREF_QUALITY));
        PressButton(d, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(orvtest::TakeMessageBoxes().empty());
    EXPECT_EQ(gSettings.jpegQuality, 200);
    EXPECT_EQ(gSettings.preferencesTab, scan::kPagePng);
    // The setting keeps 200, and the getter brings it to the upper limit of 100 when a writer
    // asks.
    EXPECT_EQ(PrefJpegQuality(), 100);
}

// Until the dialog has been opened, TIFF files are written with LZW whatever
// choice the settings hold; PNG with best compression until OK.
TEST(Preferences, CompressionValuesFollowTheChoicesOnlyThroughTheDialog) {
    StartFresh();
    gSettings.tiffChoice = 0; // "None"
    gSettings.pngChoice = 3;  // "No compression"
    // Choice 0 stands for 1 in the TIFF table, but the start value 5 is still in force because no
    // dialog has derived a new one.
    EXPECT_EQ(PrefTiffCompression(), 5);
    EXPECT_EQ(PrefPngCompression(), 9);
    // Opening derives the TIFF value; Cancel keeps the PNG one.
    RunPreferences([](HWND d) { PressButton(d, IDCANCEL); });
    EXPECT_EQ(PrefTiffCompression(), 1);
    EXPECT_EQ(PrefPngCompression(), 9);
    // A choice made before Cancel is dropped; the same choice with OK counts.
    gSettings.preferencesTab = scan::kPageTiff;
    INT_PTR result = RunPreferences([](HWND d) {
        // Radio button ids are 100 plus the choice, so 102 is choice 2 of the page being shown.
        PressButton(d, 102); // Pack Bits
        PressButton(d, IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(gSettings.tiffChoice, 0);
    EXPECT_EQ(PrefTiffCompression(), 1);
    result = RunPreferences([](HWND d) {
        PressButton(d, 102);
        PressButton(d, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(gSettings.tiffChoice, 2);
    EXPECT_EQ(PrefTiffCompression(), 32773);
    // OK derives the PNG number too, although the TIFF page was showing: stored choice 3 now gives
    // 0 in place of the start value 9.
    EXPECT_EQ(PrefPngCompression(), 0);
}

// One set of radio buttons, 100 to 106, serves the GIF, PNG and TIFF pages with changing labels.
// The script picks a choice on each of the three and sees that the settings stay unchanged until a
// single OK on the JPEG page stores them all.
TEST(Preferences, PagesShowTheirChoices) {
    StartFresh();
    gSettings.preferencesTab = scan::kPageGif;
    gSettings.pngChoice = 1;
    gSettings.tiffChoice = 6;
    RunPreferences([](HWND d) {
        // GIF page first, as stored; the index is usable only for choice 2.
        EXPECT_EQ(TabCtrl_GetCurSel(GetDlgItem(d, IDC_PREF_TAB)), scan::kPageGif);
        EXPECT_EQ(DialogText(d, IDC_PREF_TITLE), "  GIF - transparency color value");
        EXPECT_EQ(DialogText(d, 100), "Save original");
        EXPECT_EQ(DialogText(d, 101), "Don't save");
        EXPECT_EQ(DialogText(d, 102), "Set a new transparency");
        EXPECT_TRUE(Shown(d, 102));
        // The GIF page has three choices, 100 to 102, so the next button must be hidden.
        EXPECT_FALSE(Shown(d, 103));
        EXPECT_TRUE(Shown(d, IDC_PREF_GIF_INDEX));
        EXPECT_TRUE(Shown(d, IDC_PREF_GET_COLOR));
        EXPECT_FALSE(Enabled(d, IDC_PREF_GIF_INDEX));
        EXPECT_FALSE(Enabled(d, IDC_PREF_GET_COLOR));
        EXPECT_EQ(IsDlgButtonChecked(d, 100), BST_CHECKED);
        PressButton(d, 102);
        EXPECT_EQ(gSettings.gifTransparencyChoice, 0); // stored by OK only
        EXPECT_TRUE(Enabled(d, IDC_PREF_GIF_INDEX));
        EXPECT_TRUE(Enabled(d, IDC_PREF_GET_COLOR));
        EXPECT_EQ(IsDlgButtonChecked(d, 102), BST_CHECKED);
        EXPECT_EQ(IsDlgButtonChecked(d, 100), BST_UNCHECKED);
        PressButton(d, 101);
        EXPECT_FALSE(Enabled(d, IDC_PREF_GIF_INDEX));

        ChooseTab(d, scan::kPagePng);
        EXPECT_EQ(DialogText(d, IDC_PREF_TITLE), "  PNG - Compression method");
        static const char* const kPng[] = {"Best compression", "Best speed", "Default compression",
                                           "No compression"};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(DialogText(d, 100 + i), kPng[i]);
            EXPECT_TRUE(Shown(d, 100 + i));
        }
        for (int id = 104; id <= 106; ++id)
            EXPECT_FALSE(Shown(d, id)) << id;
        EXPECT_FALSE(Shown(d, IDC_PREF_GIF_INDEX));
        EXPECT_EQ(IsDlgButtonChecked(d, 101), BST_CHECKED);
        // Changing the page also moves the focus, to the button of the stored choice: choice 1 is
        // button 101.
        EXPECT_EQ(GetFocus(), GetDlgItem(d, 101));
        PressButton(d, 102);
        EXPECT_EQ(gSettings.pngChoice, 1);

        ChooseTab(d, scan::kPageTiff);
        EXPECT_EQ(DialogText(d, IDC_PREF_TITLE), "  TIFF - Compression method");
        static const char* const kTiff[] = {"None",         "LZW",         "Pack Bits",
                                            "CCITT RLE",    "CCITT RLE/W", "CCITT Group 3",
                                            "CCITT Group 4"};
        for (int i = 0; i < 7; ++i) {
            EXPECT_EQ(DialogText(d, 100 + i), kTiff[i]);
            EXPECT_TRUE(Shown(d, 100 + i));
        }
        EXPECT_EQ(IsDlgButtonChecked(d, 106), BST_CHECKED);
        PressButton(d, 103);
        EXPECT_EQ(gSettings.tiffChoice, 6);

        // The JPEG page has no choices: its radio buttons are hidden.
        ChooseTab(d, scan::kPageJpeg);
        for (int id = 100; id <= 106; ++id)
            EXPECT_FALSE(Shown(d, id)) << id;
        EXPECT_TRUE(Shown(d, IDC_PREF_QUALITY));
        // The JPEG fields still hold the defaults 100 and 1, so the checks of this page let OK
        // through.
        PressButton(d, IDOK);
    });
    EXPECT_EQ(gSettings.gifTransparencyChoice, 1);
    EXPECT_EQ(gSettings.pngChoice, 2);
    EXPECT_EQ(gSettings.tiffChoice, 3);
    // The pressed buttons trace through to the writers: PNG 102 is choice 2 and gives -1, TIFF 103
    // is choice 3 and gives 2.
    EXPECT_EQ(PrefPngCompression(), -1);
    EXPECT_EQ(PrefTiffCompression(), 2);
    EXPECT_EQ(gSettings.preferencesTab, scan::kPageJpeg);
}

// The GIF index is checked on every page; a bad one brings its page back.
TEST(Preferences, GifIndexRangeCheckedOnEveryPage) {
    StartFresh();
    gSettings.preferencesTab = scan::kPageGif;
    // Choice 2 is the one that enables the index field.
    gSettings.gifTransparencyChoice = 2;
    bool stayed = false;
    int page = -1;
    HWND focus = nullptr, edit = nullptr;
    RunPreferences([&](HWND d) {
        TypeInto(d, IDC_PREF_GIF_INDEX, "256");
        // OK is pressed on the TIFF page, so the later page and focus checks show that the dialog
        // itself went back to the GIF page.
        ChooseTab(d, scan::kPageTiff);
        orvtest::ExpectMessageBox(IDOK);
        PressButton(d, IDOK);
        stayed = IsWindowVisible(d);
        page = TabCtrl_GetCurSel(GetDlgItem(d, IDC_PREF_TAB));
        focus = GetFocus();
        edit = GetDlgItem(d, IDC_PREF_GIF_INDEX);
        EXPECT_TRUE(Shown(d, IDC_PREF_GIF_INDEX));
        // 255 is the highest valid index. The second OK closes the dialog without a message, which
        // is why one box is expected for two presses.
        TypeInto(d, IDC_PREF_GIF_INDEX, "255");
        PressButton(d, IDOK);
    });
    auto boxes = orvtest::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Gif transparent color must be in range[0-255]");
    EXPECT_TRUE(stayed);
    EXPECT_EQ(page, scan::kPageGif);
    EXPECT_EQ(focus, edit);
    EXPECT_EQ(PrefGifNewTransparentIndex(), 255);
}

// Stands in for the palette picker: it picks index 7 without opening a window and returns 1, which
// the dialog takes as a choice made.
int PickSeven(HWND, int* index) {
    *index = 7;
    return 1;
}

TEST(Preferences, GetColorNeedsAnImageWithAColourTable) {
    StartFresh();
    gSettings.preferencesTab = scan::kPageGif;
    gSettings.gifTransparencyChoice = 2;
    struct Row {
        int depthChoice; // 0: no image
        const char* message;
        // Text of the index field after the button press; a refused row keeps the "0" it started
        // with.
        const char* index;
    };
    static const Row kRows[] = {
        {0, "Image was not loaded", "0"},
        {24, "This image does not have an color table", "0"},
        {8, nullptr, "7"},
        {1, nullptr, "7"},
    };
    gTestSeamPickPaletteIndex = PickSeven;
    for (size_t i = 0; i < sizeof kRows / sizeof kRows[0]; ++i) {
        // The image and index of the previous row are cleared, so the first row really has no
        // image and a 7 can come only from the current press.
        FreeImage(1);
        gFormatPreferences.gifNewTransparentIndex = 0;
        if (kRows[i].depthChoice) {
            ASSERT_TRUE(edtest::NewImage(4, 4, kRows[i].depthChoice)) << "row " << i;
        }
        std::string shown;
        RunPreferences([&](HWND d) {
            if (kRows[i].message) orvtest::ExpectMessageBox(IDOK);
            PressButton(d, IDC_PREF_GET_COLOR);
            shown = DialogText(d, IDC_PREF_GIF_INDEX);
            PressButton(d, IDCANCEL);
        });
        auto boxes = orvtest::TakeMessageBoxes();
        if (kRows[i].message) {
            ASSERT_EQ(boxes.size(), 1u) << "row " << i;
            EXPECT_EQ(boxes[0].text, kRows[i].message) << "row " << i;
        } else {
            EXPECT_TRUE(boxes.empty()) << "row " << i;
        }
        EXPECT_EQ(shown, kRows[i].index) << "row " << i;
    }
    // Puts the real picker back, since the pointer is global and later tests would otherwise get 7
    // as well.
    gTestSeamPickPaletteIndex = PickPaletteIndex;
    FreeImage(1);
}

// An image with GIF transparency brings its index to the GIF page.
TEST(Preferences, OpensWithTheImagesTransparentIndex) {
    StartFresh();
    ASSERT_TRUE(edtest::NewImage(4, 4, 8));
    gDocument.gifTransparencyPresent = 1;
    gDocument.gifTransparentIndex = 42;
    gSettings.preferencesTab = scan::kPageGif;
    std::string shown;
    RunPreferences([&](HWND d) {
        shown = DialogText(d, IDC_PREF_GIF_INDEX);
        PressButton(d, IDCANCEL);
    });
    EXPECT_EQ(shown, "42");
    // Opening the dialog already puts the image's index in force, so it holds even though the
    // script pressed Cancel.
    EXPECT_EQ(PrefGifNewTransparentIndex(), 42);
    gDocument.gifTransparencyPresent = 0;
    FreeImage(1);
}

TEST(Preferences, HelpButtonOpensTopic353) {
    StartFresh();
    // Static so that the lambda below can reach it without a capture. It outlives a run of the
    // test, hence the clear on the next line.
    static std::vector<std::pair<UINT, DWORD>> requests;
    requests.clear();
    HelpObserver old = gHelpObserver;
    gHelpObserver = [](UINT command, DWORD context) { requests.push_back({command, context}); };
    RunPreferences([](HWND d) {
        PressButton(d, IDC_HELP_BUTTON);
        PressButton(d, IDOK);
    });
    gHelpObserver = old;
    // At least one request, not exactly one: only the first, made by the button, is looked at, and
    // closing the dialog may add more.
    ASSERT_GE(requests.size(), 1u);
    EXPECT_EQ(requests[0].first, UINT(HELP_CONTEXT));
    EXPECT_EQ(requests[0].second, 353u);
}

TEST(Preferences, CommandIsBuilt) {
    EXPECT_TRUE(IsBuiltCommand(IDM_PREF_FORMATS));
}

namespace {

// Saves the document in a format as the file commands do; true when written.
bool SaveAs(const std::string& path, int formatCode) {
    // The format is set first because SaveDocumentTo is given only a path.
    SetFormatCode(formatCode);
    return SaveDocumentTo(path.c_str());
}

bool ToolSays(const std::string& command) {
    // Exit code 0 means yes. In a pipe the shell returns the last command's code, so for tiffinfo
    // the answer is whether grep found the line.
    return orvtest::RunTool(command) == 0;
}

} // namespace

// What the writers really get: LZW for TIFF until the dialog has derived the
// value from the choice, and a kept quality of 200 written as 100.
TEST(Preferences, WritersUseTheValuesInForce) {
    StartFresh();
    gSettings.tiffChoice = 0; // "None", as a restart may bring it
    ASSERT_TRUE(edtest::NewImage(40, 30, 24));
    std::string tiff = orvtest::TempPath("prefs_lzw.tif");
    ASSERT_TRUE(SaveAs(tiff, 5));
    std::string host = orvtest::HostPath(tiff);
    EXPECT_TRUE(ToolSays("tiffinfo '" + host + "' | grep -q 'Compression Scheme: LZW'"));
    RunPreferences([](HWND d) { PressButton(d, IDCANCEL); });
    // The same path is written again, so the change from LZW to None comes from opening the dialog
    // alone: the choice was 0 both times.
    ASSERT_TRUE(SaveAs(tiff, 5));
    EXPECT_TRUE(ToolSays("tiffinfo '" + host + "' | grep -q 'Compression Scheme: None'"));

    gSettings.preferencesTab = scan::kPageJpeg;
    RunPreferences([](HWND d) {
        TypeInto(d, IDC_PREF_QUALITY, "200");
        // With the JPEG page showing, OK would refuse 200; from the GIF page it is stored as
        // typed.
        ChooseTab(d, scan::kPageGif);
        PressButton(d, IDOK);
    });
    EXPECT_EQ(gSettings.jpegQuality, 200);
    std::string jpeg = orvtest::TempPath("prefs_q200.jpg");
    ASSERT_TRUE(SaveAs(jpeg, 3));
    // Reads the quality back from the finished file, which shows that the writer got the limited
    // 100 and not the stored 200.
    EXPECT_TRUE(ToolSays("test \"$(/usr/bin/identify -format %Q '" + orvtest::HostPath(jpeg) +
                         "')\" = 100"));
    EXPECT_TRUE(orvtest::TakeMessageBoxes().empty());
    FreeImage(1);
}
