/*
 * Exercises the exported TGA, PPM and PCX savers and loaders through real global memory handles
 * and files on disk. The usual path is a generated picture turned into a DIB, its header placed in
 * a handle, a saver writing a temporary file, and a loader filling a second handle and returning
 * top-down pixels that are compared as pictures. Other tests feed hand-built broken files, or
 * arguments a saver must refuse, and check what is left untouched. Message boxes are shared state
 * between calls: an expected one is queued before the call that raises it, and the records are
 * taken afterwards so that they belong to that call.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include "msgbox_hook.h"
#include "oracle.h"
#include "trifmt.h"
#include "trifmt_test_util.h"
#include "spare_load.h"
#include "win_dib_fixture.h"

using namespace trifmttest;
using orvtest::BufferProblem;
using orvtest::InfoHandle;
using orvtest::RgbImage;

namespace {

// Copies byte for byte, so carriage returns and zero bytes stay visible to the checks on the text.
std::string Text(const std::vector<uint8_t>& b) {
    return std::string(b.begin(), b.end());
}

using LoadFn = BYTE* (*)(const char*, HGLOBAL, int);

} // namespace

TEST(TrifmtExports, SaveAndLoadEveryFormatThroughHandles) {
    struct Case {
        const char* name;
        int bits; // of the image saved
        // PPMSave takes a fourth argument, the mode, so the PPM rows wrap it in captureless
        // lambdas, which convert to this plain function pointer.
        int (*save)(const char*, HGLOBAL, BYTE*);
        LoadFn load;
    } cases[] = {
        {"a.tga", 24, TGASave, TGALoad},
        {"a.ppm", 24, [](const char* f, HGLOBAL i, BYTE* p) { return PPMSave(f, i, p, 0); },
         PPMLoad},
        {"b.ppm", 24, [](const char* f, HGLOBAL i, BYTE* p) { return PPMSave(f, i, p, 1); },
         PPMLoad},
        {"a.pcx", 24, PCXSave, PCXLoad},
        {"b.pcx", 8, PCXSave, PCXLoad},
        {"c.pcx", 4, PCXSave, PCXLoad},
        {"d.pcx", 1, PCXSave, PCXLoad},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        // A width of 41 needs row padding at every depth used: 123 bytes become 124 at 24 bits, 41
        // become 44 at 8, 21 become 24 at 4, and 6 become 8 at 1. The indexed pictures use the
        // full colour table for their depth, 2, 16 or 256 entries.
        Dib dib = c.bits == 24 ? ToDib24(TestPicture(41, 7, unsigned(i)))
                               : IndexedDib(41, 7, c.bits, 1u << c.bits);
        // Taken before biSize is cleared below, while the header is still complete.
        RgbImage expected = Picture(dib);
        std::string file = orvtest::TempPath(c.name);
        {
            InfoHandle info;
            dib.info.h.biSize = 0; // PCXSave puts it right; the others do not read it
            info.set(dib.info);
            ASSERT_EQ(c.save(file.c_str(), info.h, dib.pixels.data()), 1) << "row " << i;
            if (c.save == PCXSave) {
                // The saver corrects the caller's own block, so the change is read back through
                // the handle.
                EXPECT_EQ(info.get().h.biSize, 40u) << "row " << i;
            }
        }
        // A separate handle, so the header fields checked below come from the loader and not from
        // the block that was saved.
        InfoHandle info;
        BYTE* pixels = c.load(file.c_str(), info.h, 1);
        ASSERT_NE(pixels, nullptr) << "row " << i;
        orv::InfoBlock got = info.get();
        // A 24-bit result is also expected to report 256 used colours, although its pixels do not
        // index a table.
        EXPECT_EQ(HeaderProblem(got.h, 41, 7, c.bits,
                                c.bits == 1   ? 2
                                : c.bits == 4 ? 16
                                              : 256),
                  "")
            << "row " << i;
        // Compares resolved colours rather than pixel indices, so a palette stored in another
        // order would still match.
        EXPECT_EQ(FirstDifference(Picture(got, pixels, true), expected), "") << "row " << i;
        EXPECT_EQ(BufferProblem(pixels, got), "") << "row " << i;
    }
}

// A target whose path is as long as the system allows (MAX_PATH less the
// terminator) in a folder as long as CreateDirectory allows: each saver's
// temporary file still fits beside it.
TEST(TrifmtExports, SaveToAPathAsLongAsTheSystemAllows) {
    const std::string base = orvtest::TempPath("long");
    // With MAX_PATH at 260 this asks for 247 characters, which leaves room for a backslash, an 8.3
    // name and the terminator.
    const std::string folder = orvtest::FolderOfLength(base, MAX_PATH - 12 - 1);
    ASSERT_FALSE(folder.empty());
    struct Case {
        const char* extension;
        int (*save)(const char*, HGLOBAL, BYTE*);
        LoadFn load;
    } cases[] = {
        {".tga", TGASave, TGALoad},
        {".ppm", [](const char* f, HGLOBAL i, BYTE* p) { return PPMSave(f, i, p, 0); }, PPMLoad},
        {".pcx", PCXSave, PCXLoad},
    };
    Dib dib = ToDib24(TestPicture(9, 5, 3));
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        // For a 247-character folder this gives seven letters: 247 + 1 + 7 + 4 = 259, the longest
        // path that still leaves room for the terminator.
        const std::string file = folder + "/" +
                                 std::string(MAX_PATH - 1 - folder.size() - 1 - 4, 'p') +
                                 cases[i].extension;
        ASSERT_EQ(file.size(), size_t(MAX_PATH - 1));
        InfoHandle info;
        info.set(dib.info);
        ASSERT_EQ(cases[i].save(file.c_str(), info.h, dib.pixels.data()), 1) << "row " << i;
        InfoHandle back;
        BYTE* pixels = cases[i].load(file.c_str(), back.h, 0);
        ASSERT_NE(pixels, nullptr) << "row " << i;
        EXPECT_EQ(FirstDifference(Picture(back.get(), pixels, true), Picture(dib)), "")
            << "row " << i;
        // The loader's pointer is passed straight to GlobalFree, which works because for fixed
        // global memory the handle and the pointer are the same value.
        GlobalFree(pixels);
        DeleteFileA(file.c_str());
    }
    EXPECT_TRUE(orvtest::TakeMessageBoxes().empty());
}

TEST(TrifmtExports, LoaderMessagesOnlyWhenAsked) {
    std::string missing = orvtest::TempPath("missing.ppm");
    std::string notPpm = orvtest::TempPath("x.ppm");
    ASSERT_TRUE(orvtest::WriteFileBytes(notPpm, {'X', 'Y', 'Z'}));
    // An 18-byte header for a 2 x 2 run-length image at 24 bits, then one packet. 0x81 repeats the
    // next pixel twice, so the data ends after two of the four pixels; the loader still returns an
    // image.
    std::vector<uint8_t> tga = {0, 0, 10, 0, 0, 0,  0,    0,    0, 0, 0,
                                0, 2, 0,  2, 0, 24, 0x20, 0x81, 1, 2, 3};
    std::string truncated = orvtest::TempPath("t.tga");
    ASSERT_TRUE(orvtest::WriteFileBytes(truncated, tga));
    tga[0] = 40; // an identification field longer than the file
    std::string badId = orvtest::TempPath("id.tga");
    ASSERT_TRUE(orvtest::WriteFileBytes(badId, tga));
    std::vector<uint8_t> pcx(128, 0);
    pcx[0] = 10;
    pcx[1] = 5;
    pcx[2] = 1;
    pcx[3] = 8;
    pcx[65] = 1;
    pcx[66] = 1; // 1 x 1, one byte per line
    // A run of five bytes (0xC5 less the two marker bits) on a line that holds one. No palette
    // follows the data, so this file produces both the run message and the colour map message.
    pcx.push_back(0xC5);
    pcx.push_back(9);
    std::string spans = orvtest::TempPath("s.pcx");
    ASSERT_TRUE(orvtest::WriteFileBytes(spans, pcx));
    // Five planes of one bit each, which is refused outright instead of loaded with a complaint.
    pcx[65] = 5;
    pcx[3] = 1;
    std::string planes = orvtest::TempPath("p.pcx");
    ASSERT_TRUE(orvtest::WriteFileBytes(planes, pcx));

    struct Case {
        LoadFn load;
        // A reference to one of the path strings above, which must outlive the table.
        const std::string& file;
        bool loads;
        std::vector<std::string> texts;
    } cases[] = {
        {PPMLoad, missing, false, {"Can not open PPM graphics format image file"}},
        {PPMLoad, notPpm, false, {"This is not a PPM graphics format image file"}},
        {TGALoad, truncated, true, {"get_byte: EOF/read error\n"}},
        {TGALoad, badId, false, {"load_tga_header: read error in id field\n"}},
        {PCXLoad, spans, true, {"repeat count spans end of image.", "bad color map signature."}},
        {PCXLoad, planes, false, {"Can't handle more than 4 planes."}},
        {TGALoad, missing, false, {}},
        {PCXLoad, missing, false, {}},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        // Only the value 1 turns messages on; 2 is tried to show that being nonzero is not enough.
        for (int messages : {0, 2, 1}) {
            if (messages == 1)
                for (size_t k = 0; k < c.texts.size(); ++k)
                    orvtest::ExpectMessageBox(IDOK);
            InfoHandle info;
            BYTE* pixels = c.load(c.file.c_str(), info.h, messages);
            EXPECT_EQ(pixels != nullptr, c.loads) << "row " << i;
            if (pixels) {
                EXPECT_EQ(BufferProblem(pixels, info.get()), "") << "row " << i;
            }
            // Taken after every load, so each pass counts only its own boxes.
            std::vector<orvtest::MessageBoxRecord> boxes = orvtest::TakeMessageBoxes();
            if (messages != 1) {
                EXPECT_TRUE(boxes.empty()) << "row " << i << " messages " << messages;
                continue;
            }
            // Fatal on a mismatch, because the loop below indexes the expected texts by box
            // number.
            ASSERT_EQ(boxes.size(), c.texts.size()) << "row " << i;
            for (size_t k = 0; k < boxes.size(); ++k) {
                EXPECT_EQ(boxes[k].text, c.texts[k]) << "row " << i;
                EXPECT_EQ(boxes[k].caption, "Error") << "row " << i; // the system's default
            }
        }
    }
}

TEST(TrifmtExports, RefusedFilesLeaveTheInfoBlockAlone) {
    std::string file = orvtest::TempPath("bad.tga");
    // Eighteen zero bytes are bad for all three loaders: a TGA header with no image type or size,
    // no P signature for PPM, and less than the 128 bytes of a PCX header.
    ASSERT_TRUE(orvtest::WriteFileBytes(file, std::vector<uint8_t>(18, 0)));
    orv::InfoBlock marked{};
    marked.h.biWidth = 77;
    marked.colors[3].rgbRed = 5;
    for (LoadFn load : {TGALoad, PPMLoad, PCXLoad}) {
        InfoHandle info;
        info.set(marked);
        EXPECT_EQ(load(file.c_str(), info.h, 0), nullptr);
        orv::InfoBlock after = info.get();
        // Compares the whole block, so a loader that writes even one field before refusing is
        // caught.
        EXPECT_EQ(std::memcmp(&after, &marked, sizeof after), 0);
        EXPECT_EQ(load(file.c_str(), nullptr, 0), nullptr);
    }
    // A block too small for a colour table is not written into.
    HGLOBAL small = GlobalAlloc(GHND, 40);
    // A valid 1 x 1 grey image, so the 40-byte block, which holds a header and no colours, is the
    // only reason to refuse.
    std::string ppm = orvtest::TempPath("ok.ppm");
    ASSERT_TRUE(
        orvtest::WriteFileBytes(ppm, {'P', '5', ' ', '1', ' ', '1', ' ', '2', '5', '5', ' ', 9}));
    EXPECT_EQ(PPMLoad(ppm.c_str(), small, 0), nullptr);
    GlobalFree(small);
}

TEST(TrifmtExports, SaversReportFailureAndKeepTheOldFile) {
    std::string target = orvtest::TempPath("keep.tga");
    const std::vector<uint8_t> old = {'o', 'l', 'd'};
    ASSERT_TRUE(orvtest::WriteFileBytes(target, old));
    Dib dib = IndexedDib(5, 5, 8, 256);
    InfoHandle info;
    info.set(dib.info);
    // 8-bit pixels for the 24-bit writers, and a PCX too wide for its header.
    EXPECT_EQ(TGASave(target.c_str(), info.h, dib.pixels.data()), 0);
    EXPECT_EQ(PPMSave(target.c_str(), info.h, dib.pixels.data(), 0), 0);
    orv::InfoBlock wide = dib.info;
    // PCX stores its window corners in 16 bits, so 70000 cannot be written. The pixel buffer still
    // holds only the 5 x 5 image, so the refusal must come before any pixels are read.
    wide.h.biWidth = 70000;
    info.set(wide);
    EXPECT_EQ(PCXSave(target.c_str(), info.h, dib.pixels.data()), 0);
    // Checked after three failed saves to the same target, one from each format.
    EXPECT_EQ(orvtest::ReadFileBytes(target), old);
    EXPECT_EQ(TGASave(target.c_str(), nullptr, dib.pixels.data()), 0);
    EXPECT_TRUE(orvtest::TakeMessageBoxes().empty());

    // A folder that does not exist: only the TGA writer says so.
    Dib rgb = ToDib24(TestPicture(3, 3, 1));
    info.set(rgb.info);
    std::string nowhere = orvtest::TempPath("no-such-folder") + "\\x";
    orvtest::ExpectMessageBox(IDOK);
    EXPECT_EQ(TGASave((nowhere + ".tga").c_str(), info.h, rgb.pixels.data()), 0);
    // Taken before the other two savers run, so the single box can only be from TGASave.
    std::vector<orvtest::MessageBoxRecord> boxes = orvtest::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "could not open a save file");
    EXPECT_EQ(PPMSave((nowhere + ".ppm").c_str(), info.h, rgb.pixels.data(), 0), 0);
    EXPECT_EQ(PCXSave((nowhere + ".pcx").c_str(), info.h, rgb.pixels.data()), 0);
}

TEST(TrifmtExports, TextPpmHasCrLfLinesThatNetpbmReads) {
    RgbImage pic = TestPicture(40, 3, 5);
    Dib dib = ToDib24(pic);
    InfoHandle info;
    info.set(dib.info);
    struct Case {
        int mode;
        const char* head;
        bool grey;
    } cases[] = {{0, "P3\r\n# Created by Tessiv 3.00\r\n40, 3\r\n255\r\n", false},
                 {-1, "P2\r\n# Created by Tessiv 3.00\r\n40, 3\r\n255\r\n", true},
                 {2, "P5\n# Created by Tessiv 3.00\n40, 3\n255\n", true}};
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        std::string file = orvtest::TempPath("t.ppm");
        ASSERT_EQ(PPMSave(file.c_str(), info.h, dib.pixels.data(), cases[i].mode), 1);
        std::string text = Text(orvtest::ReadFileBytes(file));
        EXPECT_EQ(text.substr(0, std::strlen(cases[i].head)), cases[i].head) << "row " << i;
        // Mode 2 is left out because its binary samples may contain a newline byte anywhere.
        if (cases[i].mode <= 0) {
            // The expected header puts the first newline at index 3, so the look back at p - 1
            // stays inside the text.
            for (size_t p = 0; (p = text.find('\n', p)) != std::string::npos; ++p)
                ASSERT_EQ(text[p - 1], '\r') << "row " << i << " at " << p;
        }
        RgbImage netpbm, expected = pic;
        // Grey files carry the third channel, blue, and not a weighted brightness: a pixel of 10,
        // 200, 30 is expected back as 30, 30, 30.
        if (cases[i].grey)
            for (size_t k = 0; k < expected.rgb.size(); k += 3)
                expected.rgb[k] = expected.rgb[k + 1] = expected.rgb[k + 2];
        // An outside decoder reads the file, so an error shared by this library's saver and loader
        // cannot hide. It must also accept the comma after the width.
        ASSERT_TRUE(orvtest::DecodeWith("pamtopnm", file, &netpbm)) << "row " << i;
        EXPECT_EQ(FirstDifference(netpbm, expected), "") << "row " << i;
    }
}

// PPMLoadInto offered a buffer full of garbage gives exactly PPMLoad's
// header and pixels, for binary and text files at widths whose rows need
// padding and widths whose rows do not; a buffer too small is left alone.
TEST(TrifmtExports, PpmLoadIntoASpareBufferEqualsAPlainLoad) {
    for (int mode : {1, 0})
        for (int width : {1, 3, 4, 33, 64, 257}) {
            // Widths 1, 33 and 257 need one byte of padding per row and 3 needs three, while 4 and
            // 64 need none; for example, 257 pixels take 771 bytes, padded to 772.
            Dib dib = ToDib24(TestPicture(width, 13, unsigned(width)));
            const std::string file = orvtest::TempPath("spare.ppm");
            {
                InfoHandle info;
                info.set(dib.info);
                ASSERT_EQ(PPMSave(file.c_str(), info.h, dib.pixels.data(), mode), 1);
            }
            EXPECT_EQ(orvtest::SpareLoadProblem(PPMLoad, PPMLoadInto, file, 0), "")
                << (mode ? "P6 " : "P3 ") << width;
        }
}
