// gifinfo and gifout as the editor calls them: info blocks, pixel buffers,
// progress callbacks, the corrupted-image box, and the files checked with
// the independent tools on the host.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "image_util.h"
#include "msgbox_hook.h"
#include "oracle.h"
#include "orv/dibtypes.h"
#include "orv/imagesize.h"
#include "orv/pixbuf.h"
#include "orvlib.h"

using orvtest::RgbImage;

namespace {

// Starts at -1 so that a begin callback that never ran can be told from one that was given 0.
// calls counts all three callbacks, which lets a refusal be checked with one comparison against
// zero.
struct ProgressLog {
    int begun = -1;
    int steps = 0;
    int ended = 0;
    int calls = 0;
};
// The callbacks are plain functions without a context argument, so their record has to be global.
// Load resets it before each read; a test that checks the record of a gifout call resets it first
// itself.
ProgressLog g_progress;

void OnBegin(int n) {
    g_progress.begun = n;
    ++g_progress.calls;
}
void OnStep() {
    ++g_progress.steps;
    ++g_progress.calls;
}
void OnEnd() {
    ++g_progress.ended;
    ++g_progress.calls;
}

// The zero fill matters to ReaderRefusals, which takes a biSize still at 0 as proof that gifinfo
// left the block alone. The memory is movable, so it must be locked before use, and the caller
// frees it.
HGLOBAL NewInfo() {
    return GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(orv::InfoBlock));
}

// An 8-bit image with a random table and a varied index pattern, masked to
// the given depth's range.
struct Image8 {
    HGLOBAL info = nullptr;
    uint8_t* pixels = nullptr;
    uint64_t bytes = 0;
    RgbImage picture;
};

// Pixels take one byte each whatever bits says; bits limits the index values and is stored in
// biBitCount. The same seed gives the same image, and the caller releases it with FreeImage.
Image8 MakeImage(int w, int h, int bits, unsigned seed) {
    Image8 im;
    im.info = NewInfo();
    auto* block = static_cast<orv::InfoBlock*>(GlobalLock(im.info));
    block->h.biSize = 40;
    block->h.biWidth = w;
    block->h.biHeight = h;
    block->h.biPlanes = 1;
    block->h.biBitCount = uint16_t(bits);
    unsigned s = seed;
    for (int i = 0; i < 256; ++i) {
        s = s * 1664525u + 1013904223u;
        block->colors[i] = {uint8_t(s >> 8), uint8_t(s >> 16), uint8_t(s >> 24), 0};
    }
    uint64_t stride = orv::RowBytes64(w, 8);
    im.bytes = stride * uint64_t(h);
    block->h.biSizeImage = uint32_t(im.bytes);
    im.pixels = orv::PixAlloc(im.bytes);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            s = s * 1664525u + 1013904223u;
            // A slow ramp plus noise of 0 to 7 from the top three bits of s, as the low bits of
            // such a generator repeat quickly. The modulo keeps the index in range: with 4 bits, x
            // 32, y 19 and noise 7 the sum is 16 + 57 + 7 = 80, giving index 0.
            im.pixels[uint64_t(y) * stride + x] =
                uint8_t(((x / 2) + y * 3 + int(s >> 29)) % (1 << bits));
        }
    // FromDib must read one byte per pixel, so it gets a copy of the header that says 8 bits,
    // while the block handed to gifout keeps the real depth.
    orv::InfoBlock eight = *block;
    eight.h.biBitCount = 8;
    im.picture = orvtest::FromDib(eight, im.pixels);
    GlobalUnlock(im.info);
    return im;
}

void FreeImage(Image8* im) {
    orv::PixFree(im->pixels, im->bytes);
    GlobalFree(im->info);
}

// gifinfo's result as a picture; the info block is left locked-free.
struct Loaded {
    // Load has already freed this buffer when it returns, so a test may only compare the pointer
    // with null; the decoded content lives in picture.
    BYTE* pixels = nullptr;
    orv::InfoBlock info{};
    RgbImage picture;
};

