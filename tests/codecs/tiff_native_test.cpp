// The TIFF core on files whose every sample is known: tiles of any width at
// every depth, and alpha in all its TIFF forms.
#include <gtest/gtest.h>

#include <tiffio.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "image_util.h"
#include "orv/pixbuf.h"
#include "tiff_codec.h"
#include "tiff_fixture.h"
#include "tiff_lzw.h"

namespace {

using orvtest::RgbImage;

// A sample pattern that differs along every row and between rows, so that a
// tile put in the wrong place or a shifted bit shows.
unsigned Pattern(uint32_t x, uint32_t y, unsigned s, unsigned bits) {
    return (x * 7 + y * 3 + x / 5 + s * 11 + (x * y) % 3) % (1u << bits);
}

// The loaded picture's colours, through its table for indexed depths.
RgbImage Loaded(const orv::InfoBlock& info, const uint8_t* px) {
    return orvtest::Picture(info, px, info.h.biBitCount, true);
}

struct Decoded {
    orv::InfoBlock info{};
    uint8_t* pixels = nullptr;
    orvcodec::CodecError err;
    explicit Decoded(const std::vector<uint8_t>& file) {
        pixels = orvcodec::TiffDecode(file.data(), file.size(), &info, &err);
    }
    Decoded(const Decoded&) = delete;
    Decoded& operator=(const Decoded&) = delete;
    ~Decoded() { orv::PixFree(pixels, info.h.biSizeImage); }
};

} // namespace

// A tile row of 1-, 2- or 4-bit pixels need not end on a byte: with tile
// widths such as 12 (1-bit), 18 (2-bit) or 9 (4-bit) each tile after the
// first starts inside a byte of the picture's row. Standard widths, pictures
// that end inside a tile and strips are in the table as well.
TEST(TiffCore, TilesOfAnyWidthDecodeAtEveryDepth) {
    struct Case {
        uint16_t bits, photometric;
        uint32_t tileWidth, tileLength, width, height;
        int loadedBits;
    } cases[] = {
        {1, 1, 12, 8, 45, 19, 1},  {1, 1, 20, 16, 45, 19, 1}, {1, 1, 4, 4, 13, 5, 1},
        {1, 1, 16, 16, 45, 19, 1}, {1, 1, 32, 16, 45, 19, 1}, {1, 3, 12, 8, 45, 19, 1},
        {2, 1, 6, 4, 37, 11, 4},   {2, 1, 18, 8, 45, 19, 4},  {2, 1, 3, 2, 7, 3, 4},
        {2, 1, 16, 16, 45, 19, 4}, {2, 3, 18, 8, 45, 19, 4},  {4, 1, 9, 8, 41, 13, 4},
        {4, 1, 15, 16, 45, 19, 4}, {4, 1, 16, 16, 45, 19, 4}, {4, 3, 9, 8, 41, 13, 4},
        {4, 3, 32, 16, 45, 19, 4}, {8, 1, 12, 8, 45, 19, 8},  {1, 1, 0, 0, 45, 19, 1},
        {2, 3, 0, 0, 45, 19, 4},   {4, 1, 0, 0, 45, 19, 4},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        std::string what = "case " + std::to_string(i) + ": " + std::to_string(c.bits) +
                           "-bit, tile " + std::to_string(c.tileWidth) + "x" +
                           std::to_string(c.tileLength);
        tifffixture::Layout layout{c.width,       c.height,    c.bits,      1,
                                   c.photometric, c.tileWidth, c.tileLength};
        auto sample = [&](uint32_t x, uint32_t y, unsigned s) { return Pattern(x, y, s, c.bits); };
        Decoded got(tifffixture::Make(layout, sample));
        ASSERT_NE(got.pixels, nullptr) << what << ": " << got.err.text;
        EXPECT_EQ(got.info.h.biBitCount, c.loadedBits) << what;
        RgbImage expected(int(c.width), int(c.height));
        unsigned top = (1u << c.bits) - 1;
        for (uint32_t y = 0; y < c.height; ++y)
            for (uint32_t x = 0; x < c.width; ++x) {
                unsigned v = sample(x, y, 0);
                uint8_t* p = expected.at(int(x), int(y));
                if (c.photometric == 3)
                    tifffixture::PaletteColour(v, p);
                else
                    p[0] = p[1] = p[2] = uint8_t(v * 255 / top);
            }
        EXPECT_EQ(orvtest::FirstDifference(Loaded(got.info, got.pixels), expected), "") << what;
    }
}

