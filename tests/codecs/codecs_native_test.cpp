// The codec cores under the sanitizers: round trips through each writer and
// reader, and damaged and cut-short files, which must fail cleanly.
#include <gtest/gtest.h>

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "codec_common.h"
#include "image_util.h"
#include "orv/imagesize.h"
#include "orv/pixbuf.h"
#include "png_codec.h"
#include "jpeg_codec.h"
#include "tiff_codec.h"

namespace {

using orvcodec::CodecError;

struct Image {
    orv::InfoBlock info{};
    std::vector<uint8_t> pixels; // bottom-up
};

// A 24-bit picture of gradients, edges and noise, or an 8-bit one indexing a
// table of the given size.
Image MakeImage(int w, int h, int bits, int entries) {
    Image im;
    orv::DibHeader& hd = im.info.h;
    hd.biSize = 40;
    hd.biWidth = w;
    hd.biHeight = h;
    hd.biPlanes = 1;
    hd.biBitCount = uint16_t(bits);
    hd.biSizeImage = uint32_t(orv::RowBytes64(w, bits) * uint64_t(h));
    hd.biClrUsed = uint32_t(entries);
    for (int i = 0; i < entries; ++i)
        im.info.colors[i] = orv::RgbQuad{uint8_t(i * 37), uint8_t(255 - i * 11), uint8_t(i * 5), 0};
    im.pixels.assign(hd.biSizeImage, 0);
    uint64_t stride = orv::RowBytes64(w, bits);
    uint32_t s = 99;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            s ^= s << 13;
            s ^= s >> 17;
            s ^= s << 5;
            uint8_t* row = &im.pixels[stride * uint64_t(y)];
            if (bits == 8) {
                row[x] = uint8_t((x / 3 + y) % entries);
            } else {
                row[x * 3] = uint8_t(x * 4);
                row[x * 3 + 1] = uint8_t(x < w / 2 ? y * 5 : s);
                row[x * 3 + 2] = uint8_t((x + y) * 2);
            }
        }
    return im;
}

// The loaded picture (rows top first, at rowBits) as RGB, next to the
// written image (bottom-up).
orvtest::RgbImage Picture(const orv::InfoBlock& info, const uint8_t* px, int rowBits,
                          bool topDown) {
    const orv::DibHeader& h = info.h;
    orvtest::RgbImage img(h.biWidth, h.biHeight);
    uint64_t stride = orv::RowBytes64(h.biWidth, rowBits);
    for (int y = 0; y < h.biHeight; ++y) {
        const uint8_t* row = px + stride * uint64_t(topDown ? y : h.biHeight - 1 - y);
        for (int x = 0; x < h.biWidth; ++x) {
            uint8_t* p = img.at(x, y);
            if (rowBits == 24) {
                p[0] = row[x * 3 + 2], p[1] = row[x * 3 + 1], p[2] = row[x * 3];
            } else {
                const orv::RgbQuad& q = info.colors[row[x]];
                p[0] = q.rgbRed, p[1] = q.rgbGreen, p[2] = q.rgbBlue;
            }
        }
    }
    return img;
}

int MaxDiff(const orvtest::RgbImage& a, const orvtest::RgbImage& b) {
    if (a.width != b.width || a.height != b.height) return 9999;
    int m = 0;
    for (size_t i = 0; i < a.rgb.size(); ++i)
        m = std::max(m, std::abs(a.rgb[i] - b.rgb[i]));
    return m;
}

using ReadFn = uint8_t* (*)(const char*, orv::InfoBlock*, CodecError*);

