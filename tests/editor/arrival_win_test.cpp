// Every way an image arrives (Open, New, Paste Window) ends in the one
// replacement, so each leaves the same state behind: one undo page holding
// the new image, unmodified, no floating selection, the zoom at 1:1, the
// title naming the file, and the image window painted once. A failed Open
// leaves the image that was open as it was, its floating selection put down
// by the save prompt.
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dialog_script.h"
#include "fileio/fileio.h"
#include "imagewin_test_util.h"
#include "msgbox_hook.h"
#include "packed_dib_util.h"

namespace {

using iwtest::CloseMainWindow;
using iwtest::MakeMainWindow;

enum class Way { kOpen, kNew, kPasteWindow, kFailedOpen };

// What the stand-in Open dialog answers.
std::string gChosenPath;

BOOL ChooseStandIn(OPENFILENAMEA* ofn, int) {
    lstrcpynA(ofn->lpstrFile, gChosenPath.c_str(), int(ofn->nMaxFile));
    ofn->nFilterIndex = 1;
    return TRUE;
}

// Paints of the image window, counted by a subclass around its procedure.
int gPaints = 0;
WNDPROC gImageProc = nullptr;

LRESULT CALLBACK CountingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) ++gPaints;
    return CallWindowProcA(gImageProc, window, message, wParam, lParam);
}

void PumpMessages() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// A BMP file: the file header before a packed picture.
std::vector<uint8_t> BmpFile(const orvtest::PackedDibLayout& layout) {
    const std::vector<uint8_t> dib = orvtest::MakePackedDib(layout);
    std::vector<uint8_t> file(14);
    file[0] = 'B';
    file[1] = 'M';
    orvtest::PutLE32(&file[2], uint32_t(14 + dib.size()));
    orvtest::PutLE32(&file[10], uint32_t(14 + dib.size() - layout.rows.size()));
    file.insert(file.end(), dib.begin(), dib.end());
    return file;
}

void PlaceOnClipboard(HWND owner, const std::vector<uint8_t>& bytes) {
    ASSERT_TRUE(OpenClipboard(owner));
    EmptyClipboard();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    ASSERT_TRUE(block);
    std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
    EXPECT_TRUE(SetClipboardData(CF_DIB, block));
    CloseClipboard();
}

void Arrive(HWND main, Way way) {
    switch (way) {
    case Way::kOpen:
    case Way::kFailedOpen:
        SendMessageA(main, WM_COMMAND, IDM_OPEN, 0);
        break;
    case Way::kNew:
        orvtest::RunDialogScript(
            "NEWBIT", IDC_NEWBIT_WIDTH, [&] { return SendMessageA(main, WM_COMMAND, IDM_NEW, 0); },
            [](HWND d) { orvtest::PressButton(d, IDOK); });
        break;
    case Way::kPasteWindow:
        SendMessageA(main, WM_COMMAND, IDM_PASTE_WINDOW, 0);
        break;
    }
}

} // namespace

