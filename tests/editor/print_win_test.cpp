// Printing on the test run's real printer: a private print server with the
// CUPS-PDF driver, whose queue writes each job's PostScript to the file
// named by ORV_PRINT_OUTPUT. Each job is rendered with Ghostscript at the
// printer's resolution and compared with the picture scaled as Page Setup
// asked.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "capture_print/capture_print.h"
#include "capture_print/print_core.h"
#include "dialog_script.h"
#include "editor_test_util.h"
#include "msgbox_hook.h"
#include "oracle.h"

namespace {

constexpr int kBlock = 8; // the picture: 5 x 4 blocks of 8 pixels
constexpr int kWidth = 40, kHeight = 32;

int gCopies = 1;

// The print dialog answered at once with the default printer.
BOOL DefaultPrinter(PRINTDLGA* pd) {
    if (pd->hDevMode) GlobalFree(pd->hDevMode);
    if (pd->hDevNames) GlobalFree(pd->hDevNames);
    pd->hDevMode = pd->hDevNames = nullptr;
    const DWORD flags = pd->Flags;
    pd->Flags = flags | PD_RETURNDEFAULT;
    const BOOL ok = PrintDlgA(pd);
    pd->Flags = flags;
    pd->nCopies = WORD(gCopies);
    return ok;
}

std::string OutputPath() {
    const char* path = std::getenv("ORV_PRINT_OUTPUT");
    return path ? std::string("Z:") + path : std::string();
}

struct PrinterFacts {
    scan::PrinterPage page;
    int offsetX, offsetY;
};

bool ReadPrinterFacts(PrinterFacts* f) {
    PRINTDLGA pd{};
    pd.lStructSize = sizeof pd;
    pd.Flags = PD_RETURNDEFAULT | PD_RETURNDC;
    if (!PrintDlgA(&pd) || !pd.hDC) return false;
    f->page = {GetDeviceCaps(pd.hDC, HORZRES), GetDeviceCaps(pd.hDC, VERTRES),
               GetDeviceCaps(pd.hDC, LOGPIXELSX), GetDeviceCaps(pd.hDC, LOGPIXELSY)};
    f->offsetX = GetDeviceCaps(pd.hDC, PHYSICALOFFSETX);
    f->offsetY = GetDeviceCaps(pd.hDC, PHYSICALOFFSETY);
    DeleteDC(pd.hDC);
    if (pd.hDevMode) GlobalFree(pd.hDevMode);
    if (pd.hDevNames) GlobalFree(pd.hDevNames);
    return true;
}

void BlockColour(int bx, int by, uint8_t rgb[3]) {
    rgb[0] = uint8_t(40 + bx * 50);
    rgb[1] = uint8_t(200 - by * 50);
    rgb[2] = uint8_t((bx + by) & 1 ? 220 : 20);
}

// The document's picture: blocks of one colour each.
void FillBlocks() {
    orv::InfoBlock info;
    ASSERT_TRUE(ImageReadHeader(gDocument.image, &info));
    const uint32_t row = RowBytes(kWidth, 24);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            uint8_t rgb[3];
            BlockColour(x / kBlock, y / kBlock, rgb);
            BYTE* p = gDocument.image.pixels + size_t(kHeight - 1 - y) * row + size_t(x) * 3;
            p[0] = rgb[2];
            p[1] = rgb[1];
            p[2] = rgb[0];
        }
}

// Waits for the printer to finish the job: its file complete.
bool WaitForJob(const std::string& path) {
    for (int waited = 0; waited < 60000; waited += 100) {
        const std::vector<uint8_t> bytes = orvtest::ReadFileBytes(path);
        const std::string tail(bytes.end() - (bytes.size() < 16 ? bytes.size() : 16), bytes.end());
        if (tail.find("%%EOF") != std::string::npos) return true;
        Sleep(100);
    }
    return false;
}

// The pages of the job, rendered at the printer's resolution.
std::vector<orvtest::RgbImage> RenderJob(const std::string& path, int dpi) {
    std::vector<orvtest::RgbImage> pages;
    const std::string pattern = orvtest::TempPath("page");
    const std::string cmd = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=ppmraw -r" +
                            std::to_string(dpi) + " -sOutputFile='" + orvtest::HostPath(pattern) +
                            "%d.ppm' '" + orvtest::HostPath(path) + "' >/dev/null 2>&1";
    if (orvtest::RunTool(cmd) != 0) return pages;
    for (int i = 1;; ++i) {
        const std::string file = pattern + std::to_string(i) + ".ppm";
        orvtest::RgbImage page;
        if (!orvtest::ReadPnm(file, &page)) break;
        std::remove(file.c_str());
        pages.push_back(std::move(page));
    }
    return pages;
}

