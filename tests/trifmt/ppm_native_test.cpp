/*
 * Checks reading and writing of P2, P3, P5 and P6 pictures. The load tests pass bytes or text
 * through PpmDecode and compare the result with what netpbm makes of the same file, with the
 * picture the file was made from, or with values worked out by hand. The save tests write a 24-bit
 * bitmap with PpmWrite, then inspect the file's text and decode it again with netpbm and with the
 * reader itself. Where a test loops over a table, a failing ASSERT ends the whole test, so the
 * rows after it are not tried.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "orv/pixbuf.h"

#include "oracle.h"
#include "ppm.h"
#include "trifmt_test_util.h"

using namespace trifmttest;
using orvtest::RgbImage;

namespace {

// The outcome is read from out: pixels is null for a refused file, so callers test it before they
// ask for the picture.
void LoadPpm(const std::vector<uint8_t>& bytes, Loaded* out) {
    Decode(trifmt::PpmDecode, bytes, out);
}
// Copies exactly the characters of the string and no terminator, so a text that stops early
// reaches the decoder as a file that stops there.
void LoadPpm(const std::string& text, Loaded* out) {
    LoadPpm(std::vector<uint8_t>(text.begin(), text.end()), out);
}

RgbImage Grey(const RgbImage& pic) { // what a grey file of the picture's blue bytes shows
    RgbImage g = pic;
    // Steps over whole triples and spreads the byte at offset 2: 10 20 30 becomes 30 30 30. The
    // length must be a multiple of three.
    for (size_t i = 0; i < g.rgb.size(); i += 3)
        g.rgb[i] = g.rgb[i + 1] = g.rgb[i + 2];
    return g;
}

// Built from the range, not from a C string, so zero bytes among raw samples do not cut the text
// short.
std::string Text(const std::vector<uint8_t>& b) {
    return std::string(b.begin(), b.end());
}

} // namespace

// Plain files of every sample depth netpbm writes, and raw files of 8 bits;
// the reference is netpbm's own scaling to 8 bits.
TEST(PpmLoad, NetpbmFilesDecodeAsNetpbmScalesThem) {
    struct Case {
        const char* pipeline; // after "cat pic.ppm |"
    } cases[] = {
        {"pnmdepth 1 | pnmtopnm -plain"},
        {"pnmdepth 3 | pnmtopnm -plain"},
        {"pnmdepth 15 | pnmtopnm -plain"},
        {"pnmtopnm -plain"},
        {"pnmdepth 1023 | pnmtopnm -plain"},
        {"pnmdepth 65535 | pnmtopnm -plain"},
        {"ppmtopgm | pnmdepth 7 | pnmtopnm -plain"},
        {"ppmtopgm | pnmdepth 4095 | pnmtopnm -plain"},
        {"ppmtopgm | pnmtopnm -plain"},
        {"pnmtopnm"},
        {"ppmtopgm | pnmtopnm"},
        {"pamtopnm"},
        {"ppmtopgm | pamtopnm -plain"},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        // A row of 67 pixels takes 201 bytes and is padded to 204 in the bitmap, so a slip in the
        // row stride would show as a difference.
        RgbImage pic = TestPicture(67, 9, unsigned(i));
        std::string src = orvtest::TempPath("pic.ppm"), file = orvtest::TempPath("f.pnm");
        ASSERT_TRUE(orvtest::WritePpm(src, pic));
        ASSERT_EQ(orvtest::RunTool("cat " + Q(src) + " | " + cases[i].pipeline + " > " + Q(file) +
                                   " 2>/dev/null"),
                  0)
            << "row " << i;
        RgbImage expected;
        // pamdepth brings each file to a maximum of 255 by netpbm's own arithmetic, which makes
        // the deep and shallow rows comparable with the reader's 8-bit result.
        ASSERT_TRUE(orvtest::DecodeWith("pamdepth 255", file, &expected)) << "row " << i;
        Loaded got;
        LoadPpm(orvtest::ReadFileBytes(file), &got);
        // Has to be an ASSERT: picture() below needs pixels.
        ASSERT_NE(got.pixels, nullptr) << "row " << i << " " << cases[i].pipeline;
        EXPECT_EQ(HeaderProblem(got.info.h, 67, 9, 24, 256), "") << "row " << i;
        EXPECT_EQ(FirstDifference(got.picture(), expected), "")
            << "row " << i << " " << cases[i].pipeline;
    }
}

// Worked values for the first row: 255 / 15 is 17, so 7 gives 119 and 14 gives 238. In the short
// files a pixel lacking any of its three samples stays wholly black: 9 8 7 6 5 gives one pixel and
// not a second one of 6 5 0, and the d of abcd is dropped.
TEST(PpmLoad, HandMadeFiles) {
    // The rgb list holds three bytes per pixel, top row first, for the grey files too.
    struct Case {
        const char* text;
        int w, h;
        std::vector<uint8_t> rgb;
    } cases[] = {
        // Comments between the numbers; maximum 15 scaled with rounding.
        {"P3\n# one\n2 # two\n1\n#three\n15\n15 7 0 #four\n 1 14 8\n",
         2,
         1,
         {255, 119, 0, 17, 238, 136}},
        // Values above the maximum count as the maximum.
        {"P2 2 1 3 3 9", 2, 1, {255, 255, 255, 255, 255, 255}},
        // The header this library writes: width, comma, blank, height.
        {"P3\n# Created by Tessiv 3.00\n2, 1\n255\n1 2 3 4 5 6\n", 2, 1, {1, 2, 3, 4, 5, 6}},
        // A raw file's data starts after exactly one character.
        {"P6 1 1 255\n\n\n\n", 1, 1, {10, 10, 10}},
        {"P5\n2 1\n255 AB", 2, 1, {65, 65, 65, 66, 66, 66}},
        // A comment right after the maximum ends the header like a line feed.
        {"P5 1 1 255#c\nZ", 1, 1, {90, 90, 90}},
        // Pixel data that ends early leaves the rest black.
        {"P3 2 2 255 9 8 7 6 5", 2, 2, {9, 8, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"P6 2 1 255\nabcd", 2, 1, {97, 98, 99, 0, 0, 0}},
        {"P2 1 2 255 5 # a comment running into the end", 1, 2, {5, 5, 5, 0, 0, 0}},
        // Digits past any sensible value stop growing.
        {"P2 1 1 255 99999999999999999999", 1, 1, {255, 255, 255}},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        Loaded got;
        // Conversion from a C string stops at the first zero byte, so a row of this table cannot
        // contain a zero sample in raw data.
        LoadPpm(std::string(c.text), &got);
        ASSERT_NE(got.pixels, nullptr) << "row " << i;
        RgbImage expected(c.w, c.h);
        // The list may not be longer than w * h * 3, or the copy runs past the image; a 2 by 2
        // picture takes 12 values.
        std::copy(c.rgb.begin(), c.rgb.end(), expected.rgb.begin());
        EXPECT_EQ(FirstDifference(got.picture(), expected), "") << "row " << i;
    }
}

// Raw files are refused for a maximum of 15 or 65535, while plain files may go up to 65535 and
// fail at 65536. Missing pixel data is no ground for refusal in this reader, so the rows with a
// width of 70000 or a size of 65535 by 65535 fail on their dimensions.
TEST(PpmLoad, RefusesBadHeaders) {
    struct Case {
        std::string text;
        // True where the file is empty or does not begin with P. An unsupported digit, or nothing
        // after the P, is refused without this diagnostic.
        bool notPpm;
    } cases[] = {
        {"", true},
        {"X6 1 1 255\nabc", true},
        {"#P6 1 1 255\nabc", true},
        {"P1 1 1 1", false},
        {"P4 1 1 \x80", false},
        {"P7 1 1 255 abc", false},
        {"P", false},
        {"P6", false},
        {"P6 1 1", false},
        {"P6 1 1 65535\nabcdef", false},
        {"P5 1 1 15\na", false},
        {"P3 1 1 0 0 0 0", false},
        {"P3 1 1 70000 1 1 1", false},
        {"P2 1 1 65536 1", false},
        {"P3 0 1 255 1 1 1", false},
        {"P3 1 0 255 1 1 1", false},
        {"P6 70000 1 255\n", false},
        {"P6 65535 65535 255\n", false},
        {"P6 x 1 255\n", false},
        {"P6 1 1 # comment running into the end", false},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        Loaded got;
        // A marker value: a refused file must leave the caller's header as it was.
        got.info.h.biWidth = 1234;
        LoadPpm(cases[i].text, &got);
        EXPECT_EQ(got.pixels, nullptr) << "row " << i;
        EXPECT_EQ(got.info.h.biWidth, 1234) << "row " << i;
        EXPECT_EQ(got.has(trifmt::kDiagPpmNotPpm), cases[i].notPpm) << "row " << i;
    }
    // Decoding from memory has no file to open, so this failure can only be provoked through
    // PpmRead, which takes a path.
    Loaded missing;
    missing.pixels =
        trifmt::PpmRead(orvtest::TempPath("missing.ppm").c_str(), &missing.info, &missing.diags);
    EXPECT_EQ(missing.pixels, nullptr);
    EXPECT_TRUE(missing.has(trifmt::kDiagPpmOpen));
}

TEST(PpmSave, EveryModeDecodesExactlyWithNetpbm) {
    struct Case {
        // Among the values tried, zero and below write text and those above zero write raw bytes.
        // -1 and 2 choose grey; -5 and 7 fall back to colour.
        int mode;
        bool crlf;
        const char* magic;
        bool grey;
    } cases[] = {
        {0, false, "P3", false}, {0, true, "P3", false}, {-5, false, "P3", false},
        {-1, false, "P2", true}, {-1, true, "P2", true}, {1, false, "P6", false},
        {7, true, "P6", false},  {2, false, "P5", true},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        RgbImage pic = TestPicture(53, 7, unsigned(i));
        Dib dib = ToDib24(pic);
        std::string file = orvtest::TempPath("w.ppm");
        ASSERT_EQ(trifmt::PpmWrite(file.c_str(), dib.info.h, dib.pixels.data(), c.mode, c.crlf),
                  trifmt::kSaveOk);
        std::string text = Text(orvtest::ReadFileBytes(file));
        // Raw data starts exactly one character after the maximum, so a carriage return there
        // would make the line feed the first sample.
        std::string eol =
            c.crlf && c.mode <= 0 ? "\r\n" : "\n"; // binary files keep bare line feeds
        std::string head = std::string(c.magic) + eol + "# Created by Tessiv 3.00" + eol + "53, 7" +
                           eol + "255" + eol;
        // substr stops at the end of a shorter text, so a file with a cut header fails the
        // comparison instead of throwing.
        EXPECT_EQ(text.substr(0, head.size()), head) << "row " << i;
        // A grey file carries one sample per pixel, the blue one, so the original colours cannot
        // be expected back.
        RgbImage expected = c.grey ? Grey(pic) : pic;
        RgbImage netpbm;
        ASSERT_TRUE(orvtest::DecodeWith("pamtopnm", file, &netpbm)) << "row " << i;
        EXPECT_EQ(FirstDifference(netpbm, expected), "") << "row " << i;
        Loaded back;
        LoadPpm(orvtest::ReadFileBytes(file), &back);
        ASSERT_NE(back.pixels, nullptr) << "row " << i;
        EXPECT_EQ(FirstDifference(back.picture(), expected), "") << "row " << i;
    }
}

TEST(PpmSave, TextLinesStayShort) {
    struct Case {
        int mode, w, h;
        // An upper limit, not an exact length. A white pixel is written as three tokens of four
        // characters, so 72 has room for six of them.
        size_t longest; // characters including the line feed
    } cases[] = {{0, 300, 4, 72}, {-1, 300, 4, 74}, {0, 1, 5, 12}, {-1, 1, 5, 4}};
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        RgbImage pic(c.w, c.h);
        for (auto& b : pic.rgb)
            b = 255; // the longest tokens
        Dib dib = ToDib24(pic);
        std::string file = orvtest::TempPath("l.ppm");
        ASSERT_EQ(trifmt::PpmWrite(file.c_str(), dib.info.h, dib.pixels.data(), c.mode, false),
                  trifmt::kSaveOk);
        std::string text = Text(orvtest::ReadFileBytes(file));
        size_t longest = 0, lines = 0, start = 0;
        for (size_t p = text.find('\n'); p != std::string::npos; p = text.find('\n', start)) {
            // Length counts the line feed: for 255 255 255 the feed is at start + 11, which gives
            // 12. The four header lines are left out of the maximum.
            if (lines >= 4) longest = std::max(longest, p + 1 - start); // after the header
            ++lines;
            start = p + 1;
        }
        // Holds only if the file's last character is a line feed; otherwise text would remain
        // after the last start.
        EXPECT_EQ(start, text.size()) << "row " << i;
        EXPECT_LE(longest, c.longest) << "row " << i;
        if (c.w == 1) EXPECT_EQ(lines, size_t(4 + c.h)) << "row " << i; // header and one per row
    }
}

TEST(PpmSave, RefusesBadImagesAndKeepsTheOldFile) {
    std::string target = orvtest::TempPath("keep.ppm");
    const std::vector<uint8_t> old = {'o', 'l', 'd'};
    ASSERT_TRUE(orvtest::WriteFileBytes(target, old));
    // Enough for the valid 1 by 1 image, but far too small for a width of 70000, so the writer has
    // to refuse on the header before it reads pixels.
    std::vector<uint8_t> pixels(16, 0);
    struct Case {
        int w, h, bits;
    } cases[] = {{0, 1, 24}, {1, 0, 24}, {70000, 1, 24}, {1, 1, 8}};
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        orv::DibHeader h{};
        SetHeader(&h, cases[i].w, cases[i].h, cases[i].bits, 0);
        EXPECT_EQ(trifmt::PpmWrite(target.c_str(), h, pixels.data(), 0, false),
                  trifmt::kSaveBadImage)
            << "row " << i;
        // Compared after each refusal, because a writer that opened the file before checking the
        // image would already have emptied it.
        EXPECT_EQ(orvtest::ReadFileBytes(target), old) << "row " << i;
    }
    orv::DibHeader h{};
    SetHeader(&h, 1, 1, 24, 0);
    // The image is valid this time, so the folder that does not exist is what makes the save fail.
    std::string missing = orvtest::TempPath("no-such-folder") + "/x.ppm";
    EXPECT_EQ(trifmt::PpmWrite(missing.c_str(), h, pixels.data(), 0, false),
              trifmt::kSaveCannotCreate);
}

// A buffer offered to the reader that once held another picture gives the
// bytes of a new buffer: rows, their padding and what a short file leaves
// black. Large pictures are split between the cores the same way.
TEST(PpmLoad, OfferedBufferGivesTheBytesOfANewOne) {
    struct Case {
        int w, h;
        char kind;
        size_t cut; // bytes of pixel data dropped from the end
    } cases[] = {{5, 3, '6', 0},     {5, 3, '6', 7},        {7, 2, '5', 3},    {4, 3, '3', 10},
                 {301, 200, '6', 0}, {301, 200, '6', 9000}, {302, 150, '5', 1}};
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        std::string head = std::string("P") + c.kind + "\n" + std::to_string(c.w) + " " +
                           std::to_string(c.h) + "\n255\n";
        std::vector<uint8_t> file(head.begin(), head.end());
        // P5 stores one sample per pixel, the other two kinds three.
        const size_t samples = size_t(c.w) * size_t(c.h) * (c.kind == '5' ? 1 : 3);
        for (size_t s = 0; s < samples; ++s) {
            if (c.kind == '3') {
                const std::string v = std::to_string((s * 7) % 256) + " ";
                file.insert(file.end(), v.begin(), v.end());
            } else {
                file.push_back(uint8_t(s * 13 + s / 5));
            }
        }
        // The cut may fall inside a pixel or a number. In the P3 row the text ends in 231 238 245
        // and a blank; dropping ten characters leaves 23, one sample of a pixel that needs three.
        file.resize(file.size() - c.cut);
        orv::InfoBlock fresh{};
        trifmt::Diagnostics diags;
        uint8_t* expected = trifmt::PpmDecode(file.data(), file.size(), &fresh, &diags);
        ASSERT_NE(expected, nullptr) << i;
        orv::PixReuse offer;
        // Deliberately 100 bytes larger than the picture: an offer need not fit exactly to be
        // taken.
        offer.bytes = fresh.h.biSizeImage + 100;
        offer.buffer = orv::PixAlloc(offer.bytes);
        // Stale contents. Any byte the decoder fails to write, padding included, keeps 0xA5 and
        // shows up in the comparison below.
        std::memset(offer.buffer, 0xA5, size_t(offer.bytes));
        orv::InfoBlock info{};
        uint8_t* px = trifmt::PpmDecodeInto(file.data(), file.size(), &info, &diags,
                                            trifmt::kDefaultLoadCap, &offer);
        // The same pointer must come back, otherwise the decoder allocated anew and the test would
        // prove nothing about reuse.
        ASSERT_EQ(px, offer.buffer) << i;
        // Compares the whole image size, so padding counts: five pixels take 15 bytes and the
        // sixteenth must match as well.
        EXPECT_EQ(std::memcmp(px, expected, fresh.h.biSizeImage), 0) << i;
        EXPECT_EQ(std::memcmp(&info.h, &fresh.h, sizeof info.h), 0) << i;
        // Released with the size it was allocated with, not with the smaller image size.
        orv::PixFree(px, offer.bytes);
        orv::PixFree(expected, fresh.h.biSizeImage);
    }
}

// A picture large enough for both cores to take a band each reads as the
// small ones do: every pixel in its place, whichever core undid its row.
TEST(PpmLoad, PicturesSplitOverBothCores) {
    // 1500 * 1000 * 3 is 4,500,000 bytes of samples. The file has 8-bit samples, so the source
    // picture itself serves as the reference.
    const RgbImage pic = TestPicture(1500, 1000, 31);
    const std::string file = orvtest::TempPath("large.ppm");
    ASSERT_TRUE(orvtest::WritePpm(file, pic));
    Loaded got;
    LoadPpm(orvtest::ReadFileBytes(file), &got);
    ASSERT_NE(got.pixels, nullptr);
    EXPECT_EQ(HeaderProblem(got.info.h, 1500, 1000, 24, 256), "");
    EXPECT_EQ(FirstDifference(got.picture(), pic), "");
}