namespace {

// Writes an RGB or grey file with one alpha sample through libtiff.
struct AlphaFile {
    uint16_t bits;        // 8 or 16
    uint16_t photometric; // PHOTOMETRIC_RGB or PHOTOMETRIC_MINISBLACK
    uint16_t planar;      // PLANARCONFIG_CONTIG or PLANARCONFIG_SEPARATE
    uint16_t alphaKind;   // EXTRASAMPLE_UNASSALPHA or EXTRASAMPLE_ASSOCALPHA
};

const uint32_t kW = 23, kH = 9;

// Colour samples at full scale, and an alpha that runs from 0 to opaque.
unsigned StoredSample(uint32_t x, uint32_t y, unsigned s, unsigned colours, unsigned bits) {
    unsigned top = (1u << bits) - 1;
    if (s == colours) return (x * top) / (kW - 1);
    return ((x * 37 + y * 53 + s * 91) % 256) * top / 255;
}

bool WriteAlphaFile(const std::string& path, const AlphaFile& f) {
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (!tif) return false;
    unsigned colours = f.photometric == PHOTOMETRIC_RGB ? 3 : 1;
    uint16_t spp = uint16_t(colours + 1);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kW);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kH);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, f.bits);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, spp);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, f.photometric);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, f.planar);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, kH);
    uint16_t kind = f.alphaKind;
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &kind);
    bool ok = true;
    bool separate = f.planar == PLANARCONFIG_SEPARATE;
    for (uint16_t plane = 0; plane < (separate ? spp : 1); ++plane) {
        for (uint32_t y = 0; y < kH; ++y) {
            std::vector<uint8_t> row;
            for (uint32_t x = 0; x < kW; ++x)
                for (unsigned s = 0; s < spp; ++s) {
                    if (separate && s != plane) continue;
                    unsigned v = StoredSample(x, y, s, colours, f.bits);
                    if (f.bits == 16) {
                        uint16_t w = uint16_t(v);
                        row.insert(row.end(), reinterpret_cast<uint8_t*>(&w),
                                   reinterpret_cast<uint8_t*>(&w) + 2);
                    } else {
                        row.push_back(uint8_t(v));
                    }
                }
            ok = ok && TIFFWriteScanline(tif, row.data(), y, plane) >= 0;
        }
    }
    TIFFClose(tif);
    return ok;
}

} // namespace