// Pixels of the target that differ from the picture scaled to it (pixels
// next to a block edge, where rounding may go either way, are left out),
// and pixels beyond the target that are not white.
struct Comparison {
    long long wrongInside = 0, wrongOutside = 0, checked = 0;
};

bool Near(const uint8_t* a, const uint8_t* b, int tolerance) {
    for (int i = 0; i < 3; ++i)
        if (std::abs(int(a[i]) - int(b[i])) > tolerance) return false;
    return true;
}

Comparison Compare(const orvtest::RgbImage& page, const scan::PageTarget& t, int ox, int oy) {
    Comparison c;
    const uint8_t white[3] = {255, 255, 255};
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x) {
            const int tx = x - ox, ty = y - oy;
            const uint8_t* got = page.at(x, y);
            const bool inside = tx >= 0 && ty >= 0 && tx < t.width && ty < t.height;
            if (!inside) {
                // Rounding at the target's own edge may go either way.
                if (tx >= -2 && ty >= -2 && tx < t.width + 2 && ty < t.height + 2) continue;
                c.wrongOutside += !Near(got, white, 8);
                continue;
            }
            const auto block = [](int v, int size, int image) {
                return int((long long)v * image / size) / kBlock;
            };
            const int bx = block(tx, t.width, kWidth), by = block(ty, t.height, kHeight);
            if (block(tx - 2, t.width, kWidth) != bx || block(tx + 2, t.width, kWidth) != bx ||
                block(ty - 2, t.height, kHeight) != by || block(ty + 2, t.height, kHeight) != by)
                continue;
            uint8_t want[3];
            BlockColour(bx, by, want);
            ++c.checked;
            c.wrongInside += !Near(got, want, 8);
        }
    return c;
}

class Print : public ::testing::Test {
  protected:
    void SetUp() override {
        output_ = OutputPath();
        if (output_.empty() || !ReadPrinterFacts(&facts_)) GTEST_SKIP() << "no printer";
        if (!orvtest::ToolAvailable("gs")) GTEST_SKIP() << "gs is missing";
        edtest::ResetEditorState();
        ResetPrinting();
        main_ = edtest::MakeMainWindow("print", 420, 330);
        ASSERT_TRUE(main_);
        ASSERT_TRUE(edtest::NewImage(kWidth, kHeight, 24));
        FillBlocks();
        saved_ = gRunPrintDialog;
        gRunPrintDialog = DefaultPrinter;
        gCopies = 1;
        DeleteFileA(output_.c_str());
    }
    void TearDown() override {
        if (saved_) gRunPrintDialog = saved_;
        gTestSeamAfterPage = nullptr;
        ResetPrinting();
        if (main_) DestroyWindow(main_);
        edtest::DrainQuit();
        edtest::ResetEditorState();
    }

    // Page Setup as a user fills it in.
    void ChooseSize(int mode, const char* x = nullptr, const char* y = nullptr) {
        orvtest::RunDialogScript(
            "PageSetupBox", IDC_PAGE_X,
            [this] { return SendMessageA(main_, WM_COMMAND, IDM_PAGE_SETUP, 0); },
            [&](HWND d) {
                // The picture's own size, whatever was kept before.
                EXPECT_EQ(orvtest::DialogText(d, IDC_PAGE_X), std::to_string(kWidth));
                EXPECT_EQ(orvtest::DialogText(d, IDC_PAGE_Y), std::to_string(kHeight));
                orvtest::PressButton(d, mode);
                EXPECT_EQ(IsWindowEnabled(GetDlgItem(d, IDC_PAGE_X)) != 0,
                          mode == scan::kPrintCustomSize);
                if (x) orvtest::TypeInto(d, IDC_PAGE_X, x);
                if (y) orvtest::TypeInto(d, IDC_PAGE_Y, y);
                orvtest::PressButton(d, IDOK);
            });
    }

    std::string output_;
    PrinterFacts facts_{};
    HWND main_ = nullptr;
    BOOL (*saved_)(PRINTDLGA*) = nullptr;
};

} // namespace

