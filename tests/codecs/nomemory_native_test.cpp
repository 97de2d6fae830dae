// The codec cores when memory runs out: each refuses the file (or the save)
// with its reason instead of throwing, since they run under DLL exports and
// inside C libraries' callbacks, where an exception ends the program. This
// program's operator new refuses large blocks on request, as a 32-bit
// process's full address space does.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "codec_common.h"
#include "image_util.h"
#include "jpeg_codec.h"
#include "oracle.h"
#include "orv/imagesize.h"
#include "orv/pixbuf.h"
#include "png_codec.h"
#include "small_blocks_only.h"
#include "tiff_codec.h"
#include "tiff_fixture.h"

namespace {

// A 1 x 1 grey picture whose single tile claims 16384 x 16384 pixels: 256 MB
// of tile buffer for one pixel.
std::vector<uint8_t> HugeTileTiff() {
    std::vector<uint8_t> b =
        tifffixture::Make({1, 1, 8, 1, 1, 16, 16}, [](uint32_t, uint32_t, unsigned) { return 9u; });
    // Patch the values of TileWidth (322) and TileLength (323) in place.
    size_t entries = size_t(b[8]) | size_t(b[9]) << 8;
    for (size_t i = 0, at = 10; i < entries; ++i, at += 12) {
        unsigned tag = unsigned(b[at]) | unsigned(b[at + 1]) << 8;
        if (tag == 322 || tag == 323) b[at + 9] = 0x40; // 16384, little-endian
    }
    return b;
}

// A 2-bit grey picture 60000 pixels wide: its rows are read through a strip
// buffer of at least one 15000-byte row (libtiff cuts a single large
// uncompressed strip into strips of a row or a few).
std::vector<uint8_t> WideStripTiff() {
    return tifffixture::Make({60000, 40, 2, 1, 1, 0, 0},
                             [](uint32_t x, uint32_t y, unsigned) { return (x + y) % 4; });
}

orv::InfoBlock Header24(int w, int h) {
    orv::InfoBlock info{};
    orvtest::SetHeader(&info.h, w, h, 24, 0);
    return info;
}

} // namespace

TEST(CodecsOutOfMemory, LoadsAreRefusedWithTheirReason) {
    // A CMYK JPEG reads each row through a scratch row of 4 bytes a pixel.
    std::string cmyk = orvtest::TempPath("wide-cmyk.jpg");
    ASSERT_EQ(orvtest::RunTool(orvtest::Magick() + " -size 16000x2 xc:orange -colorspace cmyk '" +
                               cmyk + "'"),
              0);
    // A palette PNG of 60000 rows goes through the library, with a table of
    // 60000 row pointers (480 KB).
    std::string tall = orvtest::TempPath("tall.png");
    {
        orv::InfoBlock info{};
        orvtest::SetHeader(&info.h, 1, 60000, 8, 16);
        std::vector<uint8_t> pixels(info.h.biSizeImage, 5);
        orvcodec::CodecError err;
        ASSERT_TRUE(orvcodec::PngWrite(tall.c_str(), info, pixels.data(), 1, &err)) << err.text;
    }
    using Decode =
        uint8_t* (*)(const uint8_t*, size_t, orv::InfoBlock*, orvcodec::CodecError*, uint64_t);
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        Decode decode;
        size_t limit; // largest block granted
        bool valid;   // loads when the memory is there
    } cases[] = {
        {"TIFF tile larger than the picture", HugeTileTiff(), orvcodec::TiffDecode, 1 << 20, false},
        {"TIFF strip of 2-bit pixels", WideStripTiff(), orvcodec::TiffDecode, 8 << 10, true},
        {"PNG row table", orvtest::ReadFileBytes(tall), orvcodec::PngDecode, 256 << 10, true},
        {"CMYK JPEG scratch row", orvtest::ReadFileBytes(cmyk), orvcodec::JpegDecode, 32 << 10,
         true},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(c.file.empty()) << c.name;
        if (c.valid) {
            orv::InfoBlock info{};
            orvcodec::CodecError err;
            uint8_t* px = c.decode(c.file.data(), c.file.size(), &info, &err, orv::kMaxImageBytes);
            EXPECT_NE(px, nullptr) << c.name << ": " << err.text;
            orv::PixFree(px, info.h.biSizeImage);
        }
        orv::InfoBlock info{};
        orvcodec::CodecError err;
        uint8_t* px = nullptr;
        {
            SmallBlocksOnly tight(c.limit);
            EXPECT_NO_THROW(
                px = c.decode(c.file.data(), c.file.size(), &info, &err, orv::kMaxImageBytes))
                << c.name;
        }
        EXPECT_EQ(px, nullptr) << c.name;
        EXPECT_TRUE(err.set) << c.name << ": the refusal gives its reason";
        orv::PixFree(px, info.h.biSizeImage);
    }
}

TEST(CodecsOutOfMemory, SavesFailAndLeaveTheOldFile) {
    orv::InfoBlock info = Header24(1000, 700);
    std::vector<uint8_t> pixels(info.h.biSizeImage, 0x33);
    const std::vector<uint8_t> old = {'o', 'l', 'd'};
    struct Case {
        const char* name;
        std::function<bool(const char*, orvcodec::CodecError*)> save;
        size_t limit;
    } cases[] = {
        // The TIFF writer goes strip by strip, each held while it is coded:
        // no room for even one row of 3000 bytes.
        {"TIFF",
         [&](const char* path, orvcodec::CodecError* err) {
             return orvcodec::TiffWrite(path, info, pixels.data(), 5, err) == orvcodec::kTiffSaved;
         },
         2 << 10},
        // The JPEG writer hands the library a 64 KB output buffer.
        {"JPEG",
         [&](const char* path, orvcodec::CodecError* err) {
             return orvcodec::JpegWrite(path, info, pixels.data(), 90, 0, err);
         },
         32 << 10},
    };
    for (const Case& c : cases) {
        std::string file = orvtest::TempPath(std::string("old.") + c.name);
        ASSERT_TRUE(orvtest::WriteFileBytes(file, old));
        orvcodec::CodecError err;
        bool saved = true;
        {
            SmallBlocksOnly tight(c.limit);
            EXPECT_NO_THROW(saved = c.save(file.c_str(), &err)) << c.name;
        }
        EXPECT_FALSE(saved) << c.name;
        EXPECT_TRUE(err.set) << c.name;
        EXPECT_EQ(orvtest::ReadFileBytes(file), old) << c.name;
        orvcodec::CodecError again;
        EXPECT_TRUE(c.save(file.c_str(), &again)) << c.name << ": " << again.text;
    }
}