// Loads every damaged and cut-short version of a valid file; whatever loads
// must be a whole buffer of the size the header gives.
void Batter(ReadFn read, const std::vector<uint8_t>& good, const char* name) {
    std::string file = orvtest::TempPath(std::string("bad.") + name);
    uint32_t s = 777;
    for (int round = 0; round < 400; ++round) {
        std::vector<uint8_t> bad = good;
        if (round < 40) {
            bad.resize(good.size() * size_t(round) / 40);
        } else {
            for (int k = 0; k < 1 + round % 5; ++k) {
                s ^= s << 13;
                s ^= s >> 17;
                s ^= s << 5;
                size_t at = round % 2 ? s % std::min<size_t>(bad.size(), 300) : s % bad.size();
                bad[at] = uint8_t(s >> 24);
            }
        }
        ASSERT_TRUE(orvtest::WriteFileBytes(file, bad));
        orv::InfoBlock info{};
        CodecError err;
        uint8_t* px = read(file.c_str(), &info, &err);
        if (px) {
            // Touch the last byte the header promises: ASan catches a short buffer.
            volatile uint8_t last = px[info.h.biSizeImage - 1];
            (void)last;
            orv::PixFree(px, info.h.biSizeImage);
        } else {
            EXPECT_TRUE(err.set) << name << " round " << round << ": a failure gives its reason";
        }
    }
}

// What the populate routine was asked for, in order.
struct Populated {
    std::vector<std::pair<uint8_t*, size_t>> ranges;
    uint64_t total() const {
        uint64_t n = 0;
        for (const auto& r : ranges)
            n += r.second;
        return n;
    }
};
Populated* gPopulated = nullptr;

void RecordPopulate(void* start, size_t bytes) {
    // Reading both ends lets the sanitizer check the range lies in the buffer.
    volatile uint8_t first = static_cast<uint8_t*>(start)[0];
    volatile uint8_t last = static_cast<uint8_t*>(start)[bytes - 1];
    (void)first;
    (void)last;
    gPopulated->ranges.push_back({static_cast<uint8_t*>(start), bytes});
}

// Installs the recording routine for one scope.
struct RecordingPopulate {
    Populated seen;
    RecordingPopulate() {
        gPopulated = &seen;
        orvcodec::SetPopulate(RecordPopulate);
    }
    ~RecordingPopulate() {
        orvcodec::SetPopulate(nullptr);
        gPopulated = nullptr;
    }
};

// The ranges follow each other from the start of the buffer.
std::string Contiguous(const Populated& p, const uint8_t* base) {
    const uint8_t* at = base;
    for (size_t i = 0; i < p.ranges.size(); ++i) {
        if (p.ranges[i].first != at) return "range " + std::to_string(i) + " is not next";
        at += p.ranges[i].second;
    }
    return "";
}

} // namespace

TEST(CodecCommon, SwapRedBlueInPlaceAndCopying) {
    for (size_t pixels = 0; pixels < 12; ++pixels) {
        std::vector<uint8_t> in(pixels * 3 + 1, 0xEE), expected = in;
        for (size_t i = 0; i < pixels * 3; ++i)
            in[i] = uint8_t(i * 29 + 7);
        for (size_t x = 0; x < pixels; ++x) {
            expected[x * 3] = in[x * 3 + 2];
            expected[x * 3 + 1] = in[x * 3 + 1];
            expected[x * 3 + 2] = in[x * 3];
        }
        std::vector<uint8_t> out(in.size(), 0xEE);
        orvcodec::SwapRedBlue(in.data(), out.data(), pixels);
        EXPECT_EQ(out, expected) << pixels << " pixels, copying";
        orvcodec::SwapRedBlue(in.data(), in.data(), pixels);
        EXPECT_EQ(in, expected) << pixels << " pixels, in place";
    }
}

TEST(CodecCommon, PageWarmerCoversBandsAheadWithinTheBuffer) {
    const uint64_t band = uint64_t(4) << 20;
    std::vector<uint8_t> buffer(size_t(band * 2 + 1000));
    RecordingPopulate rec;
    orvcodec::PageWarmer warm{buffer.data(), buffer.size()};
    struct Step {
        uint64_t upTo;
        uint64_t doneAfter;
    } steps[] = {
        {0, 0},
        {1, band},
        {band, band},
        {band + 1, 2 * band},
        {10, 2 * band},
        {2 * band + 1, buffer.size()},
        {buffer.size() * 2, buffer.size()},
    };
    for (size_t i = 0; i < sizeof steps / sizeof steps[0]; ++i) {
        warm.ahead(steps[i].upTo);
        EXPECT_EQ(warm.done, steps[i].doneAfter) << "step " << i;
        EXPECT_EQ(rec.seen.total(), steps[i].doneAfter) << "step " << i;
    }
    EXPECT_EQ(Contiguous(rec.seen, buffer.data()), "");
    EXPECT_EQ(rec.seen.ranges.size(), 3u);
}

