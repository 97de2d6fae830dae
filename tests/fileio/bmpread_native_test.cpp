// The BMP reader's core, the GIF colour list, the format names and the
// checks on loaders' results, natively under the sanitizers.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "imageio/formats_core.h"
#include "fileio_test_util.h"
#include "image_util.h"
#include "oracle.h"
#include "orv/bytes.h"
#include "orv/pixbuf.h"

using orvtest::RgbImage;

namespace {

// What DecodeBmp returns, freed at the end of the test.
struct Decoded {
    // Zeroed at the start so that a test can tell an untouched block (biSize 0) from one the
    // decoder filled in.
    orv::InfoBlock info{};
    scan::BmpDecoded out;
    // Starts as a refusal, so a Decoded that was never passed to Decode cannot pass for a decoded
    // picture.
    scan::BmpStatus status = scan::kBmpNotBmp;
    // PixFree wants the size of the buffer, and biSizeImage of the decoded header supplies it, so
    // a test must not change that field before the end. After a refusal this runs with a null
    // pointer and size 0.
    ~Decoded() { orv::PixFree(out.pixels, info.h.biSizeImage); }
};

// Runs the decoder on a whole file held in memory and leaves its outcome in d. Use each Decoded
// once: a second call would overwrite out.pixels without freeing the first buffer. The default
// form widens low depths to 8 bits; kBmpPlain keeps them packed.
void Decode(const std::vector<uint8_t>& bytes, Decoded* d, scan::BmpForm form = scan::kBmpWorking) {
    d->status = scan::DecodeBmp(bytes.data(), bytes.size(), form, &d->info, &d->out);
}

// A BMP file: 14-byte file header, a header of headerBytes (12 = OS/2 core
// header), optional masks after a 40-byte header, a table and the rows.
struct BmpLayout {
    // Stored as the file's unsigned 32-bit fields, so -2 goes out as two's complement. The 12-byte
    // header keeps only the low 16 bits of each.
    int width, height; // negative height: top-down
    int bits;
    uint32_t headerBytes = 40;
    uint32_t compression = 0;
    uint32_t clrUsed = 0;
    std::vector<uint32_t> masks; // written into a >= 52-byte header or after 40
    std::vector<uint8_t> table;  // raw table bytes (4 or 3 per entry)
    std::vector<uint8_t> rows;   // stored rows, file order
    // Written as given, not worked out from the rows. The plain rows leave it 0, run-length files
    // state their stream length, and a refusal test sets it too small.
    uint32_t sizeImage = 0;
    int64_t offsetDelta = 0; // added to the natural pixel offset
};

// Builds the file front to back: file header, info header, masks, table, rows. The pixel offset
// and the file size depend on what was appended, so they are patched into the first 14 bytes once
// the sizes are known. Nothing is checked here, which lets tests write contradictory headers.
std::vector<uint8_t> MakeBmp(const BmpLayout& s) {
    std::vector<uint8_t> f(14, 0);
    f[0] = 'B';
    f[1] = 'M';
    // Room for the 40-byte fields even when a test claims a shorter header.
    std::vector<uint8_t> h(s.headerBytes < 40 ? 40 : s.headerBytes, 0);
    // The first field of every header form is its own length, which tells a reader the form.
    // Claimed lengths such as 20 or 200 go out unchanged.
    orv::StoreLE32(&h[0], s.headerBytes);
    // The core header has 16-bit width and height, so planes and depth sit at bytes 8 and 10
    // instead of 12 and 14, and it has no fields for compression or colour count.
    if (s.headerBytes == 12) {
        orv::StoreLE16(&h[4], uint16_t(s.width));
        orv::StoreLE16(&h[6], uint16_t(s.height));
        orv::StoreLE16(&h[8], 1);
        orv::StoreLE16(&h[10], uint16_t(s.bits));
    } else {
        orv::StoreLE32(&h[4], uint32_t(s.width));
        orv::StoreLE32(&h[8], uint32_t(s.height));
        orv::StoreLE16(&h[12], 1);
        orv::StoreLE16(&h[14], uint16_t(s.bits));
        orv::StoreLE32(&h[16], s.compression);
        orv::StoreLE32(&h[20], s.sizeImage);
        orv::StoreLE32(&h[32], s.clrUsed);
        // From 52 bytes on the header itself has room for three masks, at bytes 40 to 51 (40 + 3 *
        // 4). They are written whatever the compression is, so a test can check that BI_RGB
        // ignores them.
        if (s.headerBytes >= 52)
            for (size_t i = 0; i < s.masks.size() && i < 3; ++i)
                orv::StoreLE32(&h[40 + 4 * i], s.masks[i]);
    }
    // Cuts the scratch buffer back to the claimed length: 12 bytes for a core header, 20 for the
    // bad-length test.
    h.resize(s.headerBytes);
    f.insert(f.end(), h.begin(), h.end());
    // After a 40-byte header the masks are separate data between header and table. They must go in
    // before the offset is taken below, or the rows would seem to start at the masks.
    if (s.headerBytes == 40)
        for (uint32_t m : s.masks) {
            uint8_t b[4];
            orv::StoreLE32(b, m);
            f.insert(f.end(), b, b + 4);
        }
    f.insert(f.end(), s.table.begin(), s.table.end());
    // At this point f ends where the rows will begin, so its size is the natural offset: 14 + 40 =
    // 54 for a 24-bit file without masks or table. The sum is made in 64 bits so that a negative
    // delta works: -20 gives 34, inside the header.
    orv::StoreLE32(&f[10], uint32_t(int64_t(f.size()) + s.offsetDelta));
    f.insert(f.end(), s.rows.begin(), s.rows.end());
    orv::StoreLE32(&f[2], uint32_t(f.size()));
    return f;
}

// Makes entries whose three channels follow different rules, so swapped channels or a shifted
// table show up: entry 3 is blue 13, green 103, red 191. Values wrap at 256, but blue (10 + i)
// stays distinct over 256 entries. Entry i does not depend on the table's length.
std::vector<uint8_t> Table(int entries, int entryBytes = 4) {
    std::vector<uint8_t> t;
    for (int i = 0; i < entries; ++i) {
        t.push_back(uint8_t(10 + i));      // blue
        t.push_back(uint8_t(100 + i));     // green
        t.push_back(uint8_t(200 - i * 3)); // red
        // A non-zero fourth byte, so the tests can see that the decoder stores rgbReserved as 0
        // and does not copy the file's byte.
        if (entryBytes == 4) t.push_back(0x55);
    }
    return t;
}

// Bottom-up rows of the decoded buffer, without padding, in buffer order.
std::vector<uint8_t> Rows(const Decoded& d) {
    // Whole bytes per pixel, so this helper suits 8-bit and 24-bit buffers. A packed 1-bit or
    // 4-bit buffer would give 0 here and empty rows, which is why the plain-form tests read such
    // buffers themselves.
    int bpp = d.info.h.biBitCount / 8;
    // The step from row to row includes the padding to a multiple of four bytes: 2 pixels at 24
    // bits take 6 bytes but step 8.
    uint64_t stride = orv::RowBytes64(d.info.h.biWidth, d.info.h.biBitCount);
    std::vector<uint8_t> v;
    for (int y = 0; y < d.info.h.biHeight; ++y)
        v.insert(v.end(), d.out.pixels + stride * y,
                 d.out.pixels + stride * y + size_t(d.info.h.biWidth) * bpp);
    return v;
}

using fiotest::Picture;
using fiotest::Q;

} // namespace

