// The GIF codec core against hand-made files and the independent decoders
// and encoders (ImageMagick, giflib, netpbm).
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "gifcodec.h"
#include "image_util.h"
#include "oracle.h"
#include "orv/imagesize.h"
#include "orv/pixbuf.h"

#if defined(__has_include)
#if __has_include(<sanitizer/allocator_interface.h>)
#include <sanitizer/allocator_interface.h>
#endif
#endif

using orvtest::RgbImage;

namespace {

std::vector<uint8_t> Bytes(std::initializer_list<int> list) {
    std::vector<uint8_t> v;
    for (int b : list)
        v.push_back(uint8_t(b));
    return v;
}

void Append(std::vector<uint8_t>* v, const std::vector<uint8_t>& tail) {
    v->insert(v->end(), tail.begin(), tail.end());
}

// A decoded file as the editor sees it: info block and picture.
struct Decoded {
    orvlib::GifReadResult result = orvlib::kGifReadFailed;
    orvlib::GifFile gif;
    orv::InfoBlock info{};
    std::vector<uint8_t> pixels; // bottom-up 8-bit rows
    RgbImage picture;
};

Decoded DecodeBytes(const std::vector<uint8_t>& file) {
    Decoded d;
    uint8_t* pixels = nullptr;
    d.result = orvlib::GifRead(file.data(), file.size(), orvlib::Progress(), &d.gif, &pixels);
    if (d.result == orvlib::kGifReadFailed) return d;
    orvlib::GifFillInfo(d.gif, &d.info);
    uint64_t bytes = orvlib::GifBufferBytes(d.gif);
    d.pixels.assign(pixels, pixels + bytes);
    orv::InfoBlock eight = d.info;
    eight.h.biBitCount = 8;
    d.picture = orvtest::FromDib(eight, pixels);
    orv::PixFree(pixels, bytes);
    return d;
}

Decoded DecodeFile(const std::string& path) {
    return DecodeBytes(orvtest::ReadFileBytes(path));
}

// The colour of palette entry 0 as an ImageMagick colour, for the parts of
// the screen no frame covers (they hold index 0).
std::string Background(const orvlib::GifFile& gif) {
    char text[32];
    std::snprintf(text, sizeof text, "'rgb(%d,%d,%d)'", gif.rgb[0], gif.rgb[1], gif.rgb[2]);
    return text;
}

// ImageMagick's first frame, placed on the logical screen.
bool MagickFirstFrame(const std::string& path, const orvlib::GifFile& gif, RgbImage* out) {
    return orvtest::DecodeWith(orvtest::Magick(), path + "[0]", out,
                               "-alpha off -background " + Background(gif) +
                                   " -flatten -depth 8 ppm:-");
}

// A deterministic picture with smooth areas, edges and noise, like a photo.
RgbImage PhotoLike(int w, int h, unsigned seed) {
    RgbImage img(w, h);
    unsigned s = seed;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            s = s * 1103515245u + 12345u;
            int noise = int((s >> 16) & 15) - 8;
            uint8_t* p = img.at(x, y);
            int r = (x * 255) / (w > 1 ? w - 1 : 1) + noise;
            int g = (y * 255) / (h > 1 ? h - 1 : 1) - noise;
            int b = ((x / 7 + y / 5) % 3) * 100 + ((x * y) % 37);
            p[0] = uint8_t(r < 0 ? 0 : r > 255 ? 255 : r);
            p[1] = uint8_t(g < 0 ? 0 : g > 255 ? 255 : g);
            p[2] = uint8_t(b > 255 ? 255 : b);
        }
    return img;
}

// Packs LZW codes into data sub-blocks with the standard width rule: a code
// is one bit wider once the next free table slot reaches the width's limit,
// and the table stops growing at 4096 entries (a deferred clear).
struct CodePacker {
    int codeSize;
    int clear, avail = 0, width = 0, limit = 0;
    bool afterClear = true;
    uint32_t acc = 0;
    int bits = 0;
    std::vector<uint8_t> data;

    explicit CodePacker(int cs) : codeSize(cs), clear(1 << cs) { reset(); }
    void reset() {
        avail = clear + 2;
        width = codeSize + 1;
        limit = 1 << width;
        afterClear = true;
    }
    void put(int code) {
        acc |= uint32_t(code) << bits;
        bits += width;
        while (bits >= 8) {
            data.push_back(uint8_t(acc));
            acc >>= 8;
            bits -= 8;
        }
        if (code == clear) {
            reset();
            return;
        }
        if (code == clear + 1) return;
        if (!afterClear && avail < 4096) ++avail;
        afterClear = false;
        if (avail >= limit && width < 12) {
            ++width;
            limit <<= 1;
        }
    }
    std::vector<uint8_t> blocks() {
        std::vector<uint8_t> d = data;
        if (bits > 0) d.push_back(uint8_t(acc));
        std::vector<uint8_t> out;
        for (size_t i = 0; i < d.size(); i += 255) {
            size_t n = d.size() - i < 255 ? d.size() - i : 255;
            out.push_back(uint8_t(n));
            out.insert(out.end(), d.begin() + long(i), d.begin() + long(i + n));
        }
        out.push_back(0);
        return out;
    }
};

// A GIF89a file with a 256-grey global table and one image of the given
// geometry holding the code stream.
std::vector<uint8_t> GreyGif(int sw, int sh, int left, int top, int fw, int fh, int flags,
                             const std::vector<uint8_t>& lzwBlocks, int codeSize = 8) {
    std::vector<uint8_t> f =
        Bytes({'G', 'I', 'F', '8', '9', 'a', sw & 255, sw >> 8, sh & 255, sh >> 8, 0xF7, 0, 0});
    for (int i = 0; i < 256; ++i)
        Append(&f, Bytes({i, i, i}));
    Append(&f, Bytes({0x2C, left & 255, left >> 8, top & 255, top >> 8, fw & 255, fw >> 8, fh & 255,
                      fh >> 8, flags, codeSize}));
    Append(&f, lzwBlocks);
    f.push_back(0x3B);
    return f;
}

