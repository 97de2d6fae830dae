/*
 * Checks the arithmetic and input rules behind a new picture: padded row sizes, the header and
 * colour table made for a depth choice, and the text typed as a width or height. Each test walks a
 * table of cases and reports the failing row. The header block and the parsed value start out
 * holding a marker, so a field left unwritten on success, or written on a refusal, shows up.
 */
#include <climits>
#include <cstring>

#include <gtest/gtest.h>

#include "document/document_core.h"

namespace {

// Rows round up to whole 32-bit units: 5 pixels at 24 bits are 120 bits, so four units or 16
// bytes. Zero and negative widths give 0, and so does a row too long for the 32-bit result, such
// as INT32_MAX at 32 bits.
TEST(RowBytes, PadsToFourBytes) {
    const struct {
        int32_t width;
        int bits;
        uint32_t expected;
    } cases[] = {{1, 1, 4},         {32, 1, 4},  {33, 1, 8},  {1, 4, 4},
                 {9, 4, 8},         {1, 8, 4},   {4, 8, 4},   {5, 8, 8},
                 {1, 24, 4},        {3, 24, 12}, {5, 24, 16}, {8192, 8, 8192},
                 {8192, 24, 24576}, {0, 8, 0},   {-3, 8, 0},  {INT32_MAX, 32, 0}};
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
        EXPECT_EQ(RowBytes(cases[i].width, cases[i].bits), cases[i].expected) << "row " << i;
}

// Choices 1 and 4 still store a byte per pixel and differ in logical depth and colour count, so 10
// by 3 takes 12 * 3 = 36 bytes for either. At 24 bits the 30-byte row pads to 32, giving 96.
TEST(NewImage, HeaderAndFixedTables) {
    const struct {
        int choice;
        int width, height;
        int logical;
        uint16_t bits;
        uint32_t colours;
        uint32_t sizeImage;
    } cases[] = {
        {1, 10, 3, 1, 8, 2, 36},
        {4, 10, 3, 4, 8, 16, 36},
        {8, 10, 3, 8, 8, 256, 36},
        {9, 10, 3, 8, 8, 256, 36},
        {24, 10, 3, 24, 24, 256, 96},
        {24, 1, 1, 24, 24, 256, 4},
        {8, 8192, 8192, 8, 8, 256, 8192u * 8192u},
        {24, 8192, 8192, 24, 24, 256, 3u * 8192u * 8192u},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        scan::NewImageLayout layout;
        ASSERT_TRUE(scan::NewImageLayoutFor(cases[i].choice, &layout)) << "row " << i;
        EXPECT_EQ(layout.logicalDepth, cases[i].logical) << "row " << i;
        orv::InfoBlock info;
        std::memset(&info, 0xCC, sizeof info);
        ASSERT_TRUE(scan::FillNewImageInfo(cases[i].width, cases[i].height, cases[i].choice, &info))
            << "row " << i;
        EXPECT_EQ(info.h.biSize, 40u) << "row " << i;
        EXPECT_EQ(info.h.biWidth, cases[i].width) << "row " << i;
        EXPECT_EQ(info.h.biHeight, cases[i].height) << "row " << i;
        EXPECT_EQ(info.h.biPlanes, 1) << "row " << i;
        EXPECT_EQ(info.h.biBitCount, cases[i].bits) << "row " << i;
        EXPECT_EQ(info.h.biCompression, 0u) << "row " << i;
        EXPECT_EQ(info.h.biSizeImage, cases[i].sizeImage) << "row " << i;
        EXPECT_EQ(info.h.biXPelsPerMeter, 0) << "row " << i;
        EXPECT_EQ(info.h.biClrUsed, cases[i].colours) << "row " << i;
        EXPECT_EQ(info.h.biClrImportant, 0u) << "row " << i;
        // For choices 4, 8 and 24 the whole table must be zero at this stage; just the black and
        // white pair and the grey ramp are filled in here.
        for (int c = 0; c < 256; ++c) {
            const orv::RgbQuad& q = info.colors[c];
            uint8_t v = 0;
            if (cases[i].choice == 1 && c == 1) v = 255;
            if (cases[i].choice == 9) v = uint8_t(c);
            ASSERT_TRUE(q.rgbRed == v && q.rgbGreen == v && q.rgbBlue == v && q.rgbReserved == 0)
                << "row " << i << " entry " << c;
        }
    }
}

TEST(NewImage, RefusesSizesAndChoicesOutsideTheDialog) {
    const struct {
        int choice, width, height;
    } cases[] = {{8, 0, 10},  {8, 10, 0},   {8, 8193, 10}, {8, 10, 8193}, {8, -1, 10},
                 {2, 10, 10}, {16, 10, 10}, {0, 10, 10},   {32, 10, 10}};
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        orv::InfoBlock info;
        std::memset(&info, 0xCC, sizeof info);
        EXPECT_FALSE(
            scan::FillNewImageInfo(cases[i].width, cases[i].height, cases[i].choice, &info))
            << "row " << i;
        // The marker surviving in biSize shows that a refused call did not start on the header.
        EXPECT_EQ(info.h.biSize, 0xCCCCCCCCu) << "row " << i;
    }
}

TEST(NewImage, SizeEditAcceptsExactlyOneTo8192) {
    const struct {
        const char* text;
        bool accepted;
        int value;
    } cases[] = {
        {"", true, scan::kNewImageEmpty},
        {"1", true, 1},
        {"200", true, 200},
        {"8192", true, 8192},
        {"0008", true, 8},
        {"0", false, 0},
        {"8193", false, 0},
        {"81920", false, 0},
        {"8,192", false, 0},
        {"8.192", false, 0},
        {"-1", false, 0},
        {"+5", false, 0},
        {" 5", false, 0},
        {"5 ", false, 0},
        {"12a", false, 0},
        {"99999999999999999999", false, 0},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        // -7 lies outside 1 to 8192, so a refusal that stored a size would show. Leading zeros
        // pass, while signs, spaces and separators do not, and twenty digits must be refused
        // rather than wrap round into the range.
        int value = -7;
        EXPECT_EQ(scan::ParseNewImageSize(cases[i].text, &value), cases[i].accepted) << "row " << i;
        if (cases[i].accepted)
            EXPECT_EQ(value, cases[i].value) << "row " << i;
        else
            EXPECT_EQ(value, -7) << "row " << i;
    }
}

} // namespace
