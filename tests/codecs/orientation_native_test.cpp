// The EXIF orientation reader on hand-made blocks, hostile ones among them,
// and the turn that applies an orientation, on every pixel depth.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "orientation.h"
#include "orv/imagesize.h"
#include "orv/pixbuf.h"

namespace {

// A TIFF block: header, then at `first` a directory of the given entries
// (tag, type, count, value), then the next-directory offset.
struct Entry {
    uint16_t tag, type;
    uint32_t count;
    uint16_t value;
};

// Grows the block with zero bytes when it ends too early, so callers can append by writing at its
// current end. With v = 0x0112 the bytes are 01 12 in big order and 12 01 in little.
void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v, bool big) {
    if (b.size() < at + 2) b.resize(at + 2);
    b[at] = uint8_t(big ? v >> 8 : v), b[at + 1] = uint8_t(big ? v : v >> 8);
}

// Two Put16 calls: the low half goes last in big order and first in little, so 0x01020304 becomes
// 01 02 03 04 or 04 03 02 01.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v, bool big) {
    Put16(b, at + (big ? 2 : 0), uint16_t(v), big);
    Put16(b, at + (big ? 0 : 2), uint16_t(v >> 16), big);
}

// With the default first, the directory follows the 8-byte header directly, and the block takes 8
// + 2 + 12 per entry + 4 bytes: 26 for one entry, 38 for two. The tests below cut and patch blocks
// by these offsets.
std::vector<uint8_t> Block(bool big, const std::vector<Entry>& entries, uint32_t first = 8,
                           uint32_t next = 0) {
    std::vector<uint8_t> b(8, 0);
    b[0] = b[1] = big ? 'M' : 'I';
    Put16(b, 2, 42, big);
    Put32(b, 4, first, big);
    Put16(b, first, uint16_t(entries.size()), big);
    size_t at = first + 2;
    for (const Entry& e : entries) {
        Put16(b, at, e.tag, big);
        Put16(b, at + 2, e.type, big);
        Put32(b, at + 4, e.count, big);
        // All four value bytes are cleared, then the 16-bit value is laid over the first two.
        // Written as a 32-bit number it would land in the last two bytes in big order.
        Put32(b, at + 8, 0, big);
        Put16(b, at + 8, e.value, big);
        at += 12;
    }
    Put32(b, at, next, big);
    return b;
}

// The block with its first directory's offset replaced.
std::vector<uint8_t> WithFirst(std::vector<uint8_t> b, uint32_t first) {
    Put32(b, 4, first, b[0] == 'M');
    return b;
}

const Entry kWidth{0x0100, 3, 1, 640};
const Entry kMake{0x010F, 2, 20, 0x90};

TEST(ExifOrientation, BothByteOrdersEveryValue) {
    for (bool big : {false, true})
        for (uint16_t v = 1; v <= 8; ++v) {
            std::vector<uint8_t> b = Block(big, {kWidth, kMake, {0x0112, 3, 1, v}});
            EXPECT_EQ(orvcodec::ExifOrientation(b.data(), b.size()), v) << big << " " << v;
        }
}

TEST(ExifOrientation, DamagedOrHostileBlocksGiveStored) {
    struct Row {
        const char* name;
        std::vector<uint8_t> block;
    };
    std::vector<uint8_t> good = Block(false, {kWidth, {0x0112, 3, 1, 6}});
    std::vector<uint8_t> cut = good;
    // The 38 bytes become 30: the second entry starts at 22 and its value at 30, so its tag, type
    // and count are still whole.
    cut.resize(cut.size() - 8); // the orientation entry's value cut off
    std::vector<uint8_t> badMagic = good;
    badMagic[2] = 43;
    std::vector<uint8_t> badOrder = good;
    badOrder[0] = 'I', badOrder[1] = 'M';
    std::vector<uint8_t> manyEntries = good;
    Put16(manyEntries, 8, 0xFFFF, false); // count far past the block
    manyEntries.resize(8 + 2 + 12);       // only the first entry is there
    // The offset 0xFFFFFFF0 is so near the top of 32 bits that adding 16 wraps to 0, which could
    // pass a bounds check done in 32 bits. The LONG row holds 6 in little order, which reads as 6
    // at either width, so only the type can rule it out.
    const Row kRows[] = {
        {"empty", {}},
        {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 8)},
        {"cut in the entry", cut},
        {"bad magic", badMagic},
        {"mixed byte order mark", badOrder},
        {"entry count past the block", manyEntries},
        {"directory inside the header", WithFirst(good, 4)},
        {"directory past the block", WithFirst(good, uint32_t(good.size()))},
        {"directory offset huge", WithFirst(good, 0xFFFFFFF0u)},
        {"value 0", Block(true, {{0x0112, 3, 1, 0}})},
        {"value 9", Block(false, {{0x0112, 3, 1, 9}})},
        {"LONG type", Block(false, {{0x0112, 4, 1, 6}})},
        {"count 0", Block(false, {{0x0112, 3, 0, 6}})},
    };
    for (const Row& r : kRows) {
        EXPECT_EQ(orvcodec::ExifOrientation(r.block.data(), r.block.size()), 1) << r.name;
    }
    // The size claims 100 bytes, so the pointer has to be tested on its own.
    EXPECT_EQ(orvcodec::ExifOrientation(nullptr, 100), 1);
}