// Literal codes only: each pixel its own code, so the expected picture is
// the pixel list itself.
std::vector<uint8_t> LiteralStream(const std::vector<uint8_t>& pixels, int codeSize = 8) {
    CodePacker p(codeSize);
    p.put(p.clear);
    for (uint8_t v : pixels)
        p.put(v);
    p.put(p.clear + 1);
    return p.blocks();
}

// Rows of a decoded grey picture as index values, top row first.
std::vector<uint8_t> Indices(const Decoded& d) {
    std::vector<uint8_t> v;
    int w = d.gif.screenWidth, h = d.gif.screenHeight;
    uint64_t stride = orv::RowBytes64(w, 8);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            v.push_back(d.pixels[uint64_t(h - 1 - y) * stride + x]);
    return v;
}

std::string Shell(const std::string& path) {
    return "'" + path + "'";
}

} // namespace

TEST(GifRead, HeaderChecks) {
    struct Case {
        const char* signature;
        int width, height;
        bool ok;
    } cases[] = {
        {"GIF89a", 3, 2, true},      {"GIF87a", 3, 2, true},      {"GIF88a", 3, 2, false},
        {"GIF89", 3, 2, false},      {"GIF891", 3, 2, false},     {"GIF89b", 3, 2, true},
        {"PIF89a", 3, 2, false},     {"GIF89a", 0, 2, false},     {"GIF89a", 3, 0, false},
        {"GIF89a", 40000, 2, false}, {"GIF89a", 32761, 1, false}, {"GIF89a", 32760, 1, true},
        {"GIF89a", 1, 32760, true},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        std::vector<uint8_t> f(c.signature, c.signature + std::strlen(c.signature));
        if (f.size() == 6) {
            Append(&f, Bytes({c.width & 255, c.width >> 8, c.height & 255, c.height >> 8, 0x80, 0,
                              0, 0, 0, 0, 255, 255, 255}));
            Append(&f, Bytes({0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x4C, 0x01, 0, 0x3B}));
        }
        orvlib::GifFile gif;
        EXPECT_EQ(orvlib::GifParse(f.data(), f.size(), &gif), c.ok) << "row " << i;
    }
}