// Each row of the table is one valid file with its expected pixels, header and colour table. The
// files differ in depth, header form, masks and row order, while the decoded header has to come
// out in one common form.
TEST(BmpRead, HandMadeFilesDecode) {
    struct Row {
        const char* name;
        BmpLayout layout;
        int depth;                   // logical depth
        int bitCount;                // in memory
        // Buffer order is bottom row first. The top-down file stores 1 2 3 and then 7 8 9, so 7 8
        // 9 is expected first.
        std::vector<uint8_t> pixels; // expected rows, buffer order, unpadded
        uint32_t clrUsed;
        // Entries from here up to 255 must be zero. A table can be shorter than the depth allows,
        // either by its colour count (5) or because the pixel offset leaves room for only 3
        // entries.
        int tableEntries; // entries expected from the table
    };
    // The layouts are filled by position: width, height, bits, header bytes, compression, colours
    // used, masks, table, rows. In the 1-bit file 0xA5 is 1 0 1 0 0 1 0 1 and the top bit of 0x80
    // is the ninth pixel. Channels under 8 bits are shifted up without filling the low bits, so a
    // full 5-bit channel is 31 << 3 = 248 and a full 6-bit one 63 << 2 = 252.
    const Row kRows[] = {
        {"1-bit 9x2",
         {9, 2, 1, 40, 0, 0, {}, Table(2), {0xA5, 0x80, 0, 0, 0x01, 0x00, 0, 0}},
         1,
         8,
         {1, 0, 1, 0, 0, 1, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0},
         2,
         2},
        {"4-bit 3x1",
         {3, 1, 4, 40, 0, 0, {}, Table(16), {0x1F, 0x70, 0, 0}},
         4,
         8,
         {1, 15, 7},
         16,
         16},
        {"8-bit, five-entry table",
         {2, 2, 8, 40, 0, 5, {}, Table(5), {4, 0, 0, 0, 1, 2, 0, 0}},
         8,
         8,
         {4, 0, 1, 2},
         256,
         5},
        {"8-bit, table cut by the pixel offset",
         {2, 1, 8, 40, 0, 0, {}, Table(3), {2, 1, 0, 0}},
         8,
         8,
         {2, 1},
         256,
         3},
        {"24-bit, no table",
         {2, 1, 24, 40, 0, 0, {}, {}, {1, 2, 3, 4, 5, 6, 0, 0}},
         24,
         24,
         {1, 2, 3, 4, 5, 6},
         256,
         0},
        {"24-bit top-down",
         {1, -2, 24, 40, 0, 0, {}, {}, {1, 2, 3, 0, 7, 8, 9, 0}},
         24,
         24,
         {7, 8, 9, 1, 2, 3},
         256,
         0},
        {"16-bit 5-5-5 default masks",
         {2, 1, 16, 40, 0, 0, {}, {}, {0xFF, 0x7F, 0x1F, 0x00}},
         24,
         24,
         {248, 248, 248, 248, 0, 0},
         256,
         0},
        {"16-bit 5-6-5 bit fields after the header",
         {2, 1, 16, 40, 3, 0, {0xF800, 0x07E0, 0x001F}, {}, {0xFF, 0xFF, 0xE0, 0x07}},
         24,
         24,
         {248, 252, 248, 0, 252, 0},
         256,
         0},
        {"16-bit 5-6-5 in a 108-byte header",
         {1, 1, 16, 108, 3, 0, {0xF800, 0x07E0, 0x001F}, {}, {0x00, 0xF8, 0, 0}},
         24,
         24,
         {0, 0, 248},
         256,
         0},
        {"16-bit BI_RGB ignores masks of a large header",
         {1, 1, 16, 124, 0, 0, {0xF800, 0x07E0, 0x001F}, {}, {0x00, 0x7C, 0, 0}},
         24,
         24,
         {0, 0, 248},
         256,
         0},
        {"32-bit default 8-8-8",
         {1, 1, 32, 40, 0, 0, {}, {}, {10, 20, 30, 99}},
         24,
         24,
         {10, 20, 30},
         256,
         0},
        {"32-bit bit fields, blue in the top byte",
         {1, 1, 32, 40, 3, 0, {0x0000FF00, 0x00FF0000, 0xFF000000}, {}, {0, 30, 20, 10}},
         24,
         24,
         {10, 20, 30},
         256,
         0},
        {"32-bit zero green mask gives channel 0",
         {1, 1, 32, 40, 3, 0, {0xFF0000, 0, 0xFF}, {}, {10, 20, 30, 0}},
         24,
         24,
         {10, 0, 30},
         256,
         0},
        {"32-bit 10-bit masks keep their top 8 bits",
         {1, 1, 32, 40, 3, 0, {0x3FF00000, 0x000FFC00, 0x000003FF}, {}, {0xFF, 0x03, 0xF0, 0x3F}},
         24,
         24,
         {255, 0, 255},
         256,
         0},
        {"OS/2 core header, 3-byte entries",
         {2, 1, 8, 12, 0, 0, {}, Table(256, 3), {255, 1, 0, 0}},
         8,
         8,
         {255, 1},
         256,
         256},
    };
    for (size_t i = 0; i < sizeof kRows / sizeof kRows[0]; ++i) {
        const Row& r = kRows[i];
        Decoded d;
        Decode(MakeBmp(r.layout), &d);
        ASSERT_EQ(d.status, scan::kBmpOk) << "row " << i << " " << r.name;
        EXPECT_EQ(d.out.logicalDepth, r.depth) << "row " << i;
        EXPECT_EQ(d.info.h.biBitCount, r.bitCount) << "row " << i;
        // Size, compression and the sign of the height must come out the same for every source:
        // core, 108-byte and 124-byte headers, bit fields and top-down files all end as a 40-byte,
        // uncompressed, bottom-up header.
        EXPECT_EQ(d.info.h.biSize, 40u) << "row " << i;
        EXPECT_EQ(d.info.h.biCompression, 0u) << "row " << i;
        EXPECT_GT(d.info.h.biHeight, 0) << "row " << i;
        // The count belongs to the decoded form, not the file: 8-bit pictures report 256 even with
        // five stored entries, and so do 24-bit ones with no table.
        EXPECT_EQ(d.info.h.biClrUsed, r.clrUsed) << "row " << i;
        // The destructor frees by this size, so it has to match the padded rows: a 2 x 1 picture
        // at 24 bits gives 8, not 6.
        EXPECT_EQ(d.info.h.biSizeImage,
                  orv::RowBytes64(d.info.h.biWidth, r.bitCount) * d.info.h.biHeight)
            << "row " << i;
        EXPECT_EQ(Rows(d), r.pixels) << "row " << i << " " << r.name;
        int entryBytes = r.layout.headerBytes == 12 ? 3 : 4;
        // The full 256 entries can stand in for the file's shorter table because their beginnings
        // are equal.
        std::vector<uint8_t> t = Table(256, entryBytes);
        for (int e = 0; e < 256; ++e) {
            // Zero is the expectation for entries the file did not supply; the next lines replace
            // it for those it did.
            orv::RgbQuad want{0, 0, 0, 0};
            if (e < r.tableEntries)
                want = {t[e * entryBytes], t[e * entryBytes + 1], t[e * entryBytes + 2], 0};
            const orv::RgbQuad& got = d.info.colors[e];
            // An assertion, so that a wrong table stops the test at its first bad entry instead of
            // reporting up to 256 of them.
            ASSERT_TRUE(got.rgbBlue == want.rgbBlue && got.rgbGreen == want.rgbGreen &&
                        got.rgbRed == want.rgbRed && got.rgbReserved == 0)
                << "row " << i << " entry " << e;
        }
    }
}