// Directories pointing at each other are never followed: only the first is
// read, whatever its next-directory offset says.
TEST(ExifOrientation, CyclicDirectoriesEndAtTheFirst) {
    // The next offset, 8, is the directory's own start, so a reader that followed it without a
    // limit would loop for ever.
    std::vector<uint8_t> self = Block(false, {kWidth}, 8, 8);
    EXPECT_EQ(orvcodec::ExifOrientation(self.data(), self.size()), 1);
    std::vector<uint8_t> onward = Block(true, {{0x0112, 3, 1, 3}}, 8, 8);
    EXPECT_EQ(orvcodec::ExifOrientation(onward.data(), onward.size()), 3);
}

TEST(ExifOrientation, JpegSegmentsAndPngChunks) {
    std::vector<uint8_t> tiff = Block(true, {{0x0112, 3, 1, 8}});
    std::vector<uint8_t> app1 = {'E', 'x', 'i', 'f', 0, 0};
    app1.insert(app1.end(), tiff.begin(), tiff.end());
    EXPECT_EQ(orvcodec::JpegApp1Orientation(app1.data(), app1.size()), 8);
    const char xmp[] = "http://ns.adobe.com/xap/1.0/";
    // An APP1 segment can also hold XMP. It gives 0, which is no orientation, whereas a damaged
    // TIFF block gives 1 in the rows above.
    EXPECT_EQ(orvcodec::JpegApp1Orientation(reinterpret_cast<const uint8_t*>(xmp), sizeof xmp), 0);

    auto chunk = [](std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& d,
                    bool goodCrc) {
        std::vector<uint8_t> c(4);
        Put32(c, 0, uint32_t(d.size()), true);
        c.insert(c.end(), type, type + 4);
        c.insert(c.end(), d.begin(), d.end());
        // The CRC-32 of type and data, bit by bit.
        uint32_t crc = 0xFFFFFFFFu;
        // Starts at 4 because a PNG chunk's CRC leaves out the length field.
        for (size_t i = 4; i < c.size(); ++i) {
            crc ^= c[i];
            for (int k = 0; k < 8; ++k)
                crc = crc & 1 ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
        }
        crc = ~crc ^ (goodCrc ? 0 : 1);
        size_t at = c.size();
        Put32(c, at, crc, true);
        png.insert(png.end(), c.begin(), c.end());
    };
    const std::vector<uint8_t> sig = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> png = sig;
    chunk(png, "IHDR", std::vector<uint8_t>(13, 1), true);
    chunk(png, "eXIf", tiff, true);
    chunk(png, "IEND", {}, true);
    EXPECT_EQ(orvcodec::PngFileOrientation(png.data(), png.size()), 8);
    std::vector<uint8_t> badCrc = sig;
    chunk(badCrc, "eXIf", tiff, false);
    EXPECT_EQ(orvcodec::PngFileOrientation(badCrc.data(), badCrc.size()), 1);
    std::vector<uint8_t> afterEnd = sig;
    chunk(afterEnd, "IEND", {}, true);
    chunk(afterEnd, "eXIf", tiff, true);
    EXPECT_EQ(orvcodec::PngFileOrientation(afterEnd.data(), afterEnd.size()), 1);
    std::vector<uint8_t> longChunk = png;
    // The signature takes 8 bytes and the IHDR chunk 25 (4 + 4 + 13 + 4), so the eXIf length
    // stands at 33. Added to 33 in 32 bits, 0xFFFFFFF0 would wrap to 17, back inside the file.
    Put32(longChunk, 8 + 25, 0xFFFFFFF0u, true); // the eXIf length past the file
    EXPECT_EQ(orvcodec::PngFileOrientation(longChunk.data(), longChunk.size()), 1);
}

// The upright picture's pixel (x, y) is the stored one this mapping names,
// written out from the orientation's meaning, pixel by pixel.
void SourceOf(int o, int w, int h, int x, int y, int* sx, int* sy) {
    // w and h are the stored sides; from orientation 5 on the sides swap, so x runs below h and y
    // below w. For orientation 6 on a 13 x 6 picture the upright (0, 0) comes from stored (0, 5),
    // the bottom left corner.
    switch (o) {
    case 1:
        *sx = x, *sy = y;
        break;
    case 2:
        *sx = w - 1 - x, *sy = y;
        break;
    case 3:
        *sx = w - 1 - x, *sy = h - 1 - y;
        break;
    case 4:
        *sx = x, *sy = h - 1 - y;
        break;
    case 5:
        *sx = y, *sy = x;
        break;
    case 6:
        *sx = y, *sy = h - 1 - x;
        break;
    case 7:
        *sx = w - 1 - y, *sy = h - 1 - x;
        break;
    default:
        *sx = w - 1 - y, *sy = x;
        break;
    }
}