TEST(GifRead, BlocksBeforeTheImage) {
    const std::vector<uint8_t> image =
        Bytes({0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x4C, 0x01, 0, 0x3B});
    struct Case {
        std::vector<uint8_t> blocks;
        bool ok;
        bool transparent;
        int index;
    } cases[] = {
        {{}, true, false, 0},
        // graphic control with and without the transparent flag
        {Bytes({0x21, 0xF9, 4, 0x01, 0, 0, 5, 0}), true, true, 5},
        {Bytes({0x21, 0xF9, 4, 0x00, 0, 0, 5, 0}), true, false, 0},
        // the last record before the image counts
        {Bytes({0x21, 0xF9, 4, 1, 0, 0, 5, 0, 0x21, 0xF9, 4, 0, 0, 0, 7, 0}), true, false, 0},
        // a graphic control with an extra sub-block: skipped whole
        {Bytes({0x21, 0xF9, 4, 1, 0, 0, 3, 2, 0x2C, 0x3B, 0}), true, true, 3},
        // comment, application and plain-text extensions
        {Bytes({0x21, 0xFE, 3, 'a', 'b', 'c', 0}), true, false, 0},
        {Bytes({0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0,
                0}),
         true, false, 0},
        {Bytes({0x21, 0x01, 12, 0, 0, 0, 0, 8, 0, 8, 0, 8, 8, 1, 0, 2, 'h', 'i', 0}), true, false,
         0},
        // unknown labels: their sub-blocks hold what looks like an image and a trailer
        {Bytes({0x21, 0x77, 3, 0x2C, 0x3B, 0x00, 0}), true, false, 0},
        {Bytes({0x21, 0x99, 2, 0x3B, 0x3B, 1, 0x2C, 0}), true, false, 0},
        // stray bytes between blocks are passed over
        {Bytes({0x55, 0xAA}), true, false, 0},
        // a trailer or a zero byte before any image: no image
        {Bytes({0x3B}), false, false, 0},
        {Bytes({0x00}), false, false, 0},
        // an extension cut off by the end of the file
        {Bytes({0x21, 0xFE, 9, 'a'}), false, false, 0},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        std::vector<uint8_t> f =
            Bytes({'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 9, 9, 9});
        Append(&f, c.blocks);
        if (c.ok) Append(&f, image);
        Decoded d = DecodeBytes(f);
        ASSERT_EQ(d.result != orvlib::kGifReadFailed, c.ok) << "row " << i;
        if (!c.ok) continue;
        EXPECT_EQ(d.result, orvlib::kGifReadOk) << "row " << i;
        EXPECT_EQ(d.info.h.biXPelsPerMeter, c.transparent ? 1 : 0) << "row " << i;
        EXPECT_EQ(d.info.h.biYPelsPerMeter, c.index) << "row " << i;
        EXPECT_EQ(d.pixels[0], 1) << "row " << i;
    }
}

TEST(GifRead, DepthFromTheColourTable) {
    struct Case {
        int screenFlags; // 0 = no global table
        int localFlags;
        int bitCount;
        unsigned clrUsed;
    } cases[] = {
        {0x80, 0, 1, 2},
        {0x81, 0, 4, 16},
        {0x82, 0, 4, 16},
        {0x83, 0, 4, 16},
        {0x84, 0, 8, 256},
        {0x86, 0, 8, 256},
        {0x87, 0, 8, 256},
        {0x00, 0, 8, 256},
        // a local table replaces the global one
        {0x87, 0x81, 4, 16},
        {0x80, 0x87, 8, 256},
        {0x00, 0x80, 1, 2},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        std::vector<uint8_t> f =
            Bytes({'G', 'I', 'F', '8', '7', 'a', 2, 0, 1, 0, c.screenFlags, 0, 0});
        if (c.screenFlags & 0x80)
            for (int e = 0; e < (2 << (c.screenFlags & 7)); ++e)
                Append(&f, Bytes({e, 0, 0}));
        Append(&f, Bytes({0x2C, 0, 0, 0, 0, 2, 0, 1, 0, c.localFlags}));
        if (c.localFlags & 0x80)
            for (int e = 0; e < (2 << (c.localFlags & 7)); ++e)
                Append(&f, Bytes({0, e, 0}));
        f.push_back(2); // LZW code size
        Append(&f, LiteralStream({1, 0}, 2));
        f.push_back(0x3B);
        Decoded d = DecodeBytes(f);
        ASSERT_EQ(d.result, orvlib::kGifReadOk) << "row " << i;
        EXPECT_EQ(d.info.h.biBitCount, c.bitCount) << "row " << i;
        EXPECT_EQ(d.info.h.biClrUsed, c.clrUsed) << "row " << i;
        EXPECT_EQ(d.info.h.biSizeImage, 4u) << "row " << i;
        EXPECT_EQ(d.info.h.biWidth, 2);
        EXPECT_EQ(d.info.h.biHeight, 1);
        EXPECT_EQ(d.info.h.biPlanes, 1);
        if (c.localFlags & 0x80) {
            EXPECT_EQ(d.info.colors[1].rgbGreen, 1) << "row " << i;
            EXPECT_EQ(d.info.colors[1].rgbRed, 0) << "row " << i;
        } else if (c.screenFlags & 0x80) {
            EXPECT_EQ(d.info.colors[1].rgbRed, 1) << "row " << i;
        }
        EXPECT_EQ(d.pixels[0], 1);
        EXPECT_EQ(d.pixels[1], 0);
    }
}

// A full string table is kept until the encoder sends a clear code; codes
// meanwhile are 12 bits wide and may still name any entry.
TEST(GifRead, DeferredClear) {
    const int w = 100, h = 55;
    std::vector<uint8_t> literals;
    for (int i = 0; i < 4500; ++i)
        literals.push_back(uint8_t((i * 7 + i / 256) & 255));
    CodePacker p(8);
    p.put(p.clear);
    std::vector<uint8_t> expected;
    for (uint8_t v : literals) {
        p.put(v);
        expected.push_back(v);
    }
    ASSERT_EQ(p.avail, 4096);
    ASSERT_EQ(p.width, 12);
    // Entry 300 was made from literals 42 and 43, entry 4095 from 3878 and 3879.
    for (int code : {300, 4095, 300}) {
        p.put(code);
        int first = code - 258;
        expected.push_back(literals[size_t(first)]);
        expected.push_back(literals[size_t(first + 1)]);
    }
    p.put(p.clear);
    while (expected.size() < size_t(w * h)) {
        uint8_t v = uint8_t(expected.size() * 13);
        p.put(v);
        expected.push_back(v);
    }
    p.put(p.clear + 1);
    std::vector<uint8_t> file = GreyGif(w, h, 0, 0, w, h, 0, p.blocks());
    Decoded d = DecodeBytes(file);
    ASSERT_EQ(d.result, orvlib::kGifReadOk);
    EXPECT_EQ(Indices(d), expected);

    // The independent decoders agree that the stream is valid and mean the same.
    std::string path = orvtest::TempPath("deferred.gif");
    ASSERT_TRUE(orvtest::WriteFileBytes(path, file));
    RgbImage magick, netpbm;
    ASSERT_TRUE(MagickFirstFrame(path, d.gif, &magick));
    EXPECT_EQ(orvtest::FirstDifference(magick, d.picture), "");
    ASSERT_TRUE(orvtest::DecodeWith("giftopnm", path, &netpbm));
    EXPECT_EQ(orvtest::FirstDifference(netpbm, d.picture), "");
}

TEST(GifRead, CorruptCodeStreams) {
    struct Case {
        std::vector<int> codes; // after the first clear code, 3-bit codes of a 2x2 image
        bool complete;
        std::vector<uint8_t> pixels; // top row first
    } cases[] = {
        {{1, 2, 3, 0, 5}, true, {1, 2, 3, 0}},
        // the end code may stand for the last pixel only
        {{1, 2, 3, 5}, true, {1, 2, 3, 0}},
        {{1, 2, 5}, false, {1, 2, 0, 0}},
        // a code past the next free entry
        {{1, 7}, false, {1, 0, 0, 0}},
        // first code after a clear must be a pixel
        {{6}, false, {0, 0, 0, 0}},
        // code == next free entry: previous string plus its first pixel
        {{1, 6, 2}, true, {1, 1, 1, 2}},
        // more pixels than the image holds: the rest is dropped
        {{1, 2, 3, 3, 3, 3, 5}, true, {1, 2, 3, 3}},
        // stream ends without an end code after the last pixel
        {{1, 2, 3, 0}, true, {1, 2, 3, 0}},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        CodePacker p(2);
        p.put(p.clear);
        for (int code : c.codes)
            p.put(code);
        std::vector<uint8_t> file = GreyGif(2, 2, 0, 0, 2, 2, 0, p.blocks(), 2);
        Decoded d = DecodeBytes(file);
        ASSERT_NE(d.result, orvlib::kGifReadFailed) << "row " << i;
        EXPECT_EQ(d.result == orvlib::kGifReadOk, c.complete) << "row " << i;
        EXPECT_EQ(Indices(d), c.pixels) << "row " << i;
    }
}

// Frames larger than the screen or placed partly outside it are clipped to
// the screen, interlaced or not, and each frame row lands on screen row
// top + row.
TEST(GifRead, FramesClippedToTheScreen) {
    struct Case {
        int sw, sh, left, top, fw, fh;
        bool interlaced;
    } cases[] = {
        {6, 4, 0, 0, 6, 4, false}, {6, 4, 0, 0, 6, 4, true},          {5, 3, 0, 0, 9, 11, false},
        {5, 3, 0, 0, 9, 11, true}, {8, 9, 3, 2, 9, 11, false},        {8, 9, 3, 2, 9, 11, true},
        {8, 9, 7, 8, 3, 3, false}, {8, 9, 8, 9, 3, 3, true},          {8, 9, 2, 1, 3, 3, false},
        {8, 9, 2, 1, 3, 3, true},  {4, 4, 60000, 60000, 5, 5, false}, {3, 17, 0, 5, 3, 13, true},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        // Frame pixel (x, y) holds 1 + (x + 3y) % 250 in the order the frame
        // rows are sent.
        std::vector<int> order;
        if (c.interlaced) {
            const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass)
                for (int y = start[pass]; y < c.fh; y += step[pass])
                    order.push_back(y);
        } else {
            for (int y = 0; y < c.fh; ++y)
                order.push_back(y);
        }
        std::vector<uint8_t> sent;
        for (int y : order)
            for (int x = 0; x < c.fw; ++x)
                sent.push_back(uint8_t(1 + (x + 3 * y) % 250));
        std::vector<uint8_t> file = GreyGif(c.sw, c.sh, c.left, c.top, c.fw, c.fh,
                                            c.interlaced ? 0x40 : 0, LiteralStream(sent));
        Decoded d = DecodeBytes(file);
        ASSERT_EQ(d.result, orvlib::kGifReadOk) << "row " << i;
        std::vector<uint8_t> expected(size_t(c.sw) * c.sh, 0);
        for (int y = 0; y < c.fh; ++y)
            for (int x = 0; x < c.fw; ++x) {
                int sx = c.left + x, sy = c.top + y;
                if (sx < c.sw && sy < c.sh)
                    expected[size_t(sy) * c.sw + sx] = uint8_t(1 + (x + 3 * y) % 250);
            }
        EXPECT_EQ(Indices(d), expected) << "row " << i;

        if (c.left < 1000) {
            std::string path = orvtest::TempPath("clip.gif");
            ASSERT_TRUE(orvtest::WriteFileBytes(path, file));
            RgbImage magick;
            ASSERT_TRUE(MagickFirstFrame(path, d.gif, &magick)) << "row " << i;
            EXPECT_EQ(orvtest::FirstDifference(magick, d.picture), "") << "row " << i;
        }
    }
}

namespace {

// A real LZW encoder over the codes the packer writes: strings are taken
// from its own table, and a clear code is sent before the table outgrows
// 12-bit codes. withEnd false leaves the stream cut off after the last
// pixel's code, as a truncated file would.
std::vector<uint8_t> LzwStream(const std::vector<uint8_t>& pixels, int codeSize,
                               bool withEnd = true) {
    CodePacker p(codeSize);
    std::map<std::pair<int, uint8_t>, int> table;
    int next = p.clear + 2;
    p.put(p.clear);
    int cur = -1;
    for (uint8_t v : pixels) {
        if (cur < 0) {
            cur = v;
            continue;
        }
        auto found = table.find({cur, v});
        if (found != table.end()) {
            cur = found->second;
            continue;
        }
        p.put(cur);
        if (next < 4094) {
            table[{cur, v}] = next++;
        } else {
            p.put(p.clear);
            table.clear();
            next = p.clear + 2;
        }
        cur = v;
    }
    if (cur >= 0) p.put(cur);
    if (withEnd) p.put(p.clear + 1);
    return p.blocks();
}

// Index values of a picture with smooth runs and busy parts, below 256.
std::vector<uint8_t> IndexPicture(int w, int h) {
    std::vector<uint8_t> v;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            v.push_back(uint8_t(x < w / 3 ? y * 3 : ((x * 7 + y * 13) / 3 + (x * y) % 5) & 255));
    return v;
}

} // namespace

// Minimum code sizes above 8 make every code wider; the table still ends at
// 4096 entries. Up to 11 the picture decodes as ImageMagick decodes it (giflib
// refuses anything above 8); larger sizes cannot hold the clear code in 12
// bits and the file is refused.
TEST(GifRead, WideMinimumCodeSizes) {
    const int w = 90, h = 70;
    const std::vector<uint8_t> picture = IndexPicture(w, h);
    struct Case {
        int codeSize; // in the file
        bool readable;
    } cases[] = {{8, true},   {9, true},   {10, true},  {11, true},
                 {12, false}, {13, false}, {15, false}, {255, false}};
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        std::vector<uint8_t> stream = LzwStream(picture, c.codeSize < 12 ? c.codeSize : 11);
        std::vector<uint8_t> file = GreyGif(w, h, 0, 0, w, h, 0, stream, c.codeSize);
        Decoded d = DecodeBytes(file);
        if (!c.readable) {
            EXPECT_EQ(d.result, orvlib::kGifReadFailed) << "row " << i;
            orvlib::GifFile gif;
            EXPECT_FALSE(orvlib::GifParse(file.data(), file.size(), &gif)) << "row " << i;
            continue;
        }
        ASSERT_EQ(d.result, orvlib::kGifReadOk) << "row " << i;
        EXPECT_EQ(d.gif.codeSize, c.codeSize) << "row " << i;
        EXPECT_EQ(Indices(d), picture) << "row " << i;
        std::string path = orvtest::TempPath("wide_codes.gif");
        ASSERT_TRUE(orvtest::WriteFileBytes(path, file));
        RgbImage magick;
        ASSERT_TRUE(MagickFirstFrame(path, d.gif, &magick)) << "row " << i;
        EXPECT_EQ(orvtest::FirstDifference(magick, d.picture), "") << "row " << i;
    }
    // A literal code past the 256 indices of a pixel reads as index 0.
    CodePacker p(10);
    for (int code : {p.clear, 5, 300, 1000, 7, p.clear + 1})
        p.put(code);
    Decoded d = DecodeBytes(GreyGif(4, 1, 0, 0, 4, 1, 0, p.blocks(), 10));
    ASSERT_EQ(d.result, orvlib::kGifReadOk);
    EXPECT_EQ(Indices(d), Bytes({5, 0, 0, 7}));
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORV_ALLOCATION_HOOKS 1
#endif
#endif

namespace {

// The largest single heap allocation made while `watching`, seen through the
// sanitizer's allocation hook (installed once for the program).
std::atomic<bool> watching{false};
std::atomic<size_t> largestAllocation{0};

#ifdef ORV_ALLOCATION_HOOKS
void NoteAllocation(const volatile void*, size_t size) {
    if (!watching) return;
    size_t seen = largestAllocation;
    while (size > seen && !largestAllocation.compare_exchange_weak(seen, size)) {
    }
}
void NoteFree(const volatile void*) {}
#endif

bool WatchAllocations() {
#ifdef ORV_ALLOCATION_HOOKS
    static const bool installed =
        __sanitizer_install_malloc_and_free_hooks(NoteAllocation, NoteFree) != 0;
    largestAllocation = 0;
    watching = installed;
    return installed;
#else
    return false;
#endif
}

} // namespace

// A frame of 65535 x 65535 pixels declared over a small screen: only its
// visible corner is stored, nothing is allocated for the rest, and the code
// stream is followed to where it is cut off.
TEST(GifRead, HugeFrameOverASmallScreenCostsOnlyItsVisiblePart) {
    const int fw = 65535, fh = 65535, sw = 5, sh = 4;
    // Distinct pixels in the first columns of each row, long runs elsewhere;
    // the data stops three pixels into frame row 2.
    auto frame = [](int x, int y) { return uint8_t(x < 8 ? 1 + (x + 3 * y) % 250 : 7); };
    std::vector<uint8_t> sent;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < (y < 2 ? fw : 3); ++x)
            sent.push_back(frame(x, y));
    const std::vector<uint8_t> stream = LzwStream(sent, 8, false);
    ASSERT_LT(stream.size(), 20000u);
    struct Case {
        int left, top;
    } cases[] = {{0, 0}, {2, 1}, {4, 3}};
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        std::vector<uint8_t> file = GreyGif(sw, sh, c.left, c.top, fw, fh, 0, stream);
        const bool watched = WatchAllocations();
        Decoded d = DecodeBytes(file);
        watching = false;
        ASSERT_EQ(d.result, orvlib::kGifReadCorrupt) << "row " << i;
        std::vector<uint8_t> expected(size_t(sw) * sh, 0);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < (y < 2 ? fw : 3); ++x) {
                int sx = c.left + x, sy = c.top + y;
                if (sx < sw && sy < sh) expected[size_t(sy) * sw + sx] = frame(x, y);
            }
        EXPECT_EQ(Indices(d), expected) << "row " << i;
        // The decoder's tables are a few tens of kilobytes; a row of the
        // frame would be as wide as the frame.
        if (watched) EXPECT_LT(largestAllocation.load(), size_t(fw)) << "row " << i;
    }
}