Loaded Load(const std::string& path, int warn) {
    Loaded l;
    HGLOBAL info = NewInfo();
    g_progress = ProgressLog();
    l.pixels = gifinfo(path.c_str(), info, warn, OnBegin, OnStep, OnEnd);
    // Copied even when gifinfo returned null, so that a refusal can be checked for an unchanged
    // block. After the unlock and free below only the copy may be used.
    l.info = *static_cast<orv::InfoBlock*>(GlobalLock(info));
    GlobalUnlock(info);
    GlobalFree(info);
    if (l.pixels) {
        orv::InfoBlock eight = l.info;
        eight.h.biBitCount = 8;
        l.picture = orvtest::FromDib(eight, l.pixels);
        orv::PixFree(l.pixels, l.info.h.biSizeImage);
    }
    return l;
}

std::string Shell(const std::string& path) {
    return "'" + orvtest::HostPath(path) + "'";
}

} // namespace

// Each image is written once and decoded by ImageMagick, giftopnm and gifinfo, so an error shared
// by the library's own writer and reader would still show. Width 17 also tests row padding, as it
// takes 20 bytes.
TEST(GifExports, WrittenFilesDecodeAlike) {
    struct Case {
        int w, h, bits, opaque, index;
    } cases[] = {
        {1, 1, 8, 1, 0},       {17, 5, 1, 1, 0},   {33, 20, 4, 2, 5},
        {640, 480, 8, 0, 200}, {4099, 3, 8, 1, 0},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        Image8 im = MakeImage(c.w, c.h, c.bits, unsigned(i) + 3);
        std::string path = orvtest::TempPath("out.gif");
        g_progress = ProgressLog();
        ASSERT_EQ(gifout(path.c_str(), im.info, im.pixels, BYTE(c.index), c.opaque, OnBegin, OnStep,
                         OnEnd),
                  1)
            << "row " << i;
        EXPECT_EQ(g_progress.begun, c.h) << "row " << i;
        EXPECT_EQ(g_progress.steps, c.h) << "row " << i;
        EXPECT_EQ(g_progress.ended, 1) << "row " << i;

        RgbImage magick, netpbm;
        // Turning alpha off makes pixels of the transparent index come out in their table colour,
        // as in the source picture.
        ASSERT_TRUE(
            orvtest::DecodeWith(orvtest::Magick(), path, &magick, "-alpha off -depth 8 ppm:-"))
            << "row " << i;
        EXPECT_EQ(orvtest::FirstDifference(magick, im.picture), "") << "row " << i;
        ASSERT_TRUE(orvtest::DecodeWith("giftopnm", path, &netpbm)) << "row " << i;
        EXPECT_EQ(orvtest::FirstDifference(netpbm, im.picture), "") << "row " << i;

        Loaded back = Load(path, 1);
        ASSERT_NE(back.pixels, nullptr) << "row " << i;
        EXPECT_EQ(orvtest::FirstDifference(back.picture, im.picture), "") << "row " << i;
        EXPECT_EQ(back.info.h.biSize, 40u);
        EXPECT_EQ(back.info.h.biWidth, c.w);
        EXPECT_EQ(back.info.h.biHeight, c.h);
        EXPECT_EQ(back.info.h.biPlanes, 1);
        EXPECT_EQ(back.info.h.biBitCount, c.bits) << "row " << i;
        EXPECT_EQ(back.info.h.biClrUsed, 1u << c.bits) << "row " << i;
        // Rows come back at one byte per pixel for each depth: 17 by 5 at 1 bit gives 20 * 5 = 100
        // bytes.
        EXPECT_EQ(back.info.h.biSizeImage, uint32_t(orv::RowBytes64(c.w, 8) * c.h));
        // The reader reports transparency through the resolution fields: X is 0 for an image
        // written with opaque 1, otherwise X is 1 and Y holds the transparent index. Row 2 (opaque
        // 2, index 5) reads back as 1 and 5.
        EXPECT_EQ(back.info.h.biXPelsPerMeter, c.opaque == 1 ? 0 : 1) << "row " << i;
        EXPECT_EQ(back.info.h.biYPelsPerMeter, c.opaque == 1 ? 0 : c.index) << "row " << i;
        EXPECT_EQ(g_progress.begun, c.h);
        EXPECT_EQ(g_progress.steps, c.h);
        EXPECT_EQ(g_progress.ended, 1);
        EXPECT_TRUE(orvtest::TakeMessageBoxes().empty());
        FreeImage(&im);
    }
}

