// The packed-picture reader that Paste uses on clipboard blocks, natively
// under the sanitizers: every header size, top-down rows, bit fields, short
// colour tables, and a table of malformed blocks refused.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "document/dibread_core.h"
#include "orv/pixbuf.h"
#include "packed_dib_util.h"

using orvtest::CountingRows;
using orvtest::MakePackedDib;
using orvtest::PackedDibLayout;
using orvtest::RampTable;

namespace {

struct Decoded {
    orv::InfoBlock info{};
    scan::BmpDecoded out;
    scan::BmpStatus status = scan::kBmpNotBmp;
    ~Decoded() { orv::PixFree(out.pixels, info.h.biSizeImage); }
};

void Decode(const std::vector<uint8_t>& bytes, Decoded* d) {
    d->status =
        scan::DecodePackedDib(bytes.data(), bytes.size(), scan::kBmpWorking, &d->info, &d->out);
}

// An 8-bit picture under each header size reads back its rows and table.
TEST(PackedDib, EveryHeaderSizeAt8Bits) {
    const uint32_t sizes[] = {12, 40, 52, 56, 108, 124};
    for (size_t i = 0; i < std::size(sizes); ++i) {
        PackedDibLayout s = orvtest::Layout(5, 3, 8);
        s.headerBytes = sizes[i];
        std::vector<uint8_t> table = RampTable(256);
        if (sizes[i] == 12) {
            s.table.clear();
            for (int e = 0; e < 256; ++e)
                s.table.insert(s.table.end(), {table[4 * e], table[4 * e + 1], table[4 * e + 2]});
        } else {
            s.table = table;
        }
        s.rows = CountingRows(5, 3, 8, 10);
        Decoded d;
        Decode(MakePackedDib(s), &d);
        ASSERT_EQ(d.status, scan::kBmpOk) << "row " << i;
        EXPECT_EQ(d.info.h.biWidth, 5) << "row " << i;
        EXPECT_EQ(d.info.h.biHeight, 3) << "row " << i;
        EXPECT_EQ(d.info.h.biBitCount, 8) << "row " << i;
        EXPECT_EQ(d.out.logicalDepth, 8) << "row " << i;
        EXPECT_EQ(0, std::memcmp(d.out.pixels, s.rows.data(), s.rows.size())) << "row " << i;
        EXPECT_EQ(d.info.colors[255].rgbRed, 255) << "row " << i;
        EXPECT_EQ(d.info.colors[1].rgbGreen, 1) << "row " << i;
    }
}

// Rows stored top-down come out bottom-up.
TEST(PackedDib, TopDownTurnedUpright) {
    PackedDibLayout s = orvtest::Layout(4, -3, 24);
    s.rows = CountingRows(4, 3, 24, 0);
    Decoded d;
    Decode(MakePackedDib(s), &d);
    ASSERT_EQ(d.status, scan::kBmpOk);
    EXPECT_EQ(d.info.h.biHeight, 3);
    for (int y = 0; y < 3; ++y)
        EXPECT_EQ(0, std::memcmp(d.out.pixels + 12 * y, s.rows.data() + 12 * (2 - y), 12)) << y;
}

// A used-colours count below the depth's: the rows follow the short table.
TEST(PackedDib, ShortColourTable) {
    PackedDibLayout s = orvtest::Layout(3, 2, 8);
    s.clrUsed = 4;
    s.table = RampTable(4);
    s.rows = {0, 1, 2, 0, 3, 2, 1, 0};
    Decoded d;
    Decode(MakePackedDib(s), &d);
    ASSERT_EQ(d.status, scan::kBmpOk);
    EXPECT_EQ(0, std::memcmp(d.out.pixels, s.rows.data(), s.rows.size()));
    EXPECT_EQ(d.info.colors[3].rgbRed, 255);
}

// 16-bit 5-6-5 masks after a 40-byte header and 32-bit masks inside a
// 124-byte header both become 24-bit colours (a short channel keeps its
// bits at the top, as the file reader keeps them).
TEST(PackedDib, BitFieldsTo24) {
    struct Row {
        uint32_t headerBytes;
        int bits;
        std::vector<uint32_t> masks;
        std::vector<uint8_t> pixel; // one stored pixel
        uint8_t blue, green, red;
    } rows[] = {
        {40, 16, {0xF800, 0x07E0, 0x001F}, {0x1F, 0xF8}, 0xF8, 0, 0xF8},
        {56, 16, {0xF800, 0x07E0, 0x001F}, {0xE0, 0x07}, 0, 0xFC, 0},
        {124, 32, {0x00FF0000, 0x0000FF00, 0x000000FF}, {0x11, 0x22, 0x33, 0}, 0x11, 0x22, 0x33},
        {108, 32, {0x000000FF, 0x0000FF00, 0x00FF0000}, {0x11, 0x22, 0x33, 0}, 0x33, 0x22, 0x11},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        PackedDibLayout s = orvtest::Layout(1, 1, rows[i].bits);
        s.headerBytes = rows[i].headerBytes;
        s.compression = 3;
        s.masks = rows[i].masks;
        s.rows = rows[i].pixel;
        s.rows.resize(4, 0);
        Decoded d;
        Decode(MakePackedDib(s), &d);
        ASSERT_EQ(d.status, scan::kBmpOk) << "row " << i;
        EXPECT_EQ(d.info.h.biBitCount, 24) << "row " << i;
        EXPECT_EQ(d.out.pixels[0], rows[i].blue) << "row " << i;
        EXPECT_EQ(d.out.pixels[1], rows[i].green) << "row " << i;
        EXPECT_EQ(d.out.pixels[2], rows[i].red) << "row " << i;
    }
}

// 1- and 4-bit rows widen to a byte per pixel and keep their depth.
TEST(PackedDib, NarrowDepthsWidened) {
    PackedDibLayout one = orvtest::Layout(10, 1, 1);
    one.table = RampTable(2);
    one.rows = {0xA5, 0xC0, 0, 0};
    Decoded d1;
    Decode(MakePackedDib(one), &d1);
    ASSERT_EQ(d1.status, scan::kBmpOk);
    EXPECT_EQ(d1.out.logicalDepth, 1);
    const uint8_t want1[] = {1, 0, 1, 0, 0, 1, 0, 1, 1, 1};
    EXPECT_EQ(0, std::memcmp(d1.out.pixels, want1, 10));

    PackedDibLayout four = orvtest::Layout(3, 1, 4);
    four.table = RampTable(16);
    four.rows = {0x12, 0xF0, 0, 0};
    Decoded d4;
    Decode(MakePackedDib(four), &d4);
    ASSERT_EQ(d4.status, scan::kBmpOk);
    EXPECT_EQ(d4.out.logicalDepth, 4);
    const uint8_t want4[] = {1, 2, 15};
    EXPECT_EQ(0, std::memcmp(d4.out.pixels, want4, 3));
}

TEST(PackedDib, MalformedBlocksRefused) {
    const std::vector<orvtest::MalformedDib> cases = orvtest::MalformedDibs();
    for (size_t i = 0; i < cases.size(); ++i) {
        // An exact-size copy, so reading one byte past the end shows.
        std::vector<uint8_t> block(cases[i].bytes);
        Decoded d;
        Decode(block, &d);
        EXPECT_NE(d.status, scan::kBmpOk) << "row " << i << ": " << cases[i].name;
        EXPECT_EQ(d.out.pixels, nullptr) << "row " << i;
        EXPECT_EQ(d.info.h.biSize, 0u) << "row " << i;
    }
    std::vector<uint8_t> good = orvtest::GoodPackedDib8();
    Decoded d;
    Decode(good, &d);
    EXPECT_EQ(d.status, scan::kBmpOk);
}

TEST(PackedDib, CompressedIsTold) {
    std::vector<uint8_t> b = orvtest::GoodPackedDib8();
    orvtest::PutLE32(&b[16], 4); // embedded JPEG
    Decoded d;
    Decode(b, &d);
    EXPECT_EQ(d.status, scan::kBmpCompressed);
}

} // namespace