// The whole of a 60000 x 60000 frame sent as the longest strings the table
// can hold (a megabyte and a half of codes for 3.6 billion pixels): the
// off-screen strings are counted, not spelled out, and the visible corner
// comes out right.
TEST(GifRead, HugeFrameOfLongStringsOverASmallScreen) {
    const int fw = 60000, fh = 60000, sw = 5, sh = 4;
    CodePacker p(8);
    p.put(p.clear);
    uint64_t pixels = 0;
    for (int v : {1, 2, 3, 4, 5, 9}) {
        p.put(v);
        ++pixels;
    }
    // Each code the one being defined: the previous string of 9s plus one.
    uint64_t len = 1;
    while (p.avail < 4096) {
        p.put(p.avail);
        pixels += ++len;
    }
    while (pixels < uint64_t(fw) * fh) {
        p.put(4095);
        pixels += len;
    }
    p.put(p.clear + 1);
    std::vector<uint8_t> file = GreyGif(sw, sh, 0, 0, fw, fh, 0, p.blocks());
    Decoded d = DecodeBytes(file);
    ASSERT_EQ(d.result, orvlib::kGifReadOk);
    std::vector<uint8_t> expected(size_t(sw) * sh, 9);
    for (int x = 0; x < 5; ++x)
        expected[size_t(x)] = uint8_t(x + 1);
    EXPECT_EQ(Indices(d), expected);
}