// Alpha is dropped and the colour kept as stored, whatever form the file
// has: a PNG with alpha loads its straight colours, and so does a TIFF with
// unassociated alpha, rather than colours darkened by their alpha. With
// associated alpha the stored colour is already premultiplied; it is kept as
// it is too, since the loaded picture has no alpha that could undo the
// multiplication and dividing it out would invent colour where alpha is small.
TEST(TiffCore, AlphaIsDroppedAndTheStoredColourKept) {
    struct Case {
        const char* name;
        AlphaFile file;
        int loadedBits;
    } cases[] = {
        {"RGB 8-bit unassociated",
         {8, PHOTOMETRIC_RGB, PLANARCONFIG_CONTIG, EXTRASAMPLE_UNASSALPHA},
         24},
        {"RGB 16-bit unassociated",
         {16, PHOTOMETRIC_RGB, PLANARCONFIG_CONTIG, EXTRASAMPLE_UNASSALPHA},
         24},
        {"RGB 8-bit unassociated, separate planes",
         {8, PHOTOMETRIC_RGB, PLANARCONFIG_SEPARATE, EXTRASAMPLE_UNASSALPHA},
         24},
        {"RGB 16-bit unassociated, separate planes",
         {16, PHOTOMETRIC_RGB, PLANARCONFIG_SEPARATE, EXTRASAMPLE_UNASSALPHA},
         24},
        {"RGB 8-bit associated",
         {8, PHOTOMETRIC_RGB, PLANARCONFIG_CONTIG, EXTRASAMPLE_ASSOCALPHA},
         24},
        {"RGB 16-bit associated",
         {16, PHOTOMETRIC_RGB, PLANARCONFIG_CONTIG, EXTRASAMPLE_ASSOCALPHA},
         24},
        {"RGB 8-bit associated, separate planes",
         {8, PHOTOMETRIC_RGB, PLANARCONFIG_SEPARATE, EXTRASAMPLE_ASSOCALPHA},
         24},
        {"grey 8-bit unassociated",
         {8, PHOTOMETRIC_MINISBLACK, PLANARCONFIG_CONTIG, EXTRASAMPLE_UNASSALPHA},
         8},
        {"grey 16-bit unassociated",
         {16, PHOTOMETRIC_MINISBLACK, PLANARCONFIG_CONTIG, EXTRASAMPLE_UNASSALPHA},
         24},
        {"grey 8-bit associated",
         {8, PHOTOMETRIC_MINISBLACK, PLANARCONFIG_CONTIG, EXTRASAMPLE_ASSOCALPHA},
         8},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        std::string file = orvtest::TempPath("alpha" + std::to_string(i) + ".tif");
        ASSERT_TRUE(WriteAlphaFile(file, c.file)) << c.name;
        orv::InfoBlock info{};
        orvcodec::CodecError err;
        uint8_t* px = orvcodec::TiffRead(file.c_str(), &info, &err);
        ASSERT_NE(px, nullptr) << c.name << ": " << err.text;
        EXPECT_EQ(info.h.biBitCount, c.loadedBits) << c.name;
        unsigned colours = c.file.photometric == PHOTOMETRIC_RGB ? 3 : 1;
        RgbImage expected{int(kW), int(kH)};
        for (uint32_t y = 0; y < kH; ++y)
            for (uint32_t x = 0; x < kW; ++x)
                for (unsigned k = 0; k < 3; ++k) {
                    unsigned v = StoredSample(x, y, colours == 3 ? k : 0, colours, c.file.bits);
                    if (c.file.bits == 16) v = (v * 255 + 32767) / 65535;
                    expected.at(int(x), int(y))[k] = uint8_t(v);
                }
        EXPECT_EQ(orvtest::FirstDifference(Loaded(info, px), expected), "") << c.name;
        orv::PixFree(px, info.h.biSizeImage);
    }
}

namespace {

// A new file of one row of 8-bit grey samples in one LZW strip, its tags
// set, or null.
TIFF* CreateOneRowLzw(const std::string& path, uint32_t width) {
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (!tif) return nullptr;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 1u);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 1u);
    return tif;
}

// Writes codes as the one strip of a one-row, 8-bit grey LZW file and has
// libtiff decode it: an independent reader of the codec's LZW.
std::vector<uint8_t> DecodedByLibtiff(const std::vector<uint8_t>& codes, uint32_t width) {
    const std::string path = orvtest::TempPath("lzw-strip.tif");
    std::vector<uint8_t> out;
    if (TIFF* tif = CreateOneRowLzw(path, width)) {
        TIFFWriteRawStrip(tif, 0, const_cast<uint8_t*>(codes.data()), tmsize_t(codes.size()));
        TIFFClose(tif);
    }
    if (TIFF* tif = TIFFOpen(path.c_str(), "r")) {
        out.resize(width);
        if (TIFFReadEncodedStrip(tif, 0, out.data(), tmsize_t(width)) != tmsize_t(width))
            out.clear();
        TIFFClose(tif);
    }
    std::remove(path.c_str());
    return out;
}