TEST(PngCore, RoundTripAndDamagedFiles) {
    struct Case {
        int bits, entries;
    } cases[] = {{24, 0}, {8, 2}, {8, 4}, {8, 16}, {8, 256}};
    for (const Case& c : cases) {
        Image im = MakeImage(53, 31, c.bits, c.entries);
        std::string file = orvtest::TempPath("rt.png");
        CodecError err;
        ASSERT_TRUE(orvcodec::PngWrite(file.c_str(), im.info, im.pixels.data(), 9, &err))
            << err.text;
        orv::InfoBlock info{};
        uint8_t* px = orvcodec::PngRead(file.c_str(), &info, &err);
        ASSERT_NE(px, nullptr) << err.text;
        EXPECT_EQ(
            MaxDiff(Picture(info, px, 24, true), Picture(im.info, im.pixels.data(), c.bits, false)),
            0)
            << c.bits << "/" << c.entries;
        orv::PixFree(px, info.h.biSizeImage);
        if (c.entries == 16) Batter(orvcodec::PngRead, orvtest::ReadFileBytes(file), "png");
    }
    Image im = MakeImage(40, 30, 24, 0);
    std::string file = orvtest::TempPath("b.png");
    CodecError err;
    ASSERT_TRUE(orvcodec::PngWrite(file.c_str(), im.info, im.pixels.data(), 6, &err));
    Batter(orvcodec::PngRead, orvtest::ReadFileBytes(file), "png");
}

// A buffer offered to the reader is used when the picture fits, and holds
// exactly the bytes a new buffer would (row padding cleared), whatever it
// held before; one too small is left alone.
TEST(PngCore, DecodesIntoAnOfferedBuffer) {
    for (int w : {1, 5, 6, 7, 40})
        for (int bits : {24, 8}) {
            Image im = MakeImage(w, 23, bits, bits == 8 ? 256 : 0);
            if (bits == 8) orvcodec::GreyTable(&im.info, 256, false);
            std::string file = orvtest::TempPath("offered.png");
            CodecError err;
            ASSERT_TRUE(orvcodec::PngWrite(file.c_str(), im.info, im.pixels.data(), 6, &err));
            orv::InfoBlock fresh{};
            uint8_t* expected = orvcodec::PngRead(file.c_str(), &fresh, &err);
            ASSERT_NE(expected, nullptr) << err.text;
            for (uint64_t extra : {uint64_t(0), uint64_t(4096)}) {
                orv::PixReuse offer;
                offer.bytes = fresh.h.biSizeImage + 23 + extra;
                offer.buffer = orv::PixAlloc(offer.bytes);
                std::memset(offer.buffer, 0xCD, size_t(offer.bytes));
                orv::InfoBlock info{};
                uint8_t* px = orvcodec::PngReadInto(file.c_str(), &info, &err, &offer);
                ASSERT_EQ(px, offer.buffer) << w << " " << bits;
                EXPECT_EQ(std::memcmp(px, expected, fresh.h.biSizeImage), 0) << w << " " << bits;
                EXPECT_EQ(std::memcmp(&info, &fresh, sizeof info), 0);
                orv::PixFree(px, offer.bytes);
            }
            orv::PixReuse small;
            small.bytes = fresh.h.biSizeImage / 2;
            small.buffer = orv::PixAlloc(small.bytes);
            orv::InfoBlock info{};
            uint8_t* px = orvcodec::PngReadInto(file.c_str(), &info, &err, &small);
            EXPECT_NE(px, small.buffer);
            EXPECT_EQ(std::memcmp(px, expected, fresh.h.biSizeImage), 0);
            orv::PixFree(px, info.h.biSizeImage);
            orv::PixFree(small.buffer, small.bytes);
            orv::PixFree(expected, fresh.h.biSizeImage);
        }
}