// Files written by the independent encoders give ImageMagick's first frame.
TEST(GifRead, MatchesImageMagickOnForeignFiles) {
    std::string ppm = orvtest::TempPath("photo.ppm");
    ASSERT_TRUE(orvtest::WritePpm(ppm, PhotoLike(173, 91, 7)));
    std::string small = orvtest::TempPath("small.ppm");
    ASSERT_TRUE(orvtest::WritePpm(small, PhotoLike(37, 23, 9)));
    const std::string m = orvtest::Magick();
    struct Case {
        const char* name;
        std::string command; // writes $OUT from the picture files
        int bitCount;
        bool transparent;
    } cases[] = {
        {"magick 256", m + " " + Shell(ppm) + " -colors 256 +dither $OUT", 8, false},
        {"magick interlaced", m + " " + Shell(ppm) + " -colors 200 -interlace GIF $OUT", 8, false},
        {"magick 87a", m + " " + Shell(ppm) + " -colors 100 GIF87:$OUT", 8, false},
        {"magick 16", m + " " + Shell(ppm) + " -colors 16 $OUT", 4, false},
        {"magick 2", m + " " + Shell(ppm) + " -colors 2 $OUT", 1, false},
        {"magick transparent",
         m + " " + Shell(ppm) + " -colors 60 -fuzz 20% -transparent 'rgb(255,0,0)' $OUT", 8, true},
        {"magick animated",
         m + " -delay 10 " + Shell(small) + " -colors 50 \\( " + Shell(small) +
             " -negate -colors 30 \\) -loop 0 $OUT",
         8, false},
        {"giflib",
         m + " " + Shell(small) + " -depth 8 rgb:- > $OUT.rgb && gif2rgb -1 -c 8 -s 37 23 " +
             "$OUT.rgb > $OUT",
         8, false},
        {"netpbm", "pnmquant 256 " + Shell(ppm) + " 2>/dev/null | ppmtogif > $OUT 2>/dev/null", 8,
         false},
        {"netpbm interlaced",
         "pnmquant 64 " + Shell(ppm) + " 2>/dev/null | ppmtogif -interlace > $OUT 2>/dev/null", 8,
         false},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        std::string out = orvtest::TempPath("foreign.gif");
        std::string cmd = c.command;
        for (size_t at; (at = cmd.find("$OUT")) != std::string::npos;)
            cmd.replace(at, 4, Shell(out));
        ASSERT_EQ(orvtest::RunTool(cmd), 0) << c.name;
        Decoded d = DecodeFile(out);
        ASSERT_EQ(d.result, orvlib::kGifReadOk) << c.name;
        EXPECT_EQ(d.info.h.biBitCount, c.bitCount) << c.name;
        EXPECT_EQ(d.info.h.biXPelsPerMeter != 0, c.transparent) << c.name;
        RgbImage magick;
        ASSERT_TRUE(MagickFirstFrame(out, d.gif, &magick)) << c.name;
        EXPECT_EQ(orvtest::FirstDifference(magick, d.picture), "") << c.name;
    }
}

