/*
 * Runs the new-image dialog through scripts that type, press buttons and read the controls while
 * it is open. ResetNewImageFields puts known values into gDocument.newImage, RunNewBit opens the
 * dialog with a script, and the test then checks the return value, the stored fields and the
 * image. OK returns 1, stores the choices and creates the image; Cancel returns 0 and leaves both
 * alone. The fields and the image are global, so the reset has to come before the dialog opens.
 */
#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dialog_script.h"
#include "editor_test_util.h"
#include "fileio/fileio.h"
#include "msgbox_hook.h"
#include "resource.h"
#include "ui/help.h"

namespace {

using orvtest::DialogText;
using orvtest::PressButton;
using orvtest::TypeInto;

// Returns the dialog's own result. The script runs while RunNewBitDialog is still waiting, so a
// script must end by closing the dialog.
INT_PTR RunNewBit(std::function<void(HWND)> s) {
    return orvtest::RunDialogScript(
        "NEWBIT", IDC_NEWBIT_WIDTH, [] { return RunNewBitDialog(nullptr); }, std::move(s));
}

// The image is freed as well, because several tests take a null image.info as proof that the
// dialog has created nothing.
void ResetNewImageFields() {
    FreeImage(1);
    gDocument.newImage.width = 200;
    gDocument.newImage.height = 200;
    gDocument.newImage.depthChoice = 8;
    gDocument.newImage.paletteFile[0] = 0;
}

TEST(NewBit, ShowsTheLastAcceptedValues) {
    edtest::UseFreshProgramDirectory("newbit-init");
    ResetNewImageFields();
    // None of these values equals the reset ones, so the dialog can show them only by reading the
    // fields.
    gDocument.newImage.width = 640;
    gDocument.newImage.height = 7;
    gDocument.newImage.depthChoice = 24;
    lstrcpyA(gDocument.newImage.paletteFile, "C:\\pal\\a.kpb");
    INT_PTR r = RunNewBit([](HWND d) {
        EXPECT_EQ(DialogText(d, IDC_NEWBIT_WIDTH), "640");
        EXPECT_EQ(DialogText(d, IDC_NEWBIT_HEIGHT), "7");
        EXPECT_EQ(DialogText(d, IDC_NEWBIT_PALETTE), "C:\\pal\\a.kpb");
        EXPECT_EQ(IsDlgButtonChecked(d, IDC_NEWBIT_DEPTH24), BST_CHECKED);
        EXPECT_EQ(IsDlgButtonChecked(d, IDC_NEWBIT_DEPTH8), BST_UNCHECKED);
        HWND spin = GetDlgItem(d, IDC_NEWBIT_WIDTH_SPIN);
        // The buddy is the edit that an up-down control writes to; a wrong pairing would make the
        // width arrows change another field.
        EXPECT_EQ(HWND(SendMessageA(spin, UDM_GETBUDDY, 0, 0)), GetDlgItem(d, IDC_NEWBIT_WIDTH));
        int lo = 0, hi = 0;
        SendMessageA(spin, UDM_GETRANGE32, WPARAM(&lo), LPARAM(&hi));
        EXPECT_EQ(lo, 1);
        EXPECT_EQ(hi, 8192);
        // The position must match the typed value at the start, or the first arrow step would
        // jump.
        EXPECT_EQ(SendMessageA(spin, UDM_GETPOS32, 0, 0), 640);
        HWND hspin = GetDlgItem(d, IDC_NEWBIT_HEIGHT_SPIN);
        EXPECT_EQ(HWND(SendMessageA(hspin, UDM_GETBUDDY, 0, 0)), GetDlgItem(d, IDC_NEWBIT_HEIGHT));
        EXPECT_EQ(SendMessageA(hspin, UDM_GETPOS32, 0, 0), 7);
        PressButton(d, IDCANCEL);
    });
    EXPECT_EQ(r, 0);
}

TEST(NewBit, EditsAcceptExactlyOneTo8192) {
    edtest::UseFreshProgramDirectory("newbit-range");
    ResetNewImageFields();
    // The rows build on each other: refused text leaves what the edit showed before. Thus 0 leaves
    // 200 at first but 8192 after that was accepted, and 9000 after an emptied height leaves it
    // empty. An empty edit is allowed while typing.
    INT_PTR r = RunNewBit([](HWND d) {
        const struct {
            int id;
            const char* typed;
            const char* shown;
        } cases[] = {
            {IDC_NEWBIT_WIDTH, "0", "200"},      {IDC_NEWBIT_WIDTH, "8193", "200"},
            {IDC_NEWBIT_WIDTH, "8,192", "200"},  {IDC_NEWBIT_WIDTH, "81920", "200"},
            {IDC_NEWBIT_WIDTH, "x", "200"},      {IDC_NEWBIT_WIDTH, "8192", "8192"},
            {IDC_NEWBIT_WIDTH, "0", "8192"},     {IDC_NEWBIT_HEIGHT, "1", "1"},
            {IDC_NEWBIT_HEIGHT, "", ""},         {IDC_NEWBIT_HEIGHT, "9000", ""},
            {IDC_NEWBIT_HEIGHT, "8192", "8192"},
        };
        for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
            TypeInto(d, cases[i].id, cases[i].typed);
            EXPECT_EQ(DialogText(d, cases[i].id), cases[i].shown) << "row " << i;
        }
        PressButton(d, IDOK);
    });
    EXPECT_EQ(r, 1);
    EXPECT_EQ(gDocument.newImage.width, 8192);
    EXPECT_EQ(gDocument.newImage.height, 8192);
    // OK must have built an image at the upper limit in both directions, not just stored the
    // numbers.
    ASSERT_TRUE(gDocument.image.info);
    EXPECT_EQ(gDocument.image.width, 8192);
    EXPECT_EQ(gDocument.image.height, 8192);
    EXPECT_EQ(gDocument.image.logicalDepth, 8);
    FreeImage(1);
}