TEST(JpegCore, DecodesIntoAnOfferedBuffer) {
    for (int w : {5, 8, 33})
        for (int bits : {24, 8}) {
            Image im = MakeImage(w, 17, bits, bits == 8 ? 256 : 0);
            if (bits == 8) orvcodec::GreyTable(&im.info, 256, false);
            std::string file = orvtest::TempPath("offered.jpg");
            CodecError err;
            ASSERT_TRUE(orvcodec::JpegWrite(file.c_str(), im.info, im.pixels.data(), 90, 0, &err));
            orv::InfoBlock fresh{};
            uint8_t* expected = orvcodec::JpegRead(file.c_str(), &fresh, &err);
            ASSERT_NE(expected, nullptr) << err.text;
            orv::PixReuse offer;
            offer.bytes = fresh.h.biSizeImage;
            offer.buffer = orv::PixAlloc(offer.bytes);
            std::memset(offer.buffer, 0xCD, size_t(offer.bytes));
            orv::InfoBlock info{};
            uint8_t* px = orvcodec::JpegReadInto(file.c_str(), &info, &err, &offer);
            ASSERT_EQ(px, offer.buffer) << w << " " << bits;
            EXPECT_EQ(std::memcmp(px, expected, fresh.h.biSizeImage), 0) << w << " " << bits;
            orv::PixFree(px, offer.bytes);
            orv::PixFree(expected, fresh.h.biSizeImage);
        }
}

// A picture large enough to be compressed in several pieces on both cores
// is one valid stream: libpng, with every checksum checked, reads it back
// exactly at each level.
TEST(PngCore, PiecesFromBothCoresMakeOneStreamLibpngReads) {
    Image im = MakeImage(1500, 2100, 24, 0);
    for (int level : {1, 6, 9}) {
        std::string file = orvtest::TempPath("bands.png");
        CodecError err;
        ASSERT_TRUE(orvcodec::PngWrite(file.c_str(), im.info, im.pixels.data(), level, &err));
        const std::vector<uint8_t> bytes = orvtest::ReadFileBytes(file);
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
            << image.message;
        image.format = PNG_FORMAT_BGR;
        std::vector<uint8_t> rows(PNG_IMAGE_SIZE(image));
        ASSERT_TRUE(png_image_finish_read(&image, nullptr, rows.data(), 0, nullptr))
            << image.message;
        ASSERT_EQ(image.width, 1500u);
        ASSERT_EQ(image.height, 2100u);
        const uint64_t stride = orv::RowBytes64(1500, 24);
        bool same = true;
        for (int y = 0; y < 2100 && same; ++y)
            same = std::memcmp(&rows[size_t(y) * 4500], &im.pixels[stride * uint64_t(2099 - y)],
                               4500) == 0;
        EXPECT_TRUE(same) << "level " << level;
    }
}