// gifbuild writes exactly the structure asked for: local tables, offsets,
// several images, interlacing.
TEST(GifRead, MatchesImageMagickOnGiflibStructures) {
    const char* kHead = "screen width 7\nscreen height 5\nscreen colors 4\nscreen background 0\n"
                        "screen map\n\trgb 010 020 030 is 0\n\trgb 255 000 000 is 1\n"
                        "\trgb 000 255 000 is 2\n\trgb 000 000 255 is 3\nend\n";
    const char* kLocal = "image map\n\trgb 200 200 200 is 0\n\trgb 001 002 003 is 1\n"
                         "\trgb 100 000 100 is 2\n\trgb 050 150 250 is 3\nend\n";
    struct Case {
        const char* name;
        std::string body;
        bool transparent;
    } cases[] = {
        {"local table",
         std::string("image # 1\nimage left 0\nimage top 0\n") + kLocal +
             "image bits 7 by 5\n0123012\n1230123\n2301230\n3012301\n0000111\n",
         false},
        {"interlaced local",
         std::string("image # 1\nimage left 0\nimage top 0\nimage interlaced\n") + kLocal +
             "image bits 7 by 5\n0123012\n1230123\n2301230\n3012301\n0000111\n",
         false},
        {"offset frame", "image # 1\nimage left 2\nimage top 1\nimage bits 3 by 2\n123\n321\n",
         false},
        {"animated",
         "image # 1\nimage left 0\nimage top 0\nimage bits 7 by 5\n0123012\n1230123\n"
         "2301230\n3012301\n0000111\n\nimage # 2\nimage left 0\nimage top 0\n"
         "image bits 2 by 2\n33\n33\n",
         false},
        {"larger than the screen",
         "image # 1\nimage left 1\nimage top 1\nimage bits 9 by 6\n012301230\n123012301\n"
         "230123012\n301230123\n012301230\n123012301\n",
         false},
        {"transparent",
         "graphics control\n\tdisposal mode 0\n\tuser input flag off\n\tdelay 0\n"
         "\ttransparent index 2\nend\n\nimage # 1\nimage left 0\nimage top 0\n"
         "image bits 7 by 5\n0123012\n1230123\n2301230\n3012301\n0000111\n",
         true},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        std::string text = orvtest::TempPath("build.txt");
        std::string body = std::string(kHead) + "\n" + c.body;
        ASSERT_TRUE(orvtest::WriteFileBytes(text, std::vector<uint8_t>(body.begin(), body.end())));
        std::string out = orvtest::TempPath("built.gif");
        ASSERT_EQ(orvtest::RunTool("gifbuild " + Shell(text) + " > " + Shell(out)), 0) << c.name;
        Decoded d = DecodeFile(out);
        ASSERT_EQ(d.result, orvlib::kGifReadOk) << c.name;
        EXPECT_EQ(d.info.h.biXPelsPerMeter, c.transparent ? 1 : 0) << c.name;
        EXPECT_EQ(d.info.h.biYPelsPerMeter, c.transparent ? 2 : 0) << c.name;
        EXPECT_EQ(d.info.h.biBitCount, 4) << c.name;
        RgbImage magick;
        ASSERT_TRUE(MagickFirstFrame(out, d.gif, &magick)) << c.name;
        EXPECT_EQ(orvtest::FirstDifference(magick, d.picture), "") << c.name;
    }
}

