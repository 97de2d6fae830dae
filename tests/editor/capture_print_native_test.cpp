// The platform-free rules of capture, printing, image information and the
// file-extension choices.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "capture_print/capture_core.h"
#include "capture_print/print_core.h"
#include "commands/image_info_core.h"
#include "fileio/associations_core.h"
#include "imageio/formats_core.h"
#include "image_util.h"
#include "oracle.h"

// Each row gives a text, whether the parser takes it, and the delay it must then store. The
// accepted range is 0 to 30000, but a value under 100 is raised to 100, so "0" and "50" both store
// 100. Blanks around the digits are tolerated; an empty text, a minus sign, trailing letters and a
// number too long for 32 bits are refused.
TEST(CaptureDelay, RangeAndFloor) {
    struct Row {
        const char* text;
        bool accepted;
        uint32_t kept;
    };
    static const Row kRows[] = {
        {"0", true, 100},          {"50", true, 100},      {"100", true, 100},
        {"1000", true, 1000},      {"30000", true, 30000}, {"30001", false, 0},
        {"99999999999", false, 0}, {"", false, 0},         {"-5", false, 0},
        {"12a", false, 0},         {" 250 ", true, 250},
    };
    for (size_t i = 0; i < sizeof kRows / sizeof kRows[0]; ++i) {
        // Seeded with 7, a value that no accepted row expects, so a parser that returns true
        // without storing a delay fails the row.
        uint32_t delay = 7;
        EXPECT_EQ(scan::ParseCaptureDelay(kRows[i].text, &delay), kRows[i].accepted) << "row " << i;
        if (kRows[i].accepted) EXPECT_EQ(delay, kRows[i].kept) << "row " << i;
    }
}

// The window comes in as four edges and goes out as a corner with a width and height, limited to a
// 1024 x 768 screen. For 1000,700 to 1100,800 the right and bottom edges are cut to 1024 and 768,
// which leaves 24 x 68 of the 100 x 100 window.
TEST(CaptureArea, WindowsAreCutAtTheScreen) {
    struct Row {
        int left, top, right, bottom;
        bool onScreen;
        scan::CaptureArea area;
    };
    static const Row kRows[] = {
        {10, 20, 110, 70, true, {10, 20, 100, 50}},
        {-8, -8, 1032, 776, true, {0, 0, 1024, 768}}, // maximised: frame off the edges
        {1000, 700, 1100, 800, true, {1000, 700, 24, 68}},
        {2000, 10, 2100, 50, false, {}}, // wholly off the screen
        {10, 10, 10, 50, false, {}},     // empty
    };
    for (size_t i = 0; i < sizeof kRows / sizeof kRows[0]; ++i) {
        const Row& r = kRows[i];
        scan::CaptureArea a;
        ASSERT_EQ(scan::WindowArea(r.left, r.top, r.right, r.bottom, 1024, 768, &a), r.onScreen)
            << "row " << i;
        // A refused window has no area to compare; its row holds only an empty placeholder.
        if (!r.onScreen) continue;
        EXPECT_EQ(a.left, r.area.left) << "row " << i;
        EXPECT_EQ(a.top, r.area.top) << "row " << i;
        EXPECT_EQ(a.width, r.area.width) << "row " << i;
        EXPECT_EQ(a.height, r.area.height) << "row " << i;
    }
    scan::CaptureArea a;
    ASSERT_TRUE(scan::WholeScreenArea(1024, 768, &a));
    EXPECT_EQ(a.width, 1024);
    EXPECT_EQ(scan::CaptureBits(8), 8);
    // A 32-bit screen is captured at 24 bits, while an 8-bit one keeps its depth.
    EXPECT_EQ(scan::CaptureBits(32), 24);
}