TEST_F(Print, EachSizeChoiceOnThePage) {
    struct Row {
        const char* name;
        int mode;
        const char* x;
        const char* y;
        int customX, customY;
    };
    static const Row kRows[] = {
        {"compute size", scan::kPrintComputeSize, nullptr, nullptr, 0, 0},
        {"fit to page", scan::kPrintFitToPage, nullptr, nullptr, 0, 0},
        {"custom 2 x 1.5 inches", scan::kPrintCustomSize, "200", "150", 200, 150},
    };
    for (const Row& r : kRows) {
        ChooseSize(r.mode, r.x, r.y);
        const PrintChoices kept = CurrentPrintChoices();
        EXPECT_EQ(kept.sizeMode, r.mode) << r.name;
        DeleteFileA(output_.c_str());
        SendMessageA(main_, WM_COMMAND, IDM_PRINT, 0);
        EXPECT_TRUE(orvtest::TakeMessageBoxes().empty()) << r.name;
        ASSERT_TRUE(WaitForJob(output_)) << r.name;
        const auto pages = RenderJob(output_, facts_.page.dpiX);
        ASSERT_EQ(pages.size(), 1u) << r.name;
        scan::PageTarget t;
        ASSERT_TRUE(
            scan::ComputePageTarget(r.mode, r.customX, r.customY, kWidth, kHeight, facts_.page, &t))
            << r.name;
        const Comparison c = Compare(pages[0], t, facts_.offsetX, facts_.offsetY);
        EXPECT_GT(c.checked, (long long)t.width * t.height / 2) << r.name;
        EXPECT_EQ(c.wrongInside, 0) << r.name;
        EXPECT_EQ(c.wrongOutside, 0) << r.name;
    }
}

TEST_F(Print, TwoCopiesPrintTwoPages) {
    gCopies = 2;
    SendMessageA(main_, WM_COMMAND, IDM_PRINT, 0);
    ASSERT_TRUE(WaitForJob(output_));
    const auto pages = RenderJob(output_, facts_.page.dpiX);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0], pages[1]);
}

TEST_F(Print, CancelSendsNothing) {
    gCopies = 3;
    static int pagesDone;
    pagesDone = 0;
    gTestSeamAfterPage = [](int copy) {
        pagesDone = copy;
        HWND abort = FindWindowA(nullptr, "ORVSCAN - PRINTING");
        if (abort) orvtest::PressButton(abort, IDCANCEL);
    };
    SendMessageA(main_, WM_COMMAND, IDM_PRINT, 0);
    EXPECT_EQ(pagesDone, 1);
    EXPECT_TRUE(orvtest::TakeMessageBoxes().empty());
    EXPECT_TRUE(IsWindowEnabled(gUi.imageWindow));
    EXPECT_FALSE(FindWindowA(nullptr, "ORVSCAN - PRINTING"));
    // The job was thrown away: nothing reaches the printer.
    Sleep(3000);
    EXPECT_TRUE(orvtest::ReadFileBytes(output_).empty());
}

TEST_F(Print, EmptyCustomSizeIsAnError) {
    ChooseSize(scan::kPrintCustomSize, "0", "100");
    orvtest::ExpectMessageBox(IDOK);
    SendMessageA(main_, WM_COMMAND, IDM_PRINT, 0);
    const auto boxes = orvtest::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "An error was ocured while printing");
    Sleep(2000);
    EXPECT_TRUE(orvtest::ReadFileBytes(output_).empty());
}

TEST_F(Print, PageSetupShowsThePicturesSizeAgain) {
    ChooseSize(scan::kPrintCustomSize, "300", "200");
    EXPECT_EQ(CurrentPrintChoices().customX, 300);
    // Opened again: the picture's size, which OK then keeps.
    ChooseSize(scan::kPrintCustomSize);
    EXPECT_EQ(CurrentPrintChoices().customX, kWidth);
    EXPECT_EQ(CurrentPrintChoices().customY, kHeight);
}

TEST(PrintStructures, SizesAreThisPlatforms) {
    // The print dialog and the job's document record are given their own
    // size, which differs between 32- and 64-bit programs.
#ifdef _WIN64
    static_assert(sizeof(PRINTDLGA) == 120, "PRINTDLG");
    static_assert(sizeof(DOCINFOA) == 40, "DOCINFO");
#else
    static_assert(sizeof(PRINTDLGA) == 66, "PRINTDLG");
    static_assert(sizeof(DOCINFOA) == 20, "DOCINFO");
#endif
    SUCCEED();
}