// Decoding into a recycled buffer full of old bytes gives exactly the bytes
// of a new buffer, padding included, for every kind of block; a buffer too
// small is refused untouched.
TEST(PackedDib, IntoARecycledBufferMatchesANewOne) {
    std::vector<orvtest::NamedLayout> kinds = orvtest::HeaderKindDibs();
    PackedDibLayout one = orvtest::Layout(5, 3, 1);
    one.table = RampTable(2);
    one.rows = CountingRows(5, 3, 1, 0x5A);
    PackedDibLayout four = orvtest::Layout(7, 2, 4);
    four.table = RampTable(16);
    four.rows = CountingRows(7, 2, 4, 0x21);
    kinds.push_back({"1 bit, padded rows", one});
    kinds.push_back({"4 bits, padded rows", four});
    for (const orvtest::NamedLayout& kind : kinds) {
        const std::vector<uint8_t> block = MakePackedDib(kind.layout);
        Decoded fresh;
        Decode(block, &fresh);
        ASSERT_EQ(fresh.status, scan::kBmpOk) << kind.name;
        const size_t bytes = fresh.info.h.biSizeImage;
        std::vector<uint8_t> recycled(bytes + 8, 0xAB);
        orv::InfoBlock info{};
        scan::BmpDecoded out;
        ASSERT_EQ(scan::DecodePackedDibInto(block.data(), block.size(), scan::kBmpWorking, &info,
                                            recycled.data(), bytes, &out),
                  scan::kBmpOk)
            << kind.name;
        EXPECT_EQ(out.pixels, recycled.data()) << kind.name;
        EXPECT_EQ(out.logicalDepth, fresh.out.logicalDepth) << kind.name;
        EXPECT_EQ(0, std::memcmp(&info, &fresh.info, sizeof info)) << kind.name;
        EXPECT_EQ(0, std::memcmp(recycled.data(), fresh.out.pixels, bytes)) << kind.name;
        EXPECT_EQ(recycled[bytes], 0xAB) << kind.name;

        std::vector<uint8_t> small(bytes - 1, 0xCD);
        EXPECT_EQ(scan::DecodePackedDibInto(block.data(), block.size(), scan::kBmpWorking, &info,
                                            small.data(), small.size(), &out),
                  scan::kBmpTooLarge)
            << kind.name;
        EXPECT_EQ(small[0], 0xCD) << kind.name;
    }
}