// The compute mode fits the picture to the page and keeps its shape in inches, not in dots. 400 x
// 200 on a page 4800 dots wide at 600 dpi is 8 inches across, so 4 inches down, which is 1200 dots
// where the vertical resolution is 300. A tall picture is limited by the height instead: 100 x 400
// on 3300 dots gives a width of 825.
TEST(PageTarget, EachSizeChoice) {
    struct Row {
        const char* name;
        int mode, customX, customY, w, h;
        scan::PrinterPage page;
        bool ok;
        int width, height;
    };
    // Custom sizes work out as hundredths of an inch: 300 at 300 dpi is 3 inches or 900 dots, and
    // 200 at 600 dpi is 1200 dots. The huge row would need 2000000000 * 2400 / 100 dots, far
    // beyond an int, so the width stops at 2147483647 while the height is still 1 * 300 / 100 = 3.
    static const Row kRows[] = {
        {"compute, 600 dpi",
         scan::kPrintComputeSize,
         0,
         0,
         400,
         200,
         {4800, 6600, 600, 600},
         true,
         4800,
         2400},
        {"compute, dots not square",
         scan::kPrintComputeSize,
         0,
         0,
         400,
         200,
         {4800, 6600, 600, 300},
         true,
         4800,
         1200},
        {"compute, tall picture keeps the page height",
         scan::kPrintComputeSize,
         0,
         0,
         100,
         400,
         {2400, 3300, 300, 300},
         true,
         825,
         3300},
        {"fit", scan::kPrintFitToPage, 0, 0, 400, 200, {4800, 6600, 600, 600}, true, 4800, 6600},
        {"other mode is fit", 7, 0, 0, 400, 200, {4800, 6600, 600, 600}, true, 4800, 6600},
        {"custom 300x200 at 300x600",
         scan::kPrintCustomSize,
         300,
         200,
         10,
         10,
         {2400, 6600, 300, 600},
         true,
         900,
         1200},
        {"custom at 72 dpi keeps inches",
         scan::kPrintCustomSize,
         300,
         200,
         10,
         10,
         {612, 792, 72, 72},
         true,
         216,
         144},
        {"custom 0 is empty",
         scan::kPrintCustomSize,
         0,
         200,
         10,
         10,
         {2400, 3300, 300, 300},
         false,
         0,
         0},
        {"custom negative is empty",
         scan::kPrintCustomSize,
         -5,
         200,
         10,
         10,
         {2400, 3300, 300, 300},
         false,
         0,
         0},
        {"empty page", scan::kPrintFitToPage, 0, 0, 10, 10, {0, 3300, 300, 300}, false, 0, 0},
        {"huge custom stays in range",
         scan::kPrintCustomSize,
         2000000000,
         1,
         10,
         10,
         {2400, 3300, 2400, 300},
         true,
         2147483647,
         3},
    };
    for (const Row& r : kRows) {
        scan::PageTarget t;
        ASSERT_EQ(scan::ComputePageTarget(r.mode, r.customX, r.customY, r.w, r.h, r.page, &t), r.ok)
            << r.name;
        // Where no target is expected, the width and height are not checked, so the zeros in those
        // rows are only fillers.
        if (!r.ok) continue;
        EXPECT_EQ(t.width, r.width) << r.name;
        EXPECT_EQ(t.height, r.height) << r.name;
    }
}

// The arguments are the owner's corner and size, the dialog's size and the screen's size. The
// first owner has its centre at 300,250, so a 200 x 100 dialog starts at 200,200.
TEST(PageTarget, DialogsStayOnTheScreen) {
    scan::DialogPlace p = scan::CentreOver(100, 100, 400, 300, 200, 100, 1024, 768);
    EXPECT_EQ(p.x, 200);
    EXPECT_EQ(p.y, 200);
    p = scan::CentreOver(-300, -300, 100, 100, 200, 100, 1024, 768);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
    // Centring alone would give 950,700; the dialog is pulled back to 1024 - 200 = 824 and 768 -
    // 100 = 668 so that its far edges stay on the screen.
    p = scan::CentreOver(1000, 700, 100, 100, 200, 100, 1024, 768);
    EXPECT_EQ(p.x, 824);
    EXPECT_EQ(p.y, 668);
}