TEST(NewBit, UpDownShowsNoThousandsSeparator) {
    edtest::UseFreshProgramDirectory("newbit-spin");
    ResetNewImageFields();
    INT_PTR r = RunNewBit([](HWND d) {
        HWND spin = GetDlgItem(d, IDC_NEWBIT_WIDTH_SPIN);
        EXPECT_TRUE(GetWindowLongA(spin, GWL_STYLE) & UDS_NOTHOUSANDS);
        // Starting at 1233 makes the step land on 1234, a number that would read 1,234 with a
        // separator. The edit refuses text with a comma, as the row 8,192 of the range test shows.
        TypeInto(d, IDC_NEWBIT_WIDTH, "1233");
        // An arrow key in the edit steps the up-down, which rewrites the edit.
        SendDlgItemMessageA(d, IDC_NEWBIT_WIDTH, WM_KEYDOWN, VK_UP, 0);
        EXPECT_EQ(DialogText(d, IDC_NEWBIT_WIDTH), "1234");
        SendMessageA(GetDlgItem(d, IDC_NEWBIT_HEIGHT_SPIN), UDM_SETPOS32, 0, 5678);
        EXPECT_EQ(DialogText(d, IDC_NEWBIT_HEIGHT), "5678");
        PressButton(d, IDC_NEWBIT_DEPTH1);
        // Marks the 1-bit button and clears the others in the id range, so that OK finds exactly
        // one depth chosen.
        CheckRadioButton(d, IDC_NEWBIT_DEPTH1, IDC_NEWBIT_DEPTH24, IDC_NEWBIT_DEPTH1);
        PressButton(d, IDOK);
    });
    EXPECT_EQ(r, 1);
    EXPECT_EQ(gDocument.newImage.width, 1234);
    EXPECT_EQ(gDocument.newImage.height, 5678);
    EXPECT_EQ(gDocument.image.logicalDepth, 1);
    FreeImage(1);
}