// libtiff's own LZW codes for bytes, as one strip.
std::vector<uint8_t> CodedByLibtiff(const std::vector<uint8_t>& bytes) {
    const std::string path = orvtest::TempPath("lzw-libtiff.tif");
    const uint32_t width = uint32_t(bytes.size());
    std::vector<uint8_t> codes;
    if (TIFF* tif = CreateOneRowLzw(path, width)) {
        TIFFWriteEncodedStrip(tif, 0, const_cast<uint8_t*>(bytes.data()), tmsize_t(width));
        TIFFClose(tif);
    }
    if (TIFF* tif = TIFFOpen(path.c_str(), "r")) {
        uint64_t* counts = nullptr;
        if (TIFFGetField(tif, TIFFTAG_STRIPBYTECOUNTS, &counts) && counts) {
            codes.resize(size_t(counts[0]));
            if (TIFFReadRawStrip(tif, 0, codes.data(), tmsize_t(codes.size())) !=
                tmsize_t(codes.size()))
                codes.clear();
        }
        TIFFClose(tif);
    }
    std::remove(path.c_str());
    return codes;
}

} // namespace

// The strip coder against libtiff's decoder: one byte, runs long enough to
// widen the codes to 12 bits and fill the table, noise that fills it every
// few kilobytes, noise of the lengths whose last code falls on each
// widening and on a full table (the end code's width follows the last
// code), few-symbol data of many lengths, and the predictor's differences
// on grey and colour rows; short inputs against libtiff's own coder too.
TEST(TiffLzw, StripsDecodeInLibtiff) {
    uint32_t seed = 7;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 16;
    };
    struct Case {
        std::string name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"one byte", {42}});
    cases.push_back({"zeros", std::vector<uint8_t>(300000, 0)});
    std::vector<uint8_t> noise(200000), ramp(100000);
    for (auto& b : noise)
        b = uint8_t(next());
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = uint8_t(i % 251 + i / 977);
    cases.push_back({"noise", noise});
    cases.push_back({"ramp", ramp});
    for (uint32_t n = 2; n < 12000; n += n < 600 ? 1 : 37) {
        std::vector<uint8_t> few(n);
        for (auto& b : few)
            b = uint8_t(next() % (n % 3 ? 4 : 2));
        cases.push_back({"few symbols " + std::to_string(n), few});
    }
    // Noise repeats few pairs of bytes, so nearly every byte ends a code:
    // these lengths put the last code on each widening and on a full table.
    for (uint32_t around : {254u, 766u, 1790u, 3838u})
        for (uint32_t n = around - 24; n < around + 24; ++n)
            cases.push_back({"noise " + std::to_string(n),
                             std::vector<uint8_t>(noise.begin(), noise.begin() + n)});
    for (int samples : {1, 3}) {
        std::vector<uint8_t> row(3 * 4000);
        for (size_t i = 0; i < row.size(); ++i)
            row[i] = uint8_t(i / 37 + next() % 5);
        std::vector<uint8_t> predicted = row;
        orvcodec::PredictRow(predicted.data(), predicted.size(), samples);
        for (size_t i = size_t(samples); i < row.size(); ++i)
            ASSERT_EQ(uint8_t(predicted[i] + row[i - size_t(samples)]), row[i]) << i;
        cases.push_back({"predicted " + std::to_string(samples), predicted});
    }
    for (const Case& c : cases) {
        std::vector<uint8_t> codes;
        orvcodec::LzwEncodeStrip(c.bytes.data(), c.bytes.size(), &codes);
        ASSERT_EQ(DecodedByLibtiff(codes, uint32_t(c.bytes.size())), c.bytes) << c.name;
        // Below 10000 bytes libtiff's coder never starts a table early to
        // follow the compression ratio, so its codes are these to the bit
        // (the end code's width included, which its decoder never reads).
        if (c.bytes.size() < 10000) ASSERT_EQ(codes, CodedByLibtiff(c.bytes)) << c.name;
    }
}