unsigned Get(const uint8_t* row, int x, int bits) {
    if (bits == 24) return unsigned(row[3 * x] | row[3 * x + 1] << 8 | row[3 * x + 2] << 16);
    if (bits == 8) return row[x];
    // The leftmost pixel has the highest bits of its byte. For 4 bits and x = 3, per is 2, the
    // byte is row[1] and the shift is 8 - 4 * 2 = 0, which picks the low half.
    const int per = 8 / bits;
    return (row[x / per] >> (8 - bits * (x % per + 1))) & ((1u << bits) - 1);
}

TEST(OrientPicture, EveryOrientationAtEveryDepth) {
    for (int bits : {1, 4, 8, 24})
        for (int o = 1; o <= 8; ++o) {
            // Unequal sides show up a missed swap, and both 13 and 6 leave padding at every depth
            // tested: 13 pixels fill rows of 4, 8, 16 and 40 bytes at 1, 4, 8 and 24 bits.
            const int w = 13, h = 6;
            uint64_t bytes = 0;
            ASSERT_TRUE(orv::ImageBytes(w, h, bits, &bytes));
            uint8_t* pixels = orv::PixAlloc(bytes);
            // The expected pixels are read from this copy, since OrientPicture takes the address
            // of the pointer and may put another buffer there.
            std::vector<uint8_t> stored(size_t(bytes), 0);
            const uint64_t stride = orv::RowBytes64(w, bits);
            uint32_t s = 7;
            for (size_t i = 0; i < stored.size(); ++i) {
                s = s * 1103515245u + 12345u;
                stored[i] = uint8_t(s >> 16);
            }
            // Padding bits and bytes clear, as a decoder leaves them.
            for (int y = 0; y < h; ++y) {
                uint8_t* row = &stored[stride * y];
                const uint64_t usedBits = uint64_t(w) * bits;
                for (uint64_t bit = usedBits; bit < stride * 8; ++bit)
                    row[bit / 8] &= uint8_t(~(0x80 >> (bit % 8)));
            }
            std::memcpy(pixels, stored.data(), stored.size());
            orv::DibHeader hd{};
            hd.biWidth = w, hd.biHeight = h, hd.biBitCount = uint16_t(bits);
            hd.biSizeImage = uint32_t(bytes);
            uint64_t now = bytes;
            ASSERT_TRUE(orvcodec::OrientPicture(o, bits, &hd, &pixels, &now, false, 1 << 20));
            const bool swap = o >= 5;
            ASSERT_EQ(hd.biWidth, swap ? h : w);
            ASSERT_EQ(hd.biHeight, swap ? w : h);
            const uint64_t outStride = orv::RowBytes64(hd.biWidth, bits);
            // The size can change with the turn: at 24 bits, 6 rows of 40 bytes are 240, while 13
            // rows of 20 are 260.
            ASSERT_EQ(now, outStride * uint64_t(hd.biHeight));
            ASSERT_EQ(hd.biSizeImage, now);
            for (int y = 0; y < hd.biHeight; ++y) {
                const uint8_t* row = pixels + outStride * y;
                for (int x = 0; x < hd.biWidth; ++x) {
                    int sx = 0, sy = 0;
                    SourceOf(o, w, h, x, y, &sx, &sy);
                    ASSERT_EQ(Get(row, x, bits), Get(&stored[stride * sy], sx, bits))
                        << bits << " bits, orientation " << o << " at " << x << "," << y;
                }
                const uint64_t usedBits = uint64_t(hd.biWidth) * bits;
                for (uint64_t bit = usedBits; bit < outStride * 8; ++bit)
                    ASSERT_EQ(row[bit / 8] & (0x80 >> (bit % 8)), 0) << "padding";
            }
            // Freed with the pointer and size as OrientPicture left them, not the ones first
            // allocated.
            orv::PixFree(pixels, now);
        }
}

TEST(OrientPicture, PastTheCapNothingChanges) {
    uint64_t bytes = 0;
    // The stored picture takes 120 bytes, above both caps used below, so the cap is on the turned
    // picture's size and not on the stored one's.
    ASSERT_TRUE(orv::ImageBytes(3, 10, 24, &bytes)); // 12 x 10
    uint8_t* pixels = orv::PixAlloc(bytes);
    uint8_t* kept = pixels;
    orv::DibHeader hd{};
    hd.biWidth = 3, hd.biHeight = 10, hd.biBitCount = 24, hd.biSizeImage = uint32_t(bytes);
    uint64_t now = bytes;
    // Turned, the rows of 10 pixels are 32 bytes: 96 in all, past a cap of 95.
    EXPECT_FALSE(orvcodec::OrientPicture(6, 24, &hd, &pixels, &now, false, 95));
    EXPECT_EQ(pixels, kept);
    EXPECT_EQ(hd.biWidth, 3);
    EXPECT_EQ(now, bytes);
    // Exactly 96 bytes are allowed: the cap is inclusive.
    EXPECT_TRUE(orvcodec::OrientPicture(6, 24, &hd, &pixels, &now, false, 96));
    EXPECT_EQ(hd.biWidth, 10);
    orv::PixFree(pixels, now);
}

} // namespace