// A PNG chunk with its length and CRC.
std::vector<uint8_t> PngChunk(const char* type, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> c;
    const uint32_t n = uint32_t(data.size());
    for (int shift = 24; shift >= 0; shift -= 8)
        c.push_back(uint8_t(n >> shift));
    c.insert(c.end(), type, type + 4);
    c.insert(c.end(), data.begin(), data.end());
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 4; i < c.size(); ++i) {
        crc ^= c[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    crc ^= 0xFFFFFFFFu;
    for (int shift = 24; shift >= 0; shift -= 8)
        c.push_back(uint8_t(crc >> shift));
    return c;
}

// Text, profile and unknown chunks are skipped: a file carrying them loads
// the same picture, and one claiming gigabytes of text in a few bytes is
// refused (the png fuzz target's regression input holds that case to the
// fuzzer's memory limit, which the old reader broke).
TEST(PngCore, AncillaryChunksAreSkippedUnread) {
    Image im = MakeImage(21, 13, 24, 0);
    const std::string file = orvtest::TempPath("chunks.png");
    CodecError err;
    ASSERT_TRUE(orvcodec::PngWrite(file.c_str(), im.info, im.pixels.data(), 6, &err));
    const std::vector<uint8_t> plain = orvtest::ReadFileBytes(file);
    const size_t afterHeader = 8 + 25; // signature, IHDR
    std::vector<uint8_t> extra;
    for (const auto& chunk : {PngChunk("tEXt", {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 'h', 'i'}),
                              PngChunk("iCCP", std::vector<uint8_t>(300, 7)),
                              PngChunk("abCd", std::vector<uint8_t>(40, 1))})
        extra.insert(extra.end(), chunk.begin(), chunk.end());
    std::vector<uint8_t> rich(plain.begin(), plain.begin() + afterHeader);
    rich.insert(rich.end(), extra.begin(), extra.end());
    rich.insert(rich.end(), plain.begin() + afterHeader, plain.end());
    orv::InfoBlock info{};
    uint8_t* px = orvcodec::PngDecode(rich.data(), rich.size(), &info, &err);
    ASSERT_NE(px, nullptr) << err.text;
    EXPECT_EQ(MaxDiff(Picture(info, px, 24, true), Picture(im.info, im.pixels.data(), 24, false)),
              0);
    orv::PixFree(px, info.h.biSizeImage);

    std::vector<uint8_t> huge(plain.begin(), plain.begin() + afterHeader);
    const uint8_t claim[] = {0x7B, 0x24, 0x64, 0x61, 't', 'E', 'X', 't', 'a', 'b', 'c'};
    huge.insert(huge.end(), claim, claim + sizeof claim);
    CodecError refused;
    orv::InfoBlock none{};
    EXPECT_EQ(orvcodec::PngDecode(huge.data(), huge.size(), &none, &refused), nullptr);
    EXPECT_TRUE(refused.set);
}

namespace {

void AppendBytes(png_structp png, png_bytep data, size_t n) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}
void NoFlush(png_structp) {}

// An 8-bit red-green-blue PNG of rgb (top row first) made by libpng with one
// filter for every row and IDAT chunks of at most chunk bytes.
std::vector<uint8_t> LibpngFile(const std::vector<uint8_t>& rgb, int w, int h, int filter,
                                size_t chunk) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop pinfo = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &pinfo);
        return {};
    }
    png_set_write_fn(png, &out, AppendBytes, NoFlush);
    png_set_compression_buffer_size(png, chunk);
    png_set_IHDR(png, pinfo, uint32_t(w), uint32_t(h), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, 0, filter);
    png_write_info(png, pinfo);
    for (int y = 0; y < h; ++y)
        png_write_row(png, rgb.data() + size_t(y) * w * 3);
    png_write_end(png, pinfo);
    png_destroy_write_struct(&png, &pinfo);
    return out;
}

} // namespace