// -8 answers an unsupported depth, -11 a side that is too large and -4 a missing info block. 65536
// is the first side that a GIF's 16-bit size field cannot hold.
TEST(GifExports, WriterRefusals) {
    struct Case {
        int w, h, bits;
        bool nullInfo;
        int result;
    } cases[] = {
        {5, 5, 24, false, -8},     {5, 5, 2, false, -8},      {5, 5, 0, false, -8},
        {70000, 2, 8, false, -11}, {2, 65536, 8, false, -11}, {5, 5, 8, true, -4},
    };
    std::string path = orvtest::TempPath("keep.gif");
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        // These bytes play the part of an existing file. They must survive, so the checks have to
        // come before the target is opened for writing.
        ASSERT_TRUE(orvtest::WriteFileBytes(path, {7, 7, 7}));
        Image8 im = MakeImage(5, 5, 8, 1);
        auto* block = static_cast<orv::InfoBlock*>(GlobalLock(im.info));
        // Just the header changes; the buffer still holds 5 by 5 pixels, so gifout must refuse
        // before it reads any by the claimed size.
        block->h.biWidth = c.w;
        block->h.biHeight = c.h;
        block->h.biBitCount = uint16_t(c.bits);
        GlobalUnlock(im.info);
        g_progress = ProgressLog();
        EXPECT_EQ(gifout(path.c_str(), c.nullInfo ? nullptr : im.info, im.pixels, 0, 1, OnBegin,
                         OnStep, OnEnd),
                  c.result)
            << "row " << i;
        EXPECT_EQ(g_progress.calls, 0) << "row " << i;
        EXPECT_EQ(orvtest::ReadFileBytes(path), std::vector<uint8_t>({7, 7, 7})) << "row " << i;
        FreeImage(&im);
    }
    // A target in a folder that does not exist.
    Image8 im = MakeImage(3, 3, 8, 1);
    std::string missing = orvtest::TempPath("nofolder") + "\\x.gif";
    EXPECT_EQ(gifout(missing.c_str(), im.info, im.pixels, 0, 1, OnBegin, OnStep, OnEnd), -1);
    FreeImage(&im);
}

TEST(GifExports, ReaderRefusals) {
    std::string path = orvtest::TempPath("bad.gif");
    // Six signature bytes and seven of screen descriptor, with no colour table. Alone it is a file
    // that ends before any image; with 0x3B, the trailer, it is a finished file without one.
    const std::vector<uint8_t> header = {'G', 'I', 'F', '8', '9', 'a', 2, 0, 2, 0, 0, 0, 0};
    struct Case {
        std::vector<uint8_t> bytes;
    } cases[] = {
        {{}},
        {{'G', 'I', 'F', '8', '8', 'a', 2, 0, 2, 0, 0, 0, 0, 0x2C}},
        {{'G', 'I', 'F', '8', '9', 'a', 0x40, 0x9C, 2, 0, 0, 0, 0}}, // 40000 wide
        {header},
        {{'G', 'I', 'F', '8', '9', 'a', 2, 0, 2, 0, 0, 0, 0, 0x3B}},
        {{'B', 'M', 0, 0}},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        ASSERT_TRUE(orvtest::WriteFileBytes(path, cases[i].bytes));
        Loaded l = Load(path, 1);
        EXPECT_EQ(l.pixels, nullptr) << "row " << i;
        EXPECT_EQ(l.info.h.biSize, 0u) << "row " << i; // info block left as it was
    }
    EXPECT_EQ(Load(orvtest::TempPath("missing.gif"), 1).pixels, nullptr);
    EXPECT_TRUE(orvtest::TakeMessageBoxes().empty());
}