// The blue mask 0x0011 has bits 0 and 4 set with a gap between them. Such a file still decodes
// with status kBmpOk; the flag is the only sign of the gap.
TEST(BmpRead, IrregularMasksAreFlaggedButDecoded) {
    BmpLayout s{1, 1, 16, 40, 3, 0, {0x7C00, 0x03E0, 0x0011}, {}, {0x11, 0x00, 0, 0}};
    Decoded d;
    Decode(MakeBmp(s), &d);
    ASSERT_EQ(d.status, scan::kBmpOk);
    EXPECT_TRUE(d.out.irregularMasks);
    // The same pixel with an unbroken blue mask, 0x001F: the flag must depend on the masks and not
    // on the pixel value.
    BmpLayout good{1, 1, 16, 40, 3, 0, {0x7C00, 0x03E0, 0x001F}, {}, {0x11, 0x00, 0, 0}};
    Decoded g;
    Decode(MakeBmp(good), &g);
    EXPECT_FALSE(g.out.irregularMasks);
}

// The plain form leaves 1-bit and 4-bit rows packed, with 2 and 16 colours. A 16-bit file is still
// widened to 24 bits, since keeping the stored depth applies to the palette depths.
TEST(BmpRead, PlainFormKeepsStoredDepth) {
    struct Row {
        BmpLayout layout;
        int bitCount;
        uint32_t clrUsed;
    };
    const Row kRows[] = {
        {{9, 2, 1, 40, 0, 0, {}, Table(2), {0xA5, 0x80, 0, 0, 0x01, 0x00, 0, 0}}, 1, 2},
        {{3, 1, 4, 40, 0, 0, {}, Table(16), {0x1F, 0x70, 0, 0}}, 4, 16},
        {{1, -2, 24, 40, 0, 0, {}, {}, {1, 2, 3, 0, 7, 8, 9, 0}}, 24, 256},
        {{2, 1, 16, 40, 0, 0, {}, {}, {0xFF, 0x7F, 0x1F, 0x00}}, 24, 256},
    };
    for (size_t i = 0; i < sizeof kRows / sizeof kRows[0]; ++i) {
        std::vector<uint8_t> file = MakeBmp(kRows[i].layout);
        Decoded d;
        Decode(file, &d, scan::kBmpPlain);
        ASSERT_EQ(d.status, scan::kBmpOk) << "row " << i;
        EXPECT_EQ(d.info.h.biBitCount, kRows[i].bitCount) << "row " << i;
        EXPECT_EQ(d.info.h.biClrUsed, kRows[i].clrUsed) << "row " << i;
        // Only the packed pictures can be compared with the file byte for byte: both are bottom-up
        // and use the same padded rows, 4 bytes each for the 9-pixel 1-bit picture.
        if (kRows[i].bitCount < 8) {
            // Stored rows, as they are in the file.
            uint64_t stride = orv::RowBytes64(d.info.h.biWidth, d.info.h.biBitCount);
            const std::vector<uint8_t>& rows = kRows[i].layout.rows;
            EXPECT_EQ(0, std::memcmp(d.out.pixels, rows.data(), size_t(stride * d.info.h.biHeight)))
                << "row " << i;
        }
    }
}