namespace {

// Counts the colours of a top-down RGB picture as the dialog does: a
// bottom-up 24-bit buffer with padded rows, one row at a time.
int CountWithCounter(const orvtest::RgbImage& img) {
    const orvtest::Dib dib = orvtest::ToDib24(img);
    // Rows are padded to a multiple of 4 bytes: 33 pixels take 99 bytes and the stride is 100.
    // CountRow gets the width in pixels, so the padding is never counted as a colour.
    const size_t row = (size_t(img.width) * 3 + 3) & ~size_t(3);
    scan::TrueColourCounter c;
    // No row of the table expects -1, so a failed start shows up as a mismatch rather than passing
    // as a count.
    if (!scan::StartCounting(&c)) return -1;
    for (int y = 0; y < img.height; ++y)
        scan::CountRow(&c, dib.pixels.data() + y * row, img.width);
    return int(c.count);
}

// Gets a second opinion from an independent program: the picture goes out as a PPM file, identify
// prints its number of unique colours (%k) into a text file, and that number is read back. A
// failed write or a failed run gives -1, which matches no expected count.
int CountWithIdentify(const orvtest::RgbImage& img) {
    const std::string ppm = orvtest::TempPath("colours.ppm");
    const std::string out = orvtest::TempPath("colours.txt");
    if (!orvtest::WritePpm(ppm, img)) return -1;
    if (orvtest::RunTool("MAGICK_THREAD_LIMIT=1 /usr/bin/identify -format %k '" + ppm + "' > '" +
                         out + "'") != 0)
        return -1;
    const std::vector<uint8_t> text = orvtest::ReadFileBytes(out);
    std::remove(ppm.c_str());
    std::remove(out.c_str());
    return std::atoi(std::string(text.begin(), text.end()).c_str());
}

} // namespace

TEST(ColourCount, AgreesWithIdentify) {
    if (!orvtest::ToolAvailable("/usr/bin/identify")) GTEST_SKIP() << "identify is missing";
    struct Row {
        const char* name;
        int width, height;
        int expected;
        // A plain function pointer is enough because the lambdas below capture nothing; each one
        // maps a pixel position to a colour as 0xRRGGBB.
        uint32_t (*colour)(int x, int y);
    };
    static const Row kRows[] = {
        {"one colour", 33, 17, 1, [](int, int) { return 0x123456u; }},
        {"black and one other", 20, 10, 2, [](int x, int) { return x < 5 ? 0u : 0xFF8000u; }},
        {"256 greys", 256, 3, 256, [](int x, int) { return uint32_t(x) * 0x010101u; }},
        {"65536 and more", 300, 300, 90000,
         [](int x, int y) { return uint32_t(x) | uint32_t(y) << 12; }},
    };
    // Both counters must match the written number, not just each other, so an error they shared
    // would still be seen. In the last row x stays below 300 and fits under bit 12, where y
    // begins, so the 300 * 300 = 90000 colours are all different.
    for (const Row& r : kRows) {
        orvtest::RgbImage img(r.width, r.height);
        for (int y = 0; y < r.height; ++y)
            for (int x = 0; x < r.width; ++x) {
                const uint32_t c = r.colour(x, y);
                img.at(x, y)[0] = uint8_t(c >> 16);
                img.at(x, y)[1] = uint8_t(c >> 8);
                img.at(x, y)[2] = uint8_t(c);
            }
        EXPECT_EQ(CountWithCounter(img), r.expected) << r.name;
        EXPECT_EQ(CountWithIdentify(img), r.expected) << r.name;
    }
}

TEST(ColourCount, EveryColourOnce) {
    // 4096 x 4096 pixels, each of the 2^24 colours once.
    scan::TrueColourCounter c;
    ASSERT_TRUE(scan::StartCounting(&c));
    std::vector<uint8_t> row(4096 * 3);
    for (uint32_t y = 0; y < 4096; ++y) {
        for (uint32_t x = 0; x < 4096; ++x) {
            // y fills the upper 12 bits and x the lower 12, so no two pixels share a colour. The
            // order in which the three bytes are stored does not affect the count.
            const uint32_t colour = y << 12 | x;
            row[x * 3] = uint8_t(colour);
            row[x * 3 + 1] = uint8_t(colour >> 8);
            row[x * 3 + 2] = uint8_t(colour >> 16);
        }
        scan::CountRow(&c, row.data(), 4096);
    }
    EXPECT_EQ(c.count, 1u << 24);
    // Counting again starts from nothing.
    ASSERT_TRUE(scan::StartCounting(&c));
    // The buffer still holds the last row, whose first colour was counted above. If the record of
    // seen colours outlived the restart, this pixel would add nothing and the count would be 0.
    scan::CountRow(&c, row.data(), 1);
    EXPECT_EQ(c.count, 1u);
}