// A file cut inside its pixel data: the decoded rows come back, the rest
// is zero, and the box is shown only when asked for.
TEST(GifExports, TruncatedFileWarns) {
    Image8 im = MakeImage(200, 100, 8, 9);
    std::string whole = orvtest::TempPath("whole.gif");
    ASSERT_EQ(gifout(whole.c_str(), im.info, im.pixels, 0, 1, OnBegin, OnStep, OnEnd), 1);
    std::vector<uint8_t> bytes = orvtest::ReadFileBytes(whole);
    // Half the file still covers the header and the 768-byte colour table, so the cut falls among
    // the pixel codes.
    bytes.resize(bytes.size() / 2);
    std::string cut = orvtest::TempPath("cut.gif");
    ASSERT_TRUE(orvtest::WriteFileBytes(cut, bytes));

    for (int warn : {1, 0}) {
        if (warn == 1) orvtest::ExpectMessageBox(IDOK);
        Loaded l = Load(cut, warn);
        ASSERT_NE(l.pixels, nullptr);
        std::vector<orvtest::MessageBoxRecord> boxes = orvtest::TakeMessageBoxes();
        if (warn == 1) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].caption, "Warning");
            EXPECT_EQ(boxes[0].text, "This Gif image was corrupted and may not look OK");
        } else {
            EXPECT_TRUE(boxes.empty());
        }
        EXPECT_EQ(g_progress.ended, 1);
        // Top rows as written, bottom rows zero (index 0's colour).
        const uint8_t* top = l.picture.at(0, 0);
        EXPECT_EQ(std::memcmp(top, im.picture.at(0, 0), 3), 0);
        int y = l.picture.height - 1;
        const orv::RgbQuad& zero = l.info.colors[0];
        const uint8_t* bottom = l.picture.at(l.picture.width - 1, y);
        EXPECT_EQ(bottom[0], zero.rgbRed);
        EXPECT_EQ(bottom[1], zero.rgbGreen);
        EXPECT_EQ(bottom[2], zero.rgbBlue);
        // One step per row would give 100, so a lower count shows that the read stopped early,
        // though the end callback still ran once.
        EXPECT_LT(g_progress.steps, 100);
    }
    FreeImage(&im);
}

// Files of the other encoders, read as ImageMagick reads their first frame.
TEST(GifExports, ReadsForeignFiles) {
    std::string ppm = orvtest::TempPath("src.ppm");
    RgbImage src(61, 47);
    for (int y = 0; y < src.height; ++y)
        for (int x = 0; x < src.width; ++x) {
            uint8_t* p = src.at(x, y);
            p[0] = uint8_t(x * 4);
            p[1] = uint8_t(y * 5);
            p[2] = uint8_t((x * y) & 255);
        }
    ASSERT_TRUE(orvtest::WritePpm(ppm, src));
    const std::string m = orvtest::Magick();
    const std::string cases[] = {
        m + " " + Shell(ppm) + " -colors 256 -interlace GIF $OUT",
        m + " " + Shell(ppm) + " -colors 16 GIF87:$OUT",
        "pnmquant 200 " + Shell(ppm) + " 2>/dev/null | ppmtogif > $OUT 2>/dev/null",
        m + " -delay 5 " + Shell(ppm) + " -colors 99 " + Shell(ppm) + " -negate -loop 0 $OUT",
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        std::string out = orvtest::TempPath("foreign.gif");
        std::string cmd = cases[i];
        // Replaces each $OUT until none is left; the loop ends only because the inserted path
        // contains no $OUT itself.
        for (size_t at; (at = cmd.find("$OUT")) != std::string::npos;)
            cmd.replace(at, 4, Shell(out));
        ASSERT_EQ(orvtest::RunTool(cmd), 0) << "row " << i;
        Loaded l = Load(out, 1);
        ASSERT_NE(l.pixels, nullptr) << "row " << i;
        RgbImage magick;
        // [0] asks ImageMagick for the first frame. Its decoding is the reference and not src,
        // because the encoders have already changed the colours.
        ASSERT_TRUE(orvtest::DecodeWith(m, out + "[0]", &magick, "-alpha off -depth 8 ppm:-"));
        EXPECT_EQ(orvtest::FirstDifference(l.picture, magick), "") << "row " << i;
        EXPECT_TRUE(orvtest::TakeMessageBoxes().empty());
    }
}