// Each case spoils one property of a file that is otherwise sound, so the expected status can be
// put down to that property. A refusal must also leave the outputs as they were.
TEST(BmpRead, RefusedFiles) {
    struct Row {
        const char* name;
        std::vector<uint8_t> file;
        scan::BmpStatus status;
    };
    // A 2 x 2 picture at 24 bits: two rows of 6 bytes padded to 8, so 16 bytes of pixels and a
    // file of 70 bytes.
    BmpLayout ok24{2, 2, 24, 40, 0, 0, {}, {}, std::vector<uint8_t>(16, 7)};
    std::vector<uint8_t> good = MakeBmp(ok24);
    // Takes the layout by value, so a change made for one case does not carry over into the next.
    auto with = [](BmpLayout s, auto change) {
        change(s);
        return MakeBmp(s);
    };
    std::vector<uint8_t> notBm = good;
    notBm[0] = 'X';
    std::vector<uint8_t> cut = good;
    // One byte less, 69 of 70, is enough for kBmpTruncated, even though that byte is only row
    // padding.
    cut.resize(cut.size() - 1);
    // 30 bytes keep the signature but end inside the 40-byte info header. This counts as
    // kBmpNotBmp, not as truncated.
    std::vector<uint8_t> headerCut(good.begin(), good.begin() + 30);
    // Some cases hinge on arithmetic. 60000 x 60000 at 24 bits needs about 10.8 thousand million
    // bytes, more than 32 bits can hold. INT32_MIN has no positive counterpart in an int, so it
    // cannot simply be negated like other top-down heights. A stated image size of 8 is below the
    // 16 bytes the rows take.
    const Row kRows[] = {
        {"no signature", notBm, scan::kBmpNotBmp},
        {"header cut short", headerCut, scan::kBmpNotBmp},
        {"empty", {}, scan::kBmpNotBmp},
        {"last pixel row cut", cut, scan::kBmpTruncated},
        {"RLE8 at 24 bits", with(ok24, [](BmpLayout& s) { s.compression = 1; }),
         scan::kBmpBadHeader},
        {"embedded JPEG", with(ok24, [](BmpLayout& s) { s.compression = 4; }),
         scan::kBmpCompressed},
        {"embedded PNG", with(ok24, [](BmpLayout& s) { s.compression = 5; }), scan::kBmpCompressed},
        {"2 bits", with(ok24, [](BmpLayout& s) { s.bits = 2, s.table = Table(4); }),
         scan::kBmpBadDepth},
        {"0 bits", with(ok24, [](BmpLayout& s) { s.bits = 0; }), scan::kBmpBadDepth},
        {"bit fields at 24 bits", with(ok24, [](BmpLayout& s) { s.compression = 3; }),
         scan::kBmpBadHeader},
        {"unknown compression", with(ok24, [](BmpLayout& s) { s.compression = 9; }),
         scan::kBmpBadHeader},
        {"width 0", with(ok24, [](BmpLayout& s) { s.width = 0; }), scan::kBmpBadHeader},
        {"height 0", with(ok24, [](BmpLayout& s) { s.height = 0; }), scan::kBmpBadHeader},
        {"negative width", with(ok24, [](BmpLayout& s) { s.width = -2; }), scan::kBmpBadHeader},
        {"huge", with(ok24, [](BmpLayout& s) { s.width = 60000, s.height = 60000; }),
         scan::kBmpTooLarge},
        {"most negative height", with(ok24, [](BmpLayout& s) { s.height = INT32_MIN; }),
         scan::kBmpTooLarge},
        {"image size below the rows", with(ok24, [](BmpLayout& s) { s.sizeImage = 8; }),
         scan::kBmpBadHeader},
        {"header of 20 bytes", with(ok24, [](BmpLayout& s) { s.headerBytes = 20; }),
         scan::kBmpBadHeader},
        {"header of 200 bytes", with(ok24, [](BmpLayout& s) { s.headerBytes = 200; }),
         scan::kBmpBadHeader},
        {"pixel offset inside the header", with(ok24, [](BmpLayout& s) { s.offsetDelta = -20; }),
         scan::kBmpBadHeader},
        {"pixel offset past the end", with(ok24, [](BmpLayout& s) { s.offsetDelta = 1000; }),
         scan::kBmpTruncated},
        {"palette image without a table",
         with(ok24, [](BmpLayout& s) { s.bits = 8, s.rows.resize(8); }), scan::kBmpBadHeader},
        {"table past the end of the file",
         with(ok24,
              [](BmpLayout& s) {
                  // Two entries make a 62-byte file, while the pixel offset points to 1062. The
                  // gap claims room for far more entries than the file holds, so reading the table
                  // would run past its end.
                  s.bits = 8, s.rows.clear(), s.table = Table(2), s.offsetDelta = 1000;
              }),
         scan::kBmpTruncated},
    };
    for (size_t i = 0; i < sizeof kRows / sizeof kRows[0]; ++i) {
        Decoded d;
        Decode(kRows[i].file, &d);
        EXPECT_EQ(d.status, kRows[i].status) << "row " << i << " " << kRows[i].name;
        EXPECT_EQ(d.out.pixels, nullptr) << "row " << i;
        // biSize is still the 0 that Decoded started with: the decoder may write the info block
        // only once it accepts the file.
        EXPECT_EQ(d.info.h.biSize, 0u) << "row " << i << ": the info block was touched";
    }
}

TEST(BmpRead, SizeCapRefusesBeforeAllocating) {
    // A sound file: 100 pixels take 300 bytes, already a multiple of four, so the rows need 30000
    // bytes. Only the cap of 1000 given to DecodeBmp below can refuse it.
    BmpLayout s{100, 100, 24, 40, 0, 0, {}, {}, std::vector<uint8_t>(30000, 1)};
    std::vector<uint8_t> file = MakeBmp(s);
    orv::InfoBlock info{};
    scan::BmpDecoded out;
    EXPECT_EQ(scan::DecodeBmp(file.data(), file.size(), scan::kBmpWorking, &info, &out, 1000),
              scan::kBmpTooLarge);
    EXPECT_EQ(out.pixels, nullptr);
}

// Files written by ImageMagick and netpbm decode to the pixels ImageMagick
// reads from them. Channels of 16-bit files are v << (8 - bits), which the
// tools' scaled values are brought back to.
TEST(BmpRead, FilesOfTheReferenceToolsDecodeAsTheToolsRead) {
    struct Row {
        const char* command; // %M ImageMagick, %I the PPM input, %O the output
        int logicalDepth;
        // The tools scale 16-bit channels to 0..255 while the decoder shifts them, so this width
        // is needed to convert the expected values. Red and blue have 5 bits in both layouts.
        int greenBits; // 5 or 6 for 16-bit files, else 0
    };
    // The BMP3: prefix asks ImageMagick for the older 40-byte header. The netpbm lines reduce the
    // colours first where the requested depth has a palette, and -os2 gives the core header. The
    // bilevel pictures must come back with logical depth 1.
    static const Row kRows[] = {
        {"%M %I BMP3:%O", 24, 0},
        {"%M %I %O", 24, 0}, // 124-byte header
        {"%M %I -compress none -colors 200 -type palette BMP3:%O", 8, 0},
        {"%M %I -compress none -colors 12 BMP3:%O", 4, 0},
        {"%M %I -type bilevel BMP3:%O", 1, 0},
        {"%M %I -define bmp:subtype=RGB565 %O", 24, 6},
        {"%M %I -define bmp:subtype=RGB555 %O", 24, 5},
        {"%M %I -alpha set -define bmp:subtype=ARGB8888 %O", 24, 0},
        {"ppmtobmp -bpp 24 %I > %O", 24, 0},
        {"pnmquant 200 %I | ppmtobmp -bpp 8 > %O", 8, 0},
        {"pnmquant 16 %I | ppmtobmp -bpp 4 > %O", 4, 0},
        {"ppmtopgm %I | pamthreshold | pamtopnm | ppmtobmp > %O", 1, 0},
        {"ppmtobmp -os2 -bpp 24 %I > %O", 24, 0},
        {"pnmquant 100 %I | ppmtobmp -os2 -bpp 8 > %O", 8, 0},
    };
    const std::string ppm = orvtest::TempPath("bmpsrc.ppm");
    ASSERT_TRUE(orvtest::WritePpm(ppm, Picture(37, 21)));
    for (size_t i = 0; i < sizeof kRows / sizeof kRows[0]; ++i) {
        const std::string bmp = orvtest::TempPath("tool" + std::to_string(i) + ".bmp");
        const std::string cmd = fiotest::ToolLine(kRows[i].command, ppm, bmp);
        ASSERT_EQ(orvtest::RunTool(cmd + " 2>/dev/null"), 0) << "row " << i << ": " << cmd;
        RgbImage expected;
        // 8 bits per sample: ImageMagick writes a 16-colour picture at 4.
        ASSERT_TRUE(orvtest::DecodeWith(orvtest::Magick(), bmp, &expected, "-depth 8 ppm:-"))
            << "row " << i;
        // Applies to the two 16-bit files only; for the others the tool's samples are compared as
        // they are.
        if (kRows[i].greenBits) {
            for (size_t k = 0; k < expected.rgb.size(); ++k) {
                // Samples run red, green, blue, so every index with k % 3 == 1 is green.
                int bits = k % 3 == 1 ? kRows[i].greenBits : 5;
                int top = (1 << bits) - 1;
                // Undoes the tool's scaling with rounding. A 5-bit 16 is read as 132; (132 * 31 +
                // 127) / 255 gives 16 again, and 16 << 3 = 128 is what the decoder makes of it.
                int v = (expected.rgb[k] * top + 127) / 255;
                expected.rgb[k] = uint8_t(v << (8 - bits));
            }
        }
        std::vector<uint8_t> bytes = orvtest::ReadFileBytes(bmp);
        Decoded d;
        Decode(bytes, &d);
        ASSERT_EQ(d.status, scan::kBmpOk) << "row " << i << ": " << cmd;
        EXPECT_EQ(d.out.logicalDepth, kRows[i].logicalDepth) << "row " << i << ": " << cmd;
        RgbImage got = orvtest::FromDib(d.info, d.out.pixels);
        EXPECT_EQ(orvtest::FirstDifference(got, expected), "") << "row " << i << ": " << cmd;
    }
}