// The row uses four different indices: 0, 3, 7 and 200. The table size is applied when the total
// is asked for, not while rows are read, which is why changing tableEntries afterwards turns 3
// into 4 without another pass.
TEST(ColourCount, IndexedUsesOnlyTheTable) {
    scan::IndexedCounter c;
    c.tableEntries = 16;
    const uint8_t row[] = {0, 3, 3, 7, 200, 0}; // 200 lies beyond the 16 entries
    scan::CountIndexedRow(&c, row, 6);
    EXPECT_EQ(scan::IndexedColours(c), 3);
    c.tableEntries = 0; // no count: the whole table
    EXPECT_EQ(scan::IndexedColours(c), 4);
}

// Types outside the known range, such as 8 and -1, give an empty string and not a null pointer.
// The transparent index is added only when the flag is set: the same 17 is ignored in the second
// GIF call.
TEST(ImageInfoTexts, TypeNames) {
    char text[64];
    EXPECT_STREQ(scan::FileTypeText(0), "BMP");
    EXPECT_STREQ(scan::FileTypeText(2), "JPG");
    EXPECT_STREQ(scan::FileTypeText(7), "PCX");
    EXPECT_STREQ(scan::FileTypeText(8), "");
    scan::ImageTypeText(1, true, 17, text, sizeof text);
    EXPECT_STREQ(text, "Comuserve - Gif >> Transparent (17)");
    scan::ImageTypeText(1, false, 17, text, sizeof text);
    EXPECT_STREQ(text, "Comuserve - Gif");
    scan::ImageTypeText(4, false, 0, text, sizeof text);
    EXPECT_STREQ(text, "Tagget image");
    scan::ImageTypeText(-1, false, 0, text, sizeof text);
    EXPECT_STREQ(text, "");
}

// Ties two separate mappings together: the format found from a file name and the format of the
// check box that governs the extension. An extension added to the list needs both to agree, or
// this loop fails on it.
TEST(Associations, BoxesGovernTheirExtensions) {
    // Every extension's box stands for the format the extension names.
    for (int k = 0; k < orv::kAssociatedExtensionCount; ++k) {
        char name[16];
        std::snprintf(name, sizeof name, "x%s", orv::kAssociatedExtensions[k]);
        EXPECT_EQ(scan::FormatFromName(name), scan::AssociationBoxFormat(scan::AssociationBoxOf(k)))
            << orv::kAssociatedExtensions[k];
    }
    EXPECT_EQ(scan::AssociationBoxOf(2), scan::AssociationBoxOf(4));  // .jpg and .jif
    EXPECT_EQ(scan::AssociationBoxOf(9), scan::AssociationBoxOf(10)); // .tif and .tiff
}