// Colour PNGs made by libpng with each of the five filters (and the mix it
// chooses), IDAT chunks of 7 bytes or one chunk, widths of 1, 2 and 37 read
// back exactly; a CRC error inside the picture data (whose deflate checksum
// the reader skips), a file cut short and an unknown filter byte are
// refused.
TEST(PngCore, EveryFilterAndChunkSizeOfColourFiles) {
    const int kFilters[] = {PNG_FILTER_NONE, PNG_FILTER_SUB,   PNG_FILTER_UP,
                            PNG_FILTER_AVG,  PNG_FILTER_PAETH, PNG_ALL_FILTERS};
    uint32_t seed = 5;
    for (int w : {1, 2, 37})
        for (int filter : kFilters)
            for (size_t chunk : {size_t(7), size_t(1) << 20}) {
                const int h = 23;
                std::vector<uint8_t> rgb(size_t(w) * h * 3);
                for (size_t i = 0; i < rgb.size(); ++i) {
                    seed = seed * 1103515245u + 12345u;
                    rgb[i] = uint8_t(i % 3 == 0 ? (seed >> 20) : i / 7 + (seed >> 29));
                }
                const std::vector<uint8_t> file = LibpngFile(rgb, w, h, filter, chunk);
                ASSERT_FALSE(file.empty());
                orv::InfoBlock info{};
                CodecError err;
                uint8_t* px = orvcodec::PngDecode(file.data(), file.size(), &info, &err);
                ASSERT_NE(px, nullptr) << err.text;
                const uint64_t stride = orv::RowBytes64(w, 24);
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        for (int c = 0; c < 3; ++c)
                            ASSERT_EQ(px[stride * y + size_t(x) * 3 + size_t(c)],
                                      rgb[(size_t(y) * w + size_t(x)) * 3 + size_t(2 - c)])
                                << w << " " << filter << " " << chunk << " " << x << "," << y;
                orv::PixFree(px, info.h.biSizeImage);
            }
    std::vector<uint8_t> rgb(40 * 30 * 3, 9);
    const std::vector<uint8_t> file = LibpngFile(rgb, 40, 30, PNG_FILTER_UP, 64);
    const size_t firstIdat = 8 + 25 + 8; // signature, IHDR, the IDAT's length and type
    ASSERT_EQ(std::string(file.begin() + firstIdat - 4, file.begin() + firstIdat), "IDAT");
    std::vector<uint8_t> badCrc = file, cut = file;
    badCrc[firstIdat + 20] ^= 1;
    cut.resize(file.size() / 2);
    // Two rows of two pixels, the second row's filter byte 7.
    const uint8_t raw[] = {0, 1, 2, 3, 4, 5, 6, 7, 1, 2, 3, 4, 5, 6};
    uLongf packedSize = compressBound(sizeof raw);
    std::vector<uint8_t> packed(packedSize);
    ASSERT_EQ(compress(packed.data(), &packedSize, raw, sizeof raw), Z_OK);
    packed.resize(packedSize);
    std::vector<uint8_t> badFilter = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    for (const auto& chunk : {PngChunk("IHDR", {0, 0, 0, 2, 0, 0, 0, 2, 8, 2, 0, 0, 0}),
                              PngChunk("IDAT", packed), PngChunk("IEND", {})})
        badFilter.insert(badFilter.end(), chunk.begin(), chunk.end());
    for (const auto* bytes : {&badCrc, &cut, &badFilter}) {
        orv::InfoBlock info{};
        CodecError err;
        EXPECT_EQ(orvcodec::PngDecode(bytes->data(), bytes->size(), &info, &err), nullptr);
        EXPECT_TRUE(err.set);
    }
}