// ImageMagick writes 8-bit run-length files (a 16-colour picture too, as 8
// bits); they decode to the pixels ImageMagick reads from them, and to those
// of bmptopnm where it reads them: at widths that are not a multiple of
// four ImageMagick encodes each row's padding too, runs past the row's end
// that bmptopnm refuses and that are clipped here.
TEST(BmpRead, RunLengthFilesOfImageMagickDecodeAsTheToolsRead) {
    struct Row {
        const char* command;
        int width;
        // True for the widths that are a multiple of four, where bmptopnm serves as a second,
        // independent reader.
        bool netpbm;
    };
    // The -scale line widens the picture from 40 to 400 pixels, still a multiple of four, to get
    // long runs. Widths 37 and 39 make the encoder write padding pixels into its runs.
    const Row kRows[] = {
        {"%M %I -colors 100 -compress RLE BMP3:%O", 40, true},
        {"%M %I -colors 256 -compress RLE BMP3:%O", 40, true},
        {"%M %I -colors 16 -type palette -compress RLE BMP3:%O", 40, true},
        {"%M %I -scale 1000%x100% -colors 7 -type palette -compress RLE BMP3:%O", 40, true},
        {"%M %I -colors 100 -compress RLE BMP3:%O", 37, false},
        {"%M %I -colors 16 -type palette -compress RLE BMP3:%O", 39, false},
    };
    for (size_t i = 0; i < sizeof kRows / sizeof kRows[0]; ++i) {
        const Row& r = kRows[i];
        const std::string ppm = orvtest::TempPath("rlesrc.ppm");
        ASSERT_TRUE(orvtest::WritePpm(ppm, Picture(r.width, 9)));
        const std::string bmp = orvtest::TempPath("rle" + std::to_string(i) + ".bmp");
        ASSERT_TRUE(fiotest::Make(r.command, ppm, bmp)) << r.command;
        std::vector<uint8_t> bytes = orvtest::ReadFileBytes(bmp);
        // Byte 30 is the compression field (14 + 16). Without this check a file written
        // uncompressed would decode correctly too, and the run-length code would go untested.
        ASSERT_EQ(orv::LoadLE32(&bytes[30]), 1u) << r.command; // BI_RLE8
        RgbImage magick, netpbm;
        ASSERT_TRUE(orvtest::DecodeWith(orvtest::Magick(), bmp, &magick, "-depth 8 ppm:-"));
        Decoded d;
        Decode(bytes, &d);
        ASSERT_EQ(d.status, scan::kBmpOk) << r.command;
        EXPECT_EQ(d.out.logicalDepth, 8);
        RgbImage got = orvtest::FromDib(d.info, d.out.pixels);
        EXPECT_EQ(orvtest::FirstDifference(got, magick), "") << r.command << " " << r.width;
        if (r.netpbm) {
            ASSERT_TRUE(orvtest::DecodeWith("bmptopnm", bmp, &netpbm));
            EXPECT_EQ(orvtest::FirstDifference(got, netpbm), "") << r.command;
        }
    }
}

namespace {

// A run-length file around a stream. Two spare bytes follow the stream, as
// ImageMagick's reader wants them there; the stated size covers the stream.
std::vector<uint8_t> RunLengthBmp(int width, int height, int bits, std::vector<uint8_t> stream,
                                  size_t spare = 2) {
    // The depth fixes the compression code: 1 (RLE8) for 8 bits, 2 (RLE4) for 4. The table is full
    // size, so every index in a stream has a colour.
    BmpLayout s{
        width, height, bits, 40, uint32_t(bits == 8 ? 1 : 2), 0, {}, Table(bits == 8 ? 256 : 16),
        stream};
    // Taken before the spare bytes are added, so the stated size ends exactly with the stream.
    s.sizeImage = uint32_t(stream.size());
    s.rows.insert(s.rows.end(), spare, 0);
    return MakeBmp(s);
}

} // namespace