TEST(ImageArrival, EveryWayLeavesTheSameState) {
    struct Row {
        const char* name;
        Way way;
        int width, height; // of the image that arrives
    };
    static const Row kRows[] = {
        {"open", Way::kOpen, 7, 5},
        {"new", Way::kNew, 9, 6},
        {"paste window", Way::kPasteWindow, 5, 3},
        {"failed open", Way::kFailedOpen, 12, 10},
    };
    BOOL (*savedDialog)(OPENFILENAMEA*, int) = gRunFileDialog;
    gRunFileDialog = ChooseStandIn;
    for (const Row& r : kRows) {
        HWND main = MakeMainWindow("arrival");
        ASSERT_TRUE(main) << r.name;
        // Before: a modified picture with two changes recorded, shown at 2:1,
        // a part of it lifted and floating.
        ASSERT_TRUE(iwtest::NewImage(12, 10, 24)) << r.name;
        iwtest::FillPattern();
        RecordPage();
        RecordPage();
        SetZoomLevel(16);
        ASSERT_EQ(LiftSelection(gUi.imageWindow, gDocument.image.info, gDocument.image.pixels, 2, 2,
                                6, 6, 0),
                  1)
            << r.name;
        const std::string pathBefore = gDocument.filePath;
        const std::string titleBefore = gDocument.titleName;

        orvtest::PackedDibLayout picture = orvtest::Layout(r.width, r.height, 24);
        picture.rows = orvtest::CountingRows(r.width, r.height, 24, 3);
        gChosenPath = orvtest::TempPath("arrival.bmp");
        for (char& c : gChosenPath)
            if (c == '/') c = '\\';
        if (r.way == Way::kOpen) {
            ASSERT_TRUE(orvtest::WriteFileBytes(gChosenPath, BmpFile(picture)));
        }
        if (r.way == Way::kFailedOpen) {
            ASSERT_TRUE(orvtest::WriteFileBytes(gChosenPath, {'B', 'M', 0x40, 0, 0, 0, 0, 0}));
        }
        if (r.way == Way::kPasteWindow) PlaceOnClipboard(main, orvtest::MakePackedDib(picture));
        gDocument.newImage.width = r.width;
        gDocument.newImage.height = r.height;
        gDocument.newImage.depthChoice = 24;
        gDocument.newImage.paletteFile[0] = 0;

        orvtest::TakeMessageBoxes();
        orvtest::ExpectMessageBox(IDNO); // the save prompt: leave the changes
        if (r.way == Way::kFailedOpen) orvtest::ExpectMessageBox(IDOK);
        PumpMessages();
        gPaints = 0;
        gImageProc =
            WNDPROC(SetWindowLongPtrA(gUi.imageWindow, GWLP_WNDPROC, LONG_PTR(CountingProc)));
        Arrive(main, r.way);
        PumpMessages();
        SetWindowLongPtrA(gUi.imageWindow, GWLP_WNDPROC, LONG_PTR(gImageProc));
        const auto boxes = orvtest::TakeMessageBoxes();

        ASSERT_TRUE(HasImage()) << r.name;
        EXPECT_EQ(gDocument.image.width, r.width) << r.name;
        EXPECT_EQ(gDocument.image.height, r.height) << r.name;
        if (r.way == Way::kFailedOpen) {
            ASSERT_EQ(boxes.size(), 2u) << r.name;
            EXPECT_EQ(boxes[1].text, "Error was ocured while reading/loading a image");
            // The save prompt put the floating selection down where it lay
            // (one more page) before the file was read; nothing else moved.
            EXPECT_EQ(gUndo.newest, 3) << r.name;
            EXPECT_EQ(gUndo.current, 3) << r.name;
            EXPECT_TRUE(gDocument.modified) << r.name;
            EXPECT_FALSE(FloatingSelection()) << r.name;
            EXPECT_EQ(gView.level, 16) << r.name;
            EXPECT_EQ(pathBefore, gDocument.filePath) << r.name;
            EXPECT_EQ(titleBefore, gDocument.titleName) << r.name;
        } else {
            EXPECT_EQ(boxes.size(), 1u) << r.name; // the save prompt only
            EXPECT_EQ(gUndo.newest, 0) << r.name;
            EXPECT_EQ(gUndo.current, 0) << r.name;
            const ImageRecord& page = gUndo.pages[0];
            ASSERT_EQ(ImagePixelBytes(page), ImagePixelBytes(gDocument.image)) << r.name;
            EXPECT_EQ(std::memcmp(page.pixels, gDocument.image.pixels, ImagePixelBytes(page)), 0)
                << r.name;
            EXPECT_FALSE(gDocument.modified) << r.name;
            EXPECT_FALSE(FloatingSelection()) << r.name;
            EXPECT_EQ(gView.level, scan::kZoomOneToOne) << r.name;
            EXPECT_STREQ(gDocument.titleName, gDocument.filePath) << r.name;
            if (r.way == Way::kOpen)
                EXPECT_EQ(gChosenPath, gDocument.filePath) << r.name;
            else
                EXPECT_NE(std::string(gDocument.filePath).find("\\Untiled"), std::string::npos)
                    << r.name;
            EXPECT_EQ(gPaints, 1) << r.name;
        }
        CloseMainWindow(main);
    }
    gRunFileDialog = savedDialog;
}