TEST(NewBit, OkWaitsForBothSizesAndADepth) {
    edtest::UseFreshProgramDirectory("newbit-ok");
    ResetNewImageFields();
    INT_PTR r = RunNewBit([](HWND d) {
        // Each step fixes what the one before left missing and takes away
        // the next thing: OK keeps the dialog and focuses the missing field.
        struct Step {
            const char* missing;
            void (*change)(HWND);
            int focus;
        };
        static const Step kSteps[] = {
            {"width", [](HWND d) { TypeInto(d, IDC_NEWBIT_WIDTH, ""); }, IDC_NEWBIT_WIDTH},
            {"height",
             [](HWND d) {
                 TypeInto(d, IDC_NEWBIT_WIDTH, "30");
                 TypeInto(d, IDC_NEWBIT_HEIGHT, "");
             },
             IDC_NEWBIT_HEIGHT},
            {"depth",
             [](HWND d) {
                 TypeInto(d, IDC_NEWBIT_HEIGHT, "20");
                 for (int id : {IDC_NEWBIT_DEPTH1, IDC_NEWBIT_DEPTH4, IDC_NEWBIT_DEPTH8,
                                IDC_NEWBIT_GREY8, IDC_NEWBIT_DEPTH24})
                     CheckDlgButton(d, id, BST_UNCHECKED);
             },
             IDC_NEWBIT_DEPTH4},
        };
        for (size_t i = 0; i < sizeof kSteps / sizeof kSteps[0]; ++i) {
            kSteps[i].change(d);
            PressButton(d, IDOK);
            // A modal dialog is destroyed only after its loop has ended, so visibility is checked
            // here and not mere existence.
            EXPECT_TRUE(IsWindowVisible(d)) << "no " << kSteps[i].missing;
            EXPECT_EQ(gDocument.image.info, nullptr) << "no " << kSteps[i].missing;
            EXPECT_EQ(GetFocus(), GetDlgItem(d, kSteps[i].focus)) << "no " << kSteps[i].missing;
        }
        // Supplies the last missing choice. The grey button is stored as 9, which keeps it apart
        // from the 8 of the reset fields.
        CheckDlgButton(d, IDC_NEWBIT_GREY8, BST_CHECKED);
        PressButton(d, IDOK);
    });
    EXPECT_EQ(r, 1);
    EXPECT_EQ(gDocument.newImage.depthChoice, 9);
    EXPECT_EQ(gDocument.image.width, 30);
    EXPECT_EQ(gDocument.image.height, 20);
    FreeImage(1);
}

std::vector<std::pair<UINT, DWORD>> helpCalls;
void RecordHelp(UINT command, DWORD context) {
    helpCalls.push_back({command, context});
}

TEST(NewBit, CancelKeepsTheFieldsAndClosesHelp) {
    edtest::UseFreshProgramDirectory("newbit-cancel");
    ResetNewImageFields();
    lstrcpyA(gDocument.newImage.paletteFile, "C:\\a.kpb");
    gHelpObserver = RecordHelp;
    helpCalls.clear();
    INT_PTR r = RunNewBit([](HWND d) {
        // Both a size and the palette name are changed in the dialog, so the checks after Cancel
        // show that edits stay in the controls until OK.
        TypeInto(d, IDC_NEWBIT_WIDTH, "300");
        PressButton(d, IDC_NEWBIT_CLEAR);
        EXPECT_EQ(DialogText(d, IDC_NEWBIT_PALETTE), "");
        PressButton(d, IDC_HELP_BUTTON);
        PressButton(d, IDCANCEL);
    });
    gHelpObserver = nullptr;
    EXPECT_EQ(r, 0);
    EXPECT_EQ(gDocument.newImage.width, 200);
    EXPECT_STREQ(gDocument.newImage.paletteFile, "C:\\a.kpb");
    EXPECT_EQ(gDocument.image.info, nullptr);
    // Two calls are expected: the button opens topic 326, and closing the dialog then sends
    // HELP_QUIT.
    ASSERT_EQ(helpCalls.size(), 2u);
    EXPECT_EQ(helpCalls[0], std::make_pair(UINT(HELP_CONTEXT), DWORD(326)));
    EXPECT_EQ(helpCalls[1].first, UINT(HELP_QUIT));
}

} // namespace