// Streams using every code: runs, literals of odd length (word padding),
// deltas, ends of line before the row is full and an early end of bitmap;
// pixels the stream never reaches are index 0. ImageMagick reads the same.
TEST(BmpRead, HandMadeRunLengthStreamsDecodeAsImageMagickReads) {
    struct Row {
        const char* name;
        int width, height, bits;
        std::vector<uint8_t> stream;
        // Working-form indices, one per pixel without padding, also for the 4-bit streams.
        std::vector<uint8_t> indices; // bottom row first
    };
    // In the first stream 3,0x12 gives 1 2 1, the literal gives 4 5 6, and the end of line leaves
    // pixel 6 at 0. The delta 2,1 moves two right and one row up, skipping row 1, so the 7 lands
    // at column 2 of row 2. Where a run is too long, as 6 pixels in a width of 4, the excess is
    // dropped and does not wrap into the next row.
    const Row kRows[] = {
        {"RLE4 run, odd literal, delta, early end",
         7,
         4,
         4,
         {3, 0x12, 0, 3, 0x45, 0x60, 0, 0, 0, 2, 2, 1, 1, 0x70, 0, 0, 2, 0xAB, 0, 1},
         {1, 2, 1, 4, 5, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0, 0, 10, 11, 0, 0, 0, 0, 0}},
        {"RLE4 literal of 5 (three bytes and a pad), odd run",
         6,
         2,
         4,
         {0, 5, 0x12, 0x34, 0x50, 0, 1, 0xCD, 0, 0, 6, 0xEF, 0, 1},
         {1, 2, 3, 4, 5, 12, 14, 15, 14, 15, 14, 15}},
        {"RLE8 run, odd literal, delta up a row",
         6,
         3,
         8,
         {2, 5, 0, 3, 9, 8, 7, 0, 0, 0, 0, 2, 1, 1, 2, 200, 0, 1},
         {5, 5, 9, 8, 7, 0, 0, 0, 0, 0, 0, 0, 0, 200, 200, 0, 0, 0}},
        {"RLE8 delta to the row's end, then the next row",
         4,
         2,
         8,
         {0, 2, 4, 0, 0, 0, 4, 3},
         {0, 0, 0, 0, 3, 3, 3, 3}},
        {"RLE8 every row full, no end of bitmap",
         3,
         2,
         8,
         {3, 1, 0, 0, 0, 3, 4, 5, 6, 0},
         {1, 1, 1, 4, 5, 6}},
        {"RLE8 a run and a literal past their rows' ends, clipped",
         4,
         3,
         8,
         {6, 1, 0, 0, 0, 5, 1, 2, 3, 4, 5, 0, 0, 0, 2, 9, 0, 1},
         {1, 1, 1, 1, 1, 2, 3, 4, 9, 9, 0, 0}},
        {"RLE4 a literal and a run past their rows' ends, clipped",
         5,
         3,
         4,
         {0, 7, 0x34, 0x56, 0x78, 0x90, 0, 0, 5, 0x12, 3, 0xAB, 0, 0, 5, 0xCD, 0, 1},
         {3, 4, 5, 6, 7, 1, 2, 1, 2, 1, 12, 13, 12, 13, 12}},
        {"RLE8 end of bitmap at once", 5, 2, 8, {0, 1}, std::vector<uint8_t>(10, 0)},
    };
    for (const Row& r : kRows) {
        std::vector<uint8_t> file = RunLengthBmp(r.width, r.height, r.bits, r.stream);
        const std::string path = orvtest::TempPath("handrle.bmp");
        ASSERT_TRUE(orvtest::WriteFileBytes(path, file));
        RgbImage magick;
        ASSERT_TRUE(orvtest::DecodeWith(orvtest::Magick(), path, &magick, "-depth 8 ppm:-"))
            << r.name;
        Decoded d;
        Decode(file, &d);
        ASSERT_EQ(d.status, scan::kBmpOk) << r.name;
        EXPECT_EQ(d.out.logicalDepth, r.bits) << r.name;
        EXPECT_EQ(d.info.h.biCompression, 0u) << r.name;
        // The indices are checked as well as the colours: two table entries of equal colour would
        // look the same in the comparison with ImageMagick.
        EXPECT_EQ(Rows(d), r.indices) << r.name;
        EXPECT_EQ(orvtest::FirstDifference(orvtest::FromDib(d.info, d.out.pixels), magick), "")
            << r.name;
        // The viewer's form keeps a 4-bit picture at 4 bits.
        Decoded plain;
        Decode(file, &plain, scan::kBmpPlain);
        ASSERT_EQ(plain.status, scan::kBmpOk) << r.name;
        ASSERT_EQ(plain.info.h.biBitCount, r.bits) << r.name;
        const uint64_t stride = orv::RowBytes64(r.width, r.bits);
        for (int y = 0; y < r.height; ++y)
            for (int x = 0; x < r.width; ++x) {
                const uint8_t* row = plain.out.pixels + stride * uint64_t(y);
                // At 4 bits the left pixel of each pair is the high half of the byte: x = 2 reads
                // row[1] >> 4 and x = 3 reads row[1] & 15.
                int v = r.bits == 8 ? row[x] : x & 1 ? row[x / 2] & 15 : row[x / 2] >> 4;
                ASSERT_EQ(v, r.indices[size_t(y * r.width + x)]) << r.name << " " << x << "," << y;
            }
    }
}

// Damaged streams are refused, not guessed at: a delta leaving the picture
// at the top, a stream that ends before its rows, a top-down or
// mismatched-depth header.
TEST(BmpRead, DamagedRunLengthStreamsAreRefused) {
    struct Row {
        const char* name;
        std::vector<uint8_t> file;
        scan::BmpStatus status;
    };
    // The stream is only an end-of-bitmap code and would be accepted as it is, so the header field
    // patched next is the sole cause of the refusal.
    std::vector<uint8_t> topDown = RunLengthBmp(4, 2, 8, {0, 1});
    // Byte 22 is the height (14 + 8). Run-length pictures have to be bottom-up.
    orv::StoreLE32(&topDown[22], uint32_t(-2));
    std::vector<uint8_t> wrongDepth = RunLengthBmp(4, 2, 8, {0, 1});
    // Byte 28 is the bit count (14 + 14). The compression field still says RLE8, which does not go
    // with 4 bits.
    orv::StoreLE16(&wrongDepth[28], 4);
    // The cut-short streams pass 0 spare bytes. The usual two zeros would complete them: the
    // literal of 4 with only 1, 2 present would read 1, 2, 0, 0. The first delta goes up two rows
    // from row 0 in a picture of two rows, so it lands above the top.
    const Row kRows[] = {
        {"delta above the top row", RunLengthBmp(4, 2, 8, {0, 2, 0, 2, 0, 1}), scan::kBmpBadHeader},
        {"stream ends before its rows", RunLengthBmp(4, 2, 8, {4, 1, 0, 0}, 0),
         scan::kBmpTruncated},
        {"literal cut short", RunLengthBmp(4, 2, 8, {0, 4, 1, 2}, 0), scan::kBmpTruncated},
        {"delta cut short", RunLengthBmp(4, 2, 8, {0, 2, 1}, 0), scan::kBmpTruncated},
        {"odd literal without its pad", RunLengthBmp(4, 2, 8, {0, 3, 1, 2, 3}, 0),
         scan::kBmpTruncated},
        {"top-down", topDown, scan::kBmpBadHeader},
        {"RLE8 at 4 bits", wrongDepth, scan::kBmpBadHeader},
    };
    // The counterpart of a stream cut short: one that ends on the last
    // pixel of the last row is whole.
    Decoded whole;
    // Neither an end-of-bitmap code nor spare bytes follow, so the stream is accepted purely
    // because both rows of 3 are full.
    Decode(RunLengthBmp(3, 2, 8, {3, 1, 0, 0, 3, 2}, 0), &whole);
    ASSERT_EQ(whole.status, scan::kBmpOk);
    EXPECT_EQ(Rows(whole), (std::vector<uint8_t>{1, 1, 1, 2, 2, 2}));
    // Pixels a delta puts past the right edge are dropped like a run's.
    Decoded right;
    // After one pixel of 4 the delta moves 5 right, to column 6 of a 3-pixel row, and the run of
    // two 6s is dropped there. The end of line then returns to column 0 of row 1 for the three 7s,
    // so a position past the edge does no lasting harm.
    Decode(RunLengthBmp(3, 2, 8, {1, 4, 0, 2, 5, 0, 2, 6, 0, 0, 3, 7, 0, 1}, 0), &right);
    ASSERT_EQ(right.status, scan::kBmpOk);
    EXPECT_EQ(Rows(right), (std::vector<uint8_t>{4, 0, 0, 7, 7, 7}));
    for (const Row& r : kRows) {
        Decoded d;
        Decode(r.file, &d);
        EXPECT_EQ(d.status, r.status) << r.name;
        EXPECT_EQ(d.out.pixels, nullptr) << r.name;
        EXPECT_EQ(d.info.h.biSize, 0u) << r.name;
    }
}