// A file cut inside the pixel data keeps every pixel decoded before the cut.
TEST(GifRead, TruncatedKeepsTheDecodedPart) {
    std::string ppm = orvtest::TempPath("trunc.ppm");
    ASSERT_TRUE(orvtest::WritePpm(ppm, PhotoLike(120, 80, 3)));
    for (const char* interlace : {"", "-interlace GIF"}) {
        std::string out = orvtest::TempPath("whole.gif");
        ASSERT_EQ(orvtest::RunTool(orvtest::Magick() + " " + Shell(ppm) + " -colors 256 " +
                                   interlace + " " + Shell(out)),
                  0);
        std::vector<uint8_t> whole = orvtest::ReadFileBytes(out);
        Decoded full = DecodeBytes(whole);
        ASSERT_EQ(full.result, orvlib::kGifReadOk);
        std::vector<uint8_t> fullIdx = Indices(full);
        for (size_t keep : {whole.size() - 1, whole.size() - 40, whole.size() / 2,
                            full.gif.dataOffset + 2, full.gif.dataOffset}) {
            std::vector<uint8_t> cut(whole.begin(), whole.begin() + long(keep));
            Decoded d = DecodeBytes(cut);
            ASSERT_NE(d.result, orvlib::kGifReadFailed) << keep;
            std::vector<uint8_t> idx = Indices(d);
            // Every pixel is either the full decode's or still zero, and the
            // decoded ones come first in stream order.
            size_t same = 0, zero = 0;
            for (size_t k = 0; k < idx.size(); ++k) {
                if (idx[k] == fullIdx[k])
                    ++same;
                else if (idx[k] == 0)
                    ++zero;
                else
                    ADD_FAILURE() << interlace << " cut at " << keep << ": pixel " << k;
            }
            EXPECT_EQ(same + zero, idx.size());
            if (keep == whole.size() - 1) {
                EXPECT_EQ(d.result, orvlib::kGifReadOk); // only the trailer is missing
            } else {
                EXPECT_EQ(d.result, orvlib::kGifReadCorrupt) << keep;
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Writer

namespace {

struct Written {
    std::vector<uint8_t> file;
    RgbImage picture; // what the pixels and table should show
};

// An 8-bit picture with `colors` table entries; the index pattern is varied
// enough to fill the string table on large sizes.
Written WriteIndexed(int w, int h, int bits, unsigned seed, bool transparent = false, int index = 0,
                     std::vector<uint8_t>* pixelsOut = nullptr) {
    orv::RgbQuad table[256] = {};
    unsigned s = seed;
    for (int i = 0; i < 256; ++i) {
        s = s * 1664525u + 1013904223u;
        table[i] = {uint8_t(s >> 8), uint8_t(s >> 16), uint8_t(s >> 24), 0};
    }
    uint64_t stride = orv::RowBytes64(w, 8);
    std::vector<uint8_t> pixels(stride * uint64_t(h));
    int levels = 1 << bits;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            s = s * 1664525u + 1013904223u;
            int v = ((x / 3) + (y / 2) * 5 + int((s >> 20) % 3)) % levels;
            pixels[uint64_t(y) * stride + x] = uint8_t(v);
        }
    Written out;
    out.picture = RgbImage(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const orv::RgbQuad& q = table[pixels[uint64_t(h - 1 - y) * stride + x]];
            uint8_t* p = out.picture.at(x, y);
            p[0] = q.rgbRed;
            p[1] = q.rgbGreen;
            p[2] = q.rgbBlue;
        }
    orvlib::GifWriteParams prm;
    prm.width = w;
    prm.height = h;
    prm.bits = bits;
    prm.colors = table;
    prm.pixels = pixels.data();
    prm.transparent = transparent;
    prm.transparentIndex = uint8_t(index);
    EXPECT_EQ(orvlib::GifWriteMemory(prm, &out.file, orvlib::Progress()), orvlib::kGifWritten);
    if (pixelsOut) *pixelsOut = pixels;
    return out;
}

// gif2rgb writes the raw RGB of the first image.
bool DecodeWithGif2rgb(const std::string& path, int w, int h, RgbImage* out) {
    std::string raw = orvtest::TempPath("gif2rgb.rgb");
    if (orvtest::RunTool("gif2rgb -1 -o " + Shell(raw) + " " + Shell(path) + " 2>/dev/null") != 0)
        return false;
    std::vector<uint8_t> bytes = orvtest::ReadFileBytes(raw);
    if (bytes.size() != size_t(w) * h * 3) return false;
    *out = RgbImage(w, h);
    out->rgb = bytes;
    return true;
}

} // namespace

TEST(GifWrite, DecodesAlikeEverywhere) {
    struct Case {
        int w, h, bits;
    } cases[] = {
        {1, 1, 8},     {3, 2, 1},     {5, 7, 4},     {64, 48, 8},
        {301, 257, 8}, {513, 300, 4}, {257, 129, 1}, {2000, 40, 8},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        Written wr = WriteIndexed(c.w, c.h, c.bits, unsigned(i) + 1);
        std::string path = orvtest::TempPath("written.gif");
        ASSERT_TRUE(orvtest::WriteFileBytes(path, wr.file));

        Decoded own = DecodeBytes(wr.file);
        ASSERT_EQ(own.result, orvlib::kGifReadOk) << "row " << i;
        EXPECT_EQ(own.info.h.biBitCount, c.bits) << "row " << i;
        EXPECT_EQ(orvtest::FirstDifference(own.picture, wr.picture), "") << "row " << i;

        RgbImage magick, netpbm, giflib;
        ASSERT_TRUE(orvtest::DecodeWith(orvtest::Magick(), path, &magick, "-depth 8 ppm:-"));
        EXPECT_EQ(orvtest::FirstDifference(magick, wr.picture), "") << "row " << i;
        ASSERT_TRUE(orvtest::DecodeWith("giftopnm", path, &netpbm)) << "row " << i;
        EXPECT_EQ(orvtest::FirstDifference(netpbm, wr.picture), "") << "row " << i;
        ASSERT_TRUE(DecodeWithGif2rgb(path, c.w, c.h, &giflib)) << "row " << i;
        EXPECT_EQ(orvtest::FirstDifference(giflib, wr.picture), "") << "row " << i;
    }
}

TEST(GifWrite, HeaderBytes) {
    struct Case {
        int bits;
        int flags;
        int codeSize;
        size_t table;
    } cases[] = {{1, 0x80, 2, 6}, {4, 0xB3, 4, 48}, {8, 0xF7, 8, 768}};
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        for (bool transparent : {false, true}) {
            Written wr = WriteIndexed(9, 4, c.bits, 5, transparent, 5);
            const std::vector<uint8_t>& f = wr.file;
            ASSERT_GT(f.size(), 13 + c.table + 20);
            EXPECT_EQ(std::string(f.begin(), f.begin() + 6), "GIF89a");
            EXPECT_EQ(f[6], 9);
            EXPECT_EQ(f[8], 4);
            EXPECT_EQ(f[10], c.flags) << "row " << i;
            EXPECT_EQ(f[11], 0);
            EXPECT_EQ(f[12], 0);
            size_t at = 13 + c.table;
            if (transparent) {
                EXPECT_EQ(std::vector<uint8_t>(f.begin() + long(at), f.begin() + long(at) + 8),
                          Bytes({0x21, 0xF9, 0x04, 0x01, 0x00, 0x00, 0x05, 0x00}))
                    << "row " << i;
                at += 8;
            }
            EXPECT_EQ(std::vector<uint8_t>(f.begin() + long(at), f.begin() + long(at) + 11),
                      Bytes({0x2C, 0, 0, 0, 0, 9, 0, 4, 0, 0, c.codeSize}))
                << "row " << i;
            EXPECT_EQ(f.back(), 0x3B);
            EXPECT_EQ(f[f.size() - 2], 0x00); // data terminator
            Decoded d = DecodeBytes(f);
            EXPECT_EQ(d.info.h.biXPelsPerMeter, transparent ? 1 : 0);
            EXPECT_EQ(d.info.h.biYPelsPerMeter, transparent ? 5 : 0);
        }
    }
}

// Pixels are masked to the depth's code size in the caller's buffer.
TEST(GifWrite, MasksPixelsToTheDepth) {
    struct Case {
        int bits;
        uint8_t in, out;
    } cases[] = {{1, 0xFF, 3}, {1, 6, 2}, {4, 0x3C, 0x0C}, {8, 0xA5, 0xA5}};
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        orv::RgbQuad table[256] = {};
        std::vector<uint8_t> pixels(8, c.in);
        orvlib::GifWriteParams prm;
        prm.width = 3;
        prm.height = 2;
        prm.bits = c.bits;
        prm.colors = table;
        prm.pixels = pixels.data();
        std::vector<uint8_t> file;
        ASSERT_EQ(orvlib::GifWriteMemory(prm, &file, orvlib::Progress()), orvlib::kGifWritten);
        EXPECT_EQ(pixels[0], c.out) << "row " << i;
        EXPECT_EQ(pixels[6], c.out) << "row " << i;
        EXPECT_EQ(pixels[3], c.in) << "row " << i; // row padding untouched
        Decoded d = DecodeBytes(file);
        ASSERT_EQ(d.result, orvlib::kGifReadOk);
        EXPECT_EQ(d.pixels[0], c.out) << "row " << i;
    }
}

// Long varied images fill the string table: the writer sends a clear code
// when the next code would be 4095, and readers follow.
TEST(GifWrite, ClearCodesWhenTheTableIsFull) {
    Written wr = WriteIndexed(700, 600, 8, 99);
    // The decoder's own count of clear codes, by walking the stream.
    Decoded d = DecodeBytes(wr.file);
    ASSERT_EQ(d.result, orvlib::kGifReadOk);
    EXPECT_EQ(orvtest::FirstDifference(d.picture, wr.picture), "");
    size_t clears = 0;
    {
        // Reread the codes with the same width rule as the reader.
        std::vector<uint8_t> data;
        size_t pos = d.gif.dataOffset;
        while (pos < wr.file.size() && wr.file[pos]) {
            data.insert(data.end(), wr.file.begin() + long(pos) + 1,
                        wr.file.begin() + long(pos) + 1 + wr.file[pos]);
            pos += 1 + wr.file[pos];
        }
        int width = 9, avail = 258, limit = 512;
        bool afterClear = true;
        uint64_t acc = 0;
        int bits = 0;
        size_t at = 0;
        for (;;) {
            while (bits < width && at < data.size()) {
                acc |= uint64_t(data[at++]) << bits;
                bits += 8;
            }
            if (bits < width) break;
            int code = int(acc & ((1u << width) - 1));
            acc >>= width;
            bits -= width;
            if (code == 257) break;
            if (code == 256) {
                if (avail > 258) {
                    EXPECT_EQ(avail, 4095);
                    ++clears;
                }
                width = 9, avail = 258, limit = 512, afterClear = true;
                continue;
            }
            if (!afterClear && avail < 4096) ++avail;
            afterClear = false;
            if (avail >= limit && width < 12) ++width, limit <<= 1;
        }
    }
    EXPECT_GT(clears, 2u);
    std::string path = orvtest::TempPath("full.gif");
    ASSERT_TRUE(orvtest::WriteFileBytes(path, wr.file));
    RgbImage netpbm, giflib;
    ASSERT_TRUE(orvtest::DecodeWith("giftopnm", path, &netpbm));
    EXPECT_EQ(orvtest::FirstDifference(netpbm, wr.picture), "");
    ASSERT_TRUE(DecodeWithGif2rgb(path, 700, 600, &giflib));
    EXPECT_EQ(orvtest::FirstDifference(giflib, wr.picture), "");
}

TEST(GifWrite, RefusesWhatAGifCannotHold) {
    struct Case {
        int w, h, bits;
        bool pixels;
        orvlib::GifWriteResult result;
    } cases[] = {
        {65536, 1, 8, true, orvlib::kGifBadSize},   {1, 65536, 8, true, orvlib::kGifBadSize},
        {0, 5, 8, true, orvlib::kGifBadSize},       {5, -1, 8, true, orvlib::kGifBadSize},
        {5, 5, 24, true, orvlib::kGifBadDepth},     {5, 5, 2, true, orvlib::kGifBadDepth},
        {65536, 1, 24, true, orvlib::kGifBadDepth}, {5, 5, 8, false, orvlib::kGifRowFailed},
    };
    std::string path = orvtest::TempPath("keep.gif");
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        ASSERT_TRUE(orvtest::WriteFileBytes(path, Bytes({1, 2, 3})));
        orv::RgbQuad table[256] = {};
        uint8_t pixel[8] = {};
        orvlib::GifWriteParams prm;
        prm.width = c.w;
        prm.height = c.h;
        prm.bits = c.bits;
        prm.colors = table;
        prm.pixels = c.pixels ? pixel : nullptr;
        static int calls;
        calls = 0;
        orvlib::Progress progress;
        progress.begin = [](int) { ++calls; };
        progress.step = [] { ++calls; };
        progress.end = [] { ++calls; };
        EXPECT_EQ(orvlib::GifWriteFile(path.c_str(), prm, progress), c.result) << "row " << i;
        EXPECT_EQ(calls, 0) << "row " << i;
        EXPECT_EQ(orvtest::ReadFileBytes(path), Bytes({1, 2, 3})) << "row " << i;
    }
}