namespace {

// A hand-made 8-bit PNG: the given filtered rows (filter byte first) of a
// picture of colour type `kind`, compressed whole and cut into IDAT chunks
// of `chunk` bytes.
std::vector<uint8_t> ChunkedPng(uint32_t w, uint32_t h, uint8_t kind,
                                const std::vector<uint8_t>& filtered, size_t chunk) {
    uLongf packedSize = compressBound(uLong(filtered.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress(packed.data(), &packedSize, filtered.data(), uLong(filtered.size())) != Z_OK)
        return {};
    packed.resize(packedSize);
    std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const std::vector<uint8_t> ihdr = {uint8_t(w >> 24),
                                       uint8_t(w >> 16),
                                       uint8_t(w >> 8),
                                       uint8_t(w),
                                       uint8_t(h >> 24),
                                       uint8_t(h >> 16),
                                       uint8_t(h >> 8),
                                       uint8_t(h),
                                       8,
                                       kind,
                                       0,
                                       0,
                                       0};
    auto add = [&](const std::vector<uint8_t>& c) { file.insert(file.end(), c.begin(), c.end()); };
    add(PngChunk("IHDR", ihdr));
    for (size_t at = 0; at < packed.size(); at += chunk)
        add(PngChunk("IDAT", std::vector<uint8_t>(packed.begin() + long(at),
                                                  packed.begin() +
                                                      long(std::min(packed.size(), at + chunk)))));
    add(PngChunk("IEND", {}));
    return file;
}

} // namespace

// Picture data spread over many chunks is inflated while the rows before it
// are undone: grey, colour and colour with alpha, with every filter in turn,
// read exactly; a bad filter byte deep in the picture, data that stops a row
// short and a damaged later chunk are refused, and data running on past the
// last row (which the library's own reader only warns about) still gives the
// picture.
TEST(PngCore, PictureDataOverManyChunks) {
    struct Kind {
        uint8_t type;
        int channels;
    };
    const Kind kinds[] = {{0, 1}, {2, 3}, {6, 4}};
    const uint32_t w = 37, h = 300;
    uint32_t seed = 11;
    for (const Kind& k : kinds) {
        const size_t rowBytes = size_t(w) * size_t(k.channels);
        // The rows as the file holds them, with filter y % 5; the expected
        // picture is what undoing them gives, computed here the plain way.
        std::vector<uint8_t> filtered, plain(rowBytes * h), above(rowBytes, 0);
        for (uint32_t y = 0; y < h; ++y) {
            const int type = int(y % 5);
            filtered.push_back(uint8_t(type));
            uint8_t* row = &plain[rowBytes * y];
            for (size_t i = 0; i < rowBytes; ++i) {
                seed = seed * 1103515245u + 12345u;
                const uint8_t v = uint8_t(seed >> 24);
                filtered.push_back(v);
                const int n = k.channels;
                const int a = i >= size_t(n) ? row[i - size_t(n)] : 0, b = above[i];
                const int c = i >= size_t(n) ? above[i - size_t(n)] : 0;
                const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
                const int paeth = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
                const int predict[] = {0, a, b, (a + b) / 2, paeth};
                row[i] = uint8_t(v + predict[type]);
            }
            std::memcpy(above.data(), row, rowBytes);
        }
        const std::string where = "colour type " + std::to_string(k.type);
        for (size_t chunk : {size_t(1000), size_t(1) << 20}) {
            const std::vector<uint8_t> file = ChunkedPng(w, h, k.type, filtered, chunk);
            ASSERT_FALSE(file.empty());
            orv::InfoBlock info{};
            CodecError err;
            uint8_t* px = orvcodec::PngDecode(file.data(), file.size(), &info, &err);
            ASSERT_NE(px, nullptr) << where << ": " << err.text;
            const uint64_t stride = orv::RowBytes64(w, 24);
            for (uint32_t y = 0; y < h; ++y)
                for (uint32_t x = 0; x < w; ++x) {
                    const uint8_t* got = px + stride * y + size_t(x) * 3;
                    const uint8_t* want = &plain[rowBytes * y + size_t(x) * size_t(k.channels)];
                    const uint8_t bgr[3] = {k.channels == 1 ? want[0] : want[2],
                                            want[k.channels > 1], want[0]};
                    ASSERT_EQ(std::memcmp(got, bgr, 3), 0)
                        << where << ", chunks of " << chunk << ", pixel " << x << "," << y;
                }
            orv::PixFree(px, info.h.biSizeImage);
        }
        std::vector<uint8_t> badFilter = filtered, short_ = filtered, longer = filtered;
        badFilter[(rowBytes + 1) * 250] = 5;
        short_.resize(filtered.size() - 1);
        longer.insert(longer.end(), rowBytes + 1, 0);
        std::vector<uint8_t> badCrc = ChunkedPng(w, h, k.type, filtered, 1000);
        badCrc[badCrc.size() - 12 - 40] ^= 0x10; // inside the last IDAT chunk
        const struct {
            const char* name;
            std::vector<uint8_t> file;
            bool reads;
        } damaged[] = {
            {"a bad filter byte at row 250", ChunkedPng(w, h, k.type, badFilter, 1000), false},
            {"data a byte short", ChunkedPng(w, h, k.type, short_, 1000), false},
            {"a damaged last chunk", badCrc, false},
            {"data running on past the last row", ChunkedPng(w, h, k.type, longer, 1000), true},
        };
        for (const auto& d : damaged) {
            orv::InfoBlock info{};
            CodecError err;
            uint8_t* px = orvcodec::PngDecode(d.file.data(), d.file.size(), &info, &err);
            EXPECT_EQ(px != nullptr, d.reads) << where << ", " << d.name << ": " << err.text;
            if (px) orv::PixFree(px, info.h.biSizeImage);
        }
    }
}

// A picture of several bands is made present band by band, all of it and
// nothing outside; a file cut short gets no more than a band.
TEST(PngCore, PagesOfTheBufferArePopulatedBandByBand) {
    Image im = MakeImage(2000, 1500, 24, 0);
    std::string file = orvtest::TempPath("big.png");
    CodecError err;
    ASSERT_TRUE(orvcodec::PngWrite(file.c_str(), im.info, im.pixels.data(), 1, &err)) << err.text;
    {
        RecordingPopulate rec;
        orv::InfoBlock info{};
        uint8_t* px = orvcodec::PngRead(file.c_str(), &info, &err);
        ASSERT_NE(px, nullptr) << err.text;
        EXPECT_EQ(Contiguous(rec.seen, px), "");
        // The filtered rows are inflated into the buffer's end: a filter
        // byte per row more than the picture.
        EXPECT_GE(rec.seen.total(), info.h.biSizeImage);
        EXPECT_LE(rec.seen.total(), info.h.biSizeImage + uint64_t(info.h.biHeight));
        EXPECT_GE(rec.seen.ranges.size(), 3u);
        EXPECT_EQ(
            MaxDiff(Picture(info, px, 24, true), Picture(im.info, im.pixels.data(), 24, false)), 0);
        orv::PixFree(px, info.h.biSizeImage);
    }
    std::vector<uint8_t> bytes = orvtest::ReadFileBytes(file);
    bytes.resize(bytes.size() / 20);
    ASSERT_TRUE(orvtest::WriteFileBytes(file, bytes));
    RecordingPopulate rec;
    orv::InfoBlock info{};
    CodecError cut;
    EXPECT_EQ(orvcodec::PngRead(file.c_str(), &info, &cut), nullptr);
    EXPECT_LE(rec.seen.total(), uint64_t(4) << 20);
}

// Every row of a large picture lies in a range made present beforehand.
TEST(JpegCore, PagesOfTheBufferArePopulatedBandByBand) {
    Image im = MakeImage(2000, 1500, 24, 0);
    std::string file = orvtest::TempPath("big.jpg");
    CodecError err;
    ASSERT_TRUE(orvcodec::JpegWrite(file.c_str(), im.info, im.pixels.data(), 90, 0, &err));
    RecordingPopulate rec;
    orv::InfoBlock info{};
    uint8_t* px = orvcodec::JpegRead(file.c_str(), &info, &err);
    ASSERT_NE(px, nullptr) << err.text;
    EXPECT_EQ(Contiguous(rec.seen, px), "");
    EXPECT_EQ(rec.seen.total(), info.h.biSizeImage);
    orv::PixFree(px, info.h.biSizeImage);
}

TEST(JpegCore, RoundTripAndDamagedFiles) {
    for (int bits : {24, 8}) {
        Image im = MakeImage(64, 40, bits, bits == 8 ? 256 : 0);
        if (bits == 8)
            for (int i = 0; i < 256; ++i)
                im.info.colors[i] = orv::RgbQuad{uint8_t(i), uint8_t(i), uint8_t(i), 0};
        std::string file = orvtest::TempPath("rt.jpg");
        CodecError err;
        ASSERT_TRUE(orvcodec::JpegWrite(file.c_str(), im.info, im.pixels.data(), 100, 0, &err));
        orv::InfoBlock info{};
        uint8_t* px = orvcodec::JpegRead(file.c_str(), &info, &err);
        ASSERT_NE(px, nullptr) << err.text;
        EXPECT_EQ(info.h.biBitCount, bits);
        orv::PixFree(px, info.h.biSizeImage);
        Batter(orvcodec::JpegRead, orvtest::ReadFileBytes(file), "jpg");
    }
}

TEST(TiffCore, RoundTripAndDamagedFiles) {
    for (int value : {1, 5, 32773}) {
        Image im = MakeImage(45, 33, 24, 0);
        std::string file = orvtest::TempPath("rt.tif");
        CodecError err;
        ASSERT_EQ(orvcodec::TiffWrite(file.c_str(), im.info, im.pixels.data(), value, &err),
                  orvcodec::kTiffSaved);
        orv::InfoBlock info{};
        uint8_t* px = orvcodec::TiffRead(file.c_str(), &info, &err);
        ASSERT_NE(px, nullptr) << err.text;
        EXPECT_EQ(
            MaxDiff(Picture(info, px, 24, true), Picture(im.info, im.pixels.data(), 24, false)), 0);
        orv::PixFree(px, info.h.biSizeImage);
        Batter(orvcodec::TiffRead, orvtest::ReadFileBytes(file), "tif");
    }
}