// Calls the conversion directly on a raw buffer. Masks are given in the order red, green, blue,
// while results come out blue first. The given masks count only with compression 3; BI_RGB, or a
// null mask pointer, means the default layout for the depth.
TEST(BitfieldsTo24, DefaultAndFileMasks) {
    struct Row {
        int bits;
        uint32_t compression;
        bool withMasks;
        uint32_t masks[3];
        uint32_t pixel;
        uint8_t bgr[3];
    };
    // The first row passes 5-6-5 masks with compression 0 and must still be read as 5-5-5: 0x7FFF
    // then gives 248 in each channel. The last row swaps red and blue in the masks, so the output
    // order turns round compared with the row above it.
    static const Row kRows[] = {
        {16, 0, true, {0xF800, 0x07E0, 0x001F}, 0x7FFF, {248, 248, 248}}, // BI_RGB: 5-5-5
        {16, 3, true, {0xF800, 0x07E0, 0x001F}, 0xFFFF, {248, 252, 248}},
        {16, 3, false, {0, 0, 0}, 0x001F, {248, 0, 0}}, // no masks given: defaults
        {32, 0, false, {0, 0, 0}, 0x00102030, {0x30, 0x20, 0x10}},
        {32, 3, true, {0xFF, 0xFF00, 0xFF0000}, 0x00102030, {0x10, 0x20, 0x30}},
    };
    for (size_t i = 0; i < sizeof kRows / sizeof kRows[0]; ++i) {
        const Row& r = kRows[i];
        orv::InfoBlock info{};
        info.h.biWidth = 3;
        info.h.biHeight = 2;
        info.h.biBitCount = uint16_t(r.bits);
        info.h.biCompression = r.compression;
        // Padded source size: three 16-bit pixels take 6 bytes and step 8, so 16 bytes in all; at
        // 32 bits it is 12 * 2 = 24.
        uint64_t bytes = orv::RowBytes64(3, r.bits) * 2;
        info.h.biSizeImage = uint32_t(bytes);
        uint8_t* src = orv::PixAlloc(bytes);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) {
                uint8_t* p = src + orv::RowBytes64(3, r.bits) * y + x * (r.bits / 8);
                if (r.bits == 16)
                    orv::StoreLE16(p, uint16_t(r.pixel));
                else
                    orv::StoreLE32(p, r.pixel);
            }
        // Set to true beforehand, so the check below proves that the call writes the flag for
        // regular masks too.
        bool irregular = true;
        // Returns a new buffer and rewrites the header in place to describe it; the source buffer
        // stays with the caller.
        uint8_t* out =
            scan::BitfieldsTo24Core(info, src, r.withMasks ? r.masks : nullptr, &irregular);
        ASSERT_NE(out, nullptr) << "row " << i;
        EXPECT_FALSE(irregular) << "row " << i;
        EXPECT_EQ(info.h.biBitCount, 24) << "row " << i;
        EXPECT_EQ(info.h.biCompression, 0u) << "row " << i;
        EXPECT_EQ(info.h.biSizeImage, 12u * 2) << "row " << i;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(0, std::memcmp(out + 12 * y + 3 * x, r.bgr, 3))
                    << "row " << i << " pixel " << x << "," << y;
        // Both buffers are freed here, each by its own size. biSizeImage now describes the output,
        // so the source needs the size saved in bytes.
        orv::PixFree(out, info.h.biSizeImage);
        orv::PixFree(src, bytes);
    }
    // Depths other than 16 and 32 have no bit fields to convert: an 8-bit picture gives null and
    // no buffer.
    orv::InfoBlock eight{};
    eight.h.biWidth = eight.h.biHeight = 1;
    eight.h.biBitCount = 8;
    uint8_t px[8] = {};
    EXPECT_EQ(scan::BitfieldsTo24Core(eight, px, nullptr, nullptr), nullptr);
}

// ListExactColours turns a 24-bit picture into indices plus a colour list, without any
// approximation. It returns the number of colours, or -1 when the list would be too long.
TEST(GifColours, ExactListInOrderOfFirstAppearance) {
    struct Row {
        int colours; // distinct colours in the picture
        int expected;
    };
    // The border lies between 255 and 256: a picture with exactly 256 colours is already refused.
    static const Row kRows[] = {{1, 1}, {7, 7}, {255, 255}, {256, -1}, {300, -1}};
    for (size_t i = 0; i < sizeof kRows / sizeof kRows[0]; ++i) {
        // 17 * 40 = 680 pixels, so even 300 colours all occur. The odd width makes both kinds of
        // row carry padding (51 to 52 bytes, 17 to 20), so an index computed without the stride
        // would go wrong.
        const int w = 17, h = 40;
        orv::InfoBlock info{};
        info.h.biWidth = w;
        info.h.biHeight = h;
        info.h.biBitCount = 24;
        uint64_t stride24 = orv::RowBytes64(w, 24), stride8 = orv::RowBytes64(w, 8);
        std::vector<uint8_t> px(stride24 * h), eight(stride8 * h);
        // Pixel n has colour n mod colours; colour c = (c, 255 - c / 2, c * 7).
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int c = (y * w + x) % kRows[i].colours;
                uint8_t* p = &px[stride24 * y + 3 * x];
                // Blue and red repeat after 256 colours, but green then differs by 128: colour 0
                // is (0, 255, 0) and colour 256 is (0, 127, 0). All 300 colours are therefore
                // distinct.
                p[0] = uint8_t(c), p[1] = uint8_t(255 - c / 2), p[2] = uint8_t(c * 7);
            }
        int n = scan::ListExactColours(info, px.data(), eight.data());
        EXPECT_EQ(n, kRows[i].expected) << "row " << i;
        // After a refusal there is no list to check.
        if (n < 0) continue;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Colours first appear in the order 0, 1, 2 and so on, so the index of a pixel
                // must equal its colour number.
                int c = (y * w + x) % kRows[i].colours;
                ASSERT_EQ(eight[stride8 * y + x], c) << "row " << i;
            }
        for (int c = 0; c < n; ++c)
            ASSERT_TRUE(info.colors[c].rgbBlue == uint8_t(c) &&
                        info.colors[c].rgbGreen == uint8_t(255 - c / 2) &&
                        info.colors[c].rgbRed == uint8_t(c * 7))
                << "row " << i << " entry " << c;
    }
}