namespace {

// What libtiff writes itself for an uncompressed picture with the tags the
// writer sets, one TIFFWriteEncodedStrip per strip: the file the writer
// must make, byte for byte.
std::vector<uint8_t> UncompressedByLibtiff(const orvtest::Dib& d) {
    const std::string path = orvtest::TempPath("libtiff-none.tif");
    const orv::DibHeader& h = d.info.h;
    const uint32_t w = uint32_t(h.biWidth), height = uint32_t(h.biHeight);
    const int bits = h.biBitCount;
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (!tif) return {};
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bits == 24 ? 8 : bits);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, bits == 24 ? 3 : 1);
    uint16_t red[256], green[256], blue[256];
    if (bits == 24) {
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    } else {
        // The tables of the cases are colourful: written as a palette.
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
        for (int i = 0; i < (1 << bits); ++i) {
            red[i] = uint16_t(d.info.colors[i].rgbRed * 257);
            green[i] = uint16_t(d.info.colors[i].rgbGreen * 257);
            blue[i] = uint16_t(d.info.colors[i].rgbBlue * 257);
        }
        TIFFSetField(tif, TIFFTAG_COLORMAP, red, green, blue);
    }
    const uint64_t scanline = uint64_t(TIFFScanlineSize64(tif));
    uint32_t rowsPerStrip = TIFFDefaultStripSize(tif, 0);
    if (rowsPerStrip == 0 || rowsPerStrip > height) rowsPerStrip = height;
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
    const uint64_t stride = orv::RowBytes64(w, bits);
    std::vector<uint8_t> strip(size_t(scanline * rowsPerStrip));
    for (uint32_t y = 0; y < height; y += rowsPerStrip) {
        const uint32_t rows = std::min(rowsPerStrip, height - y);
        for (uint32_t r = 0; r < rows; ++r) {
            const uint8_t* in = d.pixels.data() + stride * (height - 1 - y - r);
            uint8_t* out = strip.data() + scanline * r;
            for (uint64_t i = 0; i < scanline; ++i)
                out[i] = bits == 24 ? in[i / 3 * 3 + 2 - i % 3] : in[i];
        }
        TIFFWriteEncodedStrip(tif, TIFFComputeStrip(tif, y, 0), strip.data(),
                              tmsize_t(scanline * rows));
    }
    TIFFClose(tif);
    std::vector<uint8_t> bytes = orvtest::ReadFileBytes(path);
    std::remove(path.c_str());
    return bytes;
}

} // namespace

// Uncompressed files are libtiff's own to the byte at every depth: strips of
// one row and of several, a last strip cut short, rows wider than the
// writer's buffers and pictures of many strips.
TEST(TiffCore, UncompressedFilesAreLibtiffsOwn) {
    struct Case {
        int width, height, bits;
    };
    const Case cases[] = {{1, 1, 24},     {3, 5, 24},     {4000, 70, 24}, {333, 517, 24},
                          {21847, 9, 24}, {100, 900, 8},  {257, 3000, 8}, {1000, 301, 4},
                          {77, 2000, 4},  {4001, 120, 1}, {9, 40000, 1},  {30001, 5, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + "x" +
                     std::to_string(c.bits));
        orvtest::Dib d;
        orvtest::SetHeader(&d.info.h, c.width, c.height, c.bits, c.bits == 24 ? 0 : 1u << c.bits);
        for (int i = 0; i < 256; ++i)
            d.info.colors[i] = orv::RgbQuad{uint8_t(i * 7), uint8_t(255 - i), uint8_t(i * 13), 0};
        d.pixels.resize(d.info.h.biSizeImage);
        uint32_t seed = uint32_t(c.width * 31 + c.height);
        for (auto& b : d.pixels) {
            seed = seed * 1103515245u + 12345u;
            b = uint8_t(seed >> 16);
        }
        const std::string path = orvtest::TempPath("ours-none.tif");
        orvcodec::CodecError err;
        ASSERT_EQ(orvcodec::TiffWrite(path.c_str(), d.info, d.pixels.data(), 1, &err),
                  orvcodec::kTiffSaved)
            << err.text;
        const std::vector<uint8_t> ours = orvtest::ReadFileBytes(path);
        std::remove(path.c_str());
        const std::vector<uint8_t> theirs = UncompressedByLibtiff(d);
        ASSERT_FALSE(theirs.empty());
        ASSERT_EQ(ours.size(), theirs.size());
        ASSERT_TRUE(ours == theirs);
    }
}