TEST(Associations, RecordFile) {
    scan::AssociationRecords r{};
    std::strcpy(r.text[0], "Paint.Picture");
    std::strcpy(r.text[10], "Other.Tiff");
    uint8_t bytes[scan::kAssociationFileBytes];
    scan::WriteAssociationRecords(r, bytes);
    // Compares the 13 characters and two zeros after them, so the rest of a record must not start
    // with leftover bytes.
    EXPECT_EQ(std::memcmp(bytes, "Paint.Picture\0\0", 15), 0);
    // Records are 256 bytes each, so this is the start of record 1, which was left empty.
    EXPECT_EQ(bytes[256], 0);
    scan::AssociationRecords back;
    scan::ParseAssociationFile(bytes, sizeof bytes, &back);
    EXPECT_STREQ(back.text[0], "Paint.Picture");
    EXPECT_STREQ(back.text[10], "Other.Tiff");
    // A short file, and records without their zero.
    std::vector<uint8_t> hostile(300, 'A');
    scan::ParseAssociationFile(hostile.data(), hostile.size(), &back);
    // The 300 bytes fill record 0 completely, and its last byte gives way to the closing zero,
    // leaving 255 characters. Record 1 gets the remaining 44, and record 2 has no bytes at all.
    EXPECT_EQ(std::strlen(back.text[0]), 255u);
    EXPECT_EQ(std::strlen(back.text[1]), 44u);
    EXPECT_STREQ(back.text[2], "");
    // No data at all must still clear the records, which hold the text of the previous call at
    // this point.
    scan::ParseAssociationFile(nullptr, 0, &back);
    EXPECT_STREQ(back.text[0], "");
}

// Ticking a box writes the program's own class and remembers the owner it replaces; clearing it
// gives the extension back to that owner, or writes an empty value if none was remembered. An
// extension that belongs to another program is left alone when the box is clear.
TEST(Associations, PlanForEachCase) {
    struct Row {
        const char* name;
        scan::ExtensionFound found;
        bool write;
        const char* value;
        const char* record;
        const char* recordIfFailed;
    };
    // The found part reads: box checked, key present, value present, the value, the remembered
    // owner. "tsvimg1.image" counts as the program's own class despite its case; otherwise the
    // program would be recorded as the previous owner and the real one lost. In the rows that
    // write, recordIfFailed equals the owner remembered before.
    static const Row kRows[] = {
        {"checked, new key", {true, false, false, "", ""}, true, "TSVIMG1.Image", "", ""},
        {"checked, owned by another",
         {true, true, true, "Paint.Picture", ""},
         true,
         "TSVIMG1.Image",
         "Paint.Picture",
         ""},
        {"checked again keeps the first owner",
         {true, true, true, "tsvimg1.image", "Paint.Picture"},
         true,
         "TSVIMG1.Image",
         "Paint.Picture",
         "Paint.Picture"},
        {"checked, no value", {true, true, false, "", ""}, true, "TSVIMG1.Image", "", ""},
        {"cleared, owner remembered",
         {false, true, true, "TSVIMG1.Image", "Paint.Picture"},
         true,
         "Paint.Picture",
         "Paint.Picture",
         "Paint.Picture"},
        {"cleared, ours without an owner",
         {false, true, true, "TSVIMG1.Image", ""},
         true,
         "",
         "",
         ""},
        {"cleared, another program's",
         {false, true, true, "Other.Class", ""},
         false,
         "",
         "Other.Class",
         "Other.Class"},
        {"cleared, no key", {false, false, false, "", ""}, false, "", "", ""},
        {"cleared, no value", {false, true, false, "", ""}, false, "", "", ""},
    };
    for (const Row& r : kRows) {
        const scan::ExtensionPlan p = scan::PlanExtension(r.found);
        EXPECT_EQ(p.write, r.write) << r.name;
        // The value means something only when a write is planned, so it is not compared in the
        // other rows.
        if (r.write) EXPECT_STREQ(p.value, r.value) << r.name;
        EXPECT_STREQ(p.record, r.record) << r.name;
        EXPECT_STREQ(p.recordIfFailed, r.recordIfFailed) << r.name;
    }
}

// The quotes keep a program path with spaces in one piece, and those around %1 do the same for the
// name of the opened file.
TEST(Associations, OpenCommandIsQuoted) {
    char command[64];
    ASSERT_TRUE(
        scan::FormatOpenCommand("C:\\Program Files\\Orvane\\Orvscan.exe", command, sizeof command));
    EXPECT_STREQ(command, "\"C:\\Program Files\\Orvane\\Orvscan.exe\" \"%1\"");
    // With room for only 20 characters the call must report failure, as a shortened command would
    // name a different program.
    EXPECT_FALSE(
        scan::FormatOpenCommand("C:\\a-path-much-longer-than-the-room-it-gets.exe", command, 20));
}