TEST(GifWrite, ReplacesTheFileOnlyWhenComplete) {
    std::string path = orvtest::TempPath("replace.gif");
    ASSERT_TRUE(orvtest::WriteFileBytes(path, Bytes({1, 2, 3})));
    std::vector<uint8_t> pixels(16 * 3, 7);
    orv::RgbQuad table[256] = {};
    orvlib::GifWriteParams prm;
    prm.width = 13;
    prm.height = 3;
    prm.bits = 8;
    prm.colors = table;
    prm.pixels = pixels.data();
    static int begun, steps, ended;
    begun = steps = ended = 0;
    orvlib::Progress progress;
    progress.begin = [](int n) { begun = n; };
    progress.step = [] { ++steps; };
    progress.end = [] { ++ended; };
    ASSERT_EQ(orvlib::GifWriteFile(path.c_str(), prm, progress), orvlib::kGifWritten);
    EXPECT_EQ(begun, 3);
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(ended, 1);
    std::vector<uint8_t> expected;
    ASSERT_EQ(orvlib::GifWriteMemory(prm, &expected, orvlib::Progress()), orvlib::kGifWritten);
    EXPECT_EQ(orvtest::ReadFileBytes(path), expected);
    // A folder that does not exist: nothing created.
    std::string missing = orvtest::TempPath("nofolder") + "/x.gif";
    EXPECT_EQ(orvlib::GifWriteFile(missing.c_str(), prm, progress), orvlib::kGifCreateFailed);
}