// FormatFromName looks at the last letters only and needs no dot: "bmp" and "xbmp" both count as
// BMP. Unknown endings, among them jpe and dib, give 0.
TEST(FormatNames, CodesFromEndings) {
    struct Row {
        const char* name;
        int code;
        const char* lowered;
    };
    static const Row kRows[] = {
        {"C:\\A\\X.BMP", 1, "c:\\a\\x.bmp"},
        {"x.gif", 2, "x.gif"},
        {"x.JPG", 3, "x.jpg"},
        {"x.JPEG", 3, "x.jpeg"},
        {"x.jif", 3, "x.jif"},
        {"x.ppm", 4, "x.ppm"},
        {"x.TIFF", 5, "x.tiff"},
        {"x.tif", 5, "x.tif"},
        {"x.tga", 6, "x.tga"},
        {"x.png", 7, "x.png"},
        {"x.pcx", 8, "x.pcx"},
        {"x.txt", 0, "x.txt"},
        {"bmp", 1, "bmp"},
        {"xbmp", 1, "xbmp"},
        {"", 0, ""},
        {"x.jpe", 0, "x.jpe"},
        {"x.dib", 0, "x.dib"},
    };
    for (size_t i = 0; i < sizeof kRows / sizeof kRows[0]; ++i) {
        // A writable copy, because the function turns the name to lower case in place.
        char name[64];
        std::strcpy(name, kRows[i].name);
        EXPECT_EQ(scan::FormatFromName(name), kRows[i].code) << "row " << i;
        EXPECT_STREQ(name, kRows[i].lowered) << "row " << i;
    }
}

// ForceExtension replaces an ending that names a picture format by the standard one for the chosen
// code, so x.tiff becomes x.tif even when TIFF is chosen. Names without such an ending, such as x,
// x.b or archive.tar.gz, stay as typed and gain no extension.
TEST(FormatNames, SaveAsForcesTheChosenExtension) {
    struct Row {
        const char* typed;
        int code;
        const char* written;
    };
    static const Row kRows[] = {
        {"c:\\a\\x.jpeg", 7, "c:\\a\\x.png"},
        {"c:\\a\\x.tiff", 5, "c:\\a\\x.tif"},
        {"x.bmp", 2, "x.gif"},
        {"x.png", 7, "x.png"},
        {"x", 3, "x"},
        {"x.b", 1, "x.b"},
        {"archive.tar.gz", 8, "archive.tar.gz"},
    };
    for (size_t i = 0; i < sizeof kRows / sizeof kRows[0]; ++i) {
        char name[64];
        std::strcpy(name, kRows[i].typed);
        scan::ForceExtension(name, sizeof name, kRows[i].code);
        EXPECT_STREQ(name, kRows[i].written) << "row " << i;
    }
}

TEST(LoadedHeader, ChecksSizeDepthAndTable) {
    struct Row {
        // bits is what the header claims and bufferBits the depth of the rows in memory. They
        // differ for a PNG whose header says 8 while its rows have 24.
        int w, h, bits, bufferBits;
        uint32_t sizeImage; // 0: the right size
        uint32_t clrUsed;
        // A set of permitted depths, bit n standing for n bits per pixel, so 1-bit pictures alone
        // are the value 2.
        uint64_t allowed;
        bool sound;
        // Looked at only for sound headers; in the other rows the 0 is a filler.
        uint32_t clrAfter;
    };
    const uint64_t k24 = uint64_t(1) << 24, k8 = uint64_t(1) << 8, k1 = 2;
    // A colour count above 256 is cut to 256 and does not make the header unsound. The last row
    // permits every depth in the set, yet 40 bits is still refused.
    const Row kRows[] = {
        {5, 3, 24, 24, 0, 0, k24, true, 0},
        {5, 3, 8, 8, 0, 300, k8, true, 256},
        {5, 3, 8, 8, 1, 0, k8, false, 0},     // size does not match the rows
        {5, 3, 8, 8, 0, 0, k24, false, 0},    // a depth this loader cannot give
        {0, 3, 24, 24, 0, 0, k24, false, 0},  // no width
        {5, -3, 24, 24, 0, 0, k24, false, 0}, // top-down height
        {9, 2, 1, 1, 0, 2, k1, true, 2},      // packed 1-bit rows
        {9, 2, 8, 24, 0, 16, k8, true, 16},   // a PNG's 24-bit rows of an 8-bit file
        {9, 2, 40, 24, 0, 0, ~uint64_t(0), false, 0},
    };
    for (size_t i = 0; i < sizeof kRows / sizeof kRows[0]; ++i) {
        const Row& r = kRows[i];
        orv::DibHeader h{};
        h.biWidth = r.w;
        h.biHeight = r.h;
        h.biBitCount = uint16_t(r.bits);
        h.biClrUsed = r.clrUsed;
        // The right size follows from the buffer's depth: 9 x 2 with 24-bit rows is 28 * 2 = 56
        // bytes, where 8-bit rows would give 24. The height goes in without its sign, so the
        // top-down row has a correct size and fails by its height alone.
        h.biSizeImage =
            r.sizeImage
                ? r.sizeImage
                : uint32_t(orv::RowBytes64(r.w, r.bufferBits) * uint32_t(r.h < 0 ? -r.h : r.h));
        // The call may change h, since it corrects biClrUsed, so the line after it reads the
        // corrected value.
        EXPECT_EQ(scan::LoadedHeaderIsSound(h, r.bufferBits, r.allowed), r.sound) << "row " << i;
        if (r.sound) EXPECT_EQ(h.biClrUsed, r.clrAfter) << "row " << i;
    }
}
