// Photographs come upright: files carrying each of the eight orientations,
// made by the independent tools (exiftool for the EXIF blocks of JPEG and
// PNG files, ImageMagick and tiffset for the TIFF tag), load through the
// modules as ImageMagick turns them, and what is saved carries no
// orientation to be applied again.
#include "codecs_test_util.h"

using namespace codectest;
using orvtest::RgbImage;

namespace {

// ImageMagick's names of the orientations 1-8.
const char* const kOrientNames[] = {"top-left", "top-right", "bottom-right", "bottom-left",
                                    "left-top", "right-top", "right-bottom", "left-bottom"};

// The picture the JPEG or TIFF module loaded (rows top row first, at the
// depth the header states).
RgbImage LoadedPicture(const Loaded& got) {
    return Picture(got.header, got.pixels, got.header.h.biBitCount, true);
}

// ImageMagick's own turn of a picture by orientation o: the picture given
// the orientation, then turned upright by -auto-orient.
bool MagickTurned(const RgbImage& stored, int o, RgbImage* out) {
    std::string in = orvtest::TempPath("stored.ppm");
    if (!orvtest::WritePpm(in, stored)) return false;
    return orvtest::DecodeWith(orvtest::Magick(), in, out,
                               std::string("-orient ") + kOrientNames[o - 1] +
                                   " -auto-orient -depth 8 ppm:-");
}

std::string Copy(const std::string& from, const std::string& name) {
    std::string to = orvtest::TempPath(name);
    CopyFileA(from.c_str(), to.c_str(), FALSE);
    return to;
}

// The file given orientation o by exiftool (its EXIF block written anew, the
// picture data untouched).
bool WithExif(const std::string& file, int o) {
    return Sh("exiftool -q -overwrite_original -n -Orientation=" + std::to_string(o) + " " +
              Q(file));
}

struct Format {
    const char* ext;
    LoadFn load;
};

} // namespace

// JPEG: the same compressed picture with each orientation. Against our own
// decode of the file without the block, turned by ImageMagick, the result
// must be exact; against ImageMagick's decode with -auto-orient, equal in
// size and within the one level that separates the two builds' decoders.
TEST(Orientation, JpegEveryOrientation) {
    ASSERT_TRUE(orvtest::ToolAvailable("exiftool"));
    for (bool grey : {false, true}) {
        std::string src = orvtest::TempPath("orient-src.ppm");
        ASSERT_TRUE(orvtest::WritePpm(src, TestPicture(37, 22, 5)));
        std::string base = orvtest::TempPath("orient-base.jpg");
        ASSERT_TRUE(Sh("cjpeg -quality 90 " + std::string(grey ? "-grayscale " : "") + Q(src) +
                       " > " + Q(base)));
        Loaded plain(JPEGLoad, base);
        ASSERT_NE(plain.pixels, nullptr);
        const RgbImage stored = LoadedPicture(plain);
        for (int o = 1; o <= 8; ++o) {
            std::string file = Copy(base, "orient" + std::to_string(o) + ".jpg");
            ASSERT_TRUE(WithExif(file, o)) << o;
            Loaded got(JPEGLoad, file);
            ASSERT_NE(got.pixels, nullptr) << o;
            EXPECT_EQ(got.header.h.biBitCount, grey ? 8 : 24) << o;
            RgbImage ours = LoadedPicture(got), turned, magick;
            ASSERT_TRUE(MagickTurned(stored, o, &turned)) << o;
            EXPECT_EQ(orvtest::FirstDifference(ours, turned), "") << "orientation " << o;
            ASSERT_TRUE(orvtest::DecodeWith(orvtest::Magick(), file, &magick,
                                            "-auto-orient -depth 8 ppm:-"));
            EXPECT_EQ(ours.width, magick.width) << o;
            EXPECT_EQ(ours.height, magick.height) << o;
            EXPECT_LE(MaxDiff(ours, magick), 1) << "orientation " << o;
            EXPECT_EQ(got.release(), "") << o;
        }
    }
}

// PNG: exiftool's eXIf chunk (ImageMagick writes no orientation into a PNG
// and ignores the chunk when reading, so its turn of our plain decode is the
// reference), for colour and palette files.
TEST(Orientation, PngEveryOrientation) {
    ASSERT_TRUE(orvtest::ToolAvailable("exiftool"));
    for (const char* kind : {"", "-colors 50 -type palette "}) {
        std::string src = orvtest::TempPath("orient-src.ppm");
        ASSERT_TRUE(orvtest::WritePpm(src, TestPicture(29, 18, 3)));
        std::string base = orvtest::TempPath("orient-base.png");
        ASSERT_TRUE(Sh(orvtest::Magick() + " " + Q(src) + " " + kind + Q(base)));
        Loaded plain(PNGLoad, base);
        ASSERT_NE(plain.pixels, nullptr);
        const RgbImage stored = Picture(plain.header, plain.pixels, 24, true);
        for (int o = 1; o <= 8; ++o) {
            std::string file = Copy(base, "orient" + std::to_string(o) + ".png");
            ASSERT_TRUE(WithExif(file, o)) << o;
            ASSERT_EQ(ShOutput("exiftool -s3 -n -Orientation " + Q(file)), std::to_string(o));
            Loaded got(PNGLoad, file);
            ASSERT_NE(got.pixels, nullptr) << o;
            EXPECT_EQ(got.header.h.biBitCount, plain.header.h.biBitCount) << o;
            RgbImage turned;
            ASSERT_TRUE(MagickTurned(stored, o, &turned)) << o;
            EXPECT_EQ(orvtest::FirstDifference(Picture(got.header, got.pixels, 24, true), turned),
                      "")
                << kind << "orientation " << o;
            EXPECT_EQ(got.release(), "") << o;
        }
    }
}

// TIFF: the Orientation tag as ImageMagick writes it, and set by tiffset on
// files of every reading path (bilevel, palette and grey rows kept at their
// depth, colour, and 16-bit colour through the library's RGBA interface).
TEST(Orientation, TiffEveryOrientation) {
    std::string src = orvtest::TempPath("orient-src.ppm");
    ASSERT_TRUE(orvtest::WritePpm(src, TestPicture(27, 14, 9)));
    for (int o = 1; o <= 8; ++o) {
        std::string file = orvtest::TempPath("orient-im" + std::to_string(o) + ".tif");
        ASSERT_TRUE(Sh(orvtest::Magick() + " " + Q(src) + " -orient " + kOrientNames[o - 1] +
                       " -compress lzw " + Q(file)));
        RgbImage magick;
        ASSERT_TRUE(
            orvtest::DecodeWith(orvtest::Magick(), file, &magick, "-auto-orient -depth 8 ppm:-"));
        Loaded got(_TIFFLoad, file);
        ASSERT_NE(got.pixels, nullptr) << o;
        EXPECT_EQ(orvtest::FirstDifference(LoadedPicture(got), magick), "") << "orientation " << o;
        EXPECT_EQ(got.release(), "") << o;
    }
    const char* const kKinds[] = {
        "-type bilevel -depth 1",
        "-colors 12 -type palette -depth 4",
        "-colorspace gray -depth 8",
        "-depth 8",
        "-depth 16",
    };
    for (const char* kind : kKinds) {
        std::string base = orvtest::TempPath("orient-base.tif");
        ASSERT_TRUE(Sh(orvtest::Magick() + " " + Q(src) + " " + kind + " " + Q(base))) << kind;
        Loaded plain(_TIFFLoad, base);
        ASSERT_NE(plain.pixels, nullptr) << kind;
        const RgbImage stored = LoadedPicture(plain);
        for (int o = 1; o <= 8; ++o) {
            std::string file = Copy(base, "orient-set" + std::to_string(o) + ".tif");
            ASSERT_TRUE(Sh("tiffset -s 274 " + std::to_string(o) + " " + Q(file))) << o;
            Loaded got(_TIFFLoad, file);
            ASSERT_NE(got.pixels, nullptr) << kind << " " << o;
            EXPECT_EQ(got.header.h.biBitCount, plain.header.h.biBitCount) << kind << " " << o;
            RgbImage turned;
            ASSERT_TRUE(MagickTurned(stored, o, &turned)) << o;
            EXPECT_EQ(orvtest::FirstDifference(LoadedPicture(got), turned), "")
                << kind << " orientation " << o;
            EXPECT_EQ(got.release(), "") << o;
        }
    }
}

// A turned photograph saved in each format holds the upright pixels and no
// orientation that would turn it again.
TEST(Orientation, SavedFilesCarryNoOrientation) {
    std::string src = orvtest::TempPath("orient-src.ppm");
    ASSERT_TRUE(orvtest::WritePpm(src, TestPicture(21, 12, 4)));
    std::string photo = orvtest::TempPath("orient-photo.jpg");
    ASSERT_TRUE(Sh("cjpeg -quality 95 " + Q(src) + " > " + Q(photo)));
    ASSERT_TRUE(WithExif(photo, 6));
    Loaded got(JPEGLoad, photo);
    ASSERT_NE(got.pixels, nullptr);
    const RgbImage upright = LoadedPicture(got);
    ASSERT_EQ(upright.width, 12);
    ASSERT_EQ(upright.height, 21);
    Dib dib = ToDib24(upright);
    InfoHandle info;
    info.set(dib.info);
    struct Case {
        const char* ext;
        std::function<int(const std::string&)> save;
        LoadFn load;
        double meanTolerance; // what the format's loss allows
    } cases[] = {
        {"png",
         [&](const std::string& f) { return PNGSave(f.c_str(), info.h, dib.pixels.data(), 6, 0); },
         PNGLoad, 0},
        {"tif",
         [&](const std::string& f) { return _TIFFSave(f.c_str(), info.h, dib.pixels.data(), 5); },
         _TIFFLoad, 0},
        {"jpg",
         [&](const std::string& f) {
             return JPEGSave(f.c_str(), info.h, dib.pixels.data(), 100, 0);
         },
         JPEGLoad, 8},
    };
    for (const Case& c : cases) {
        std::string out = orvtest::TempPath(std::string("orient-saved.") + c.ext);
        ASSERT_EQ(c.save(out), 1) << c.ext;
        // exiftool prints nothing for a file without the tag; a TIFF file
        // states the stored order, 1.
        std::string tag = ShOutput("exiftool -s3 -n -Orientation " + Q(out));
        EXPECT_TRUE(tag.empty() || tag == "1") << c.ext << ": " << tag;
        RgbImage magick;
        ASSERT_TRUE(
            orvtest::DecodeWith(orvtest::Magick(), out, &magick, "-auto-orient -depth 8 ppm:-"));
        EXPECT_EQ(magick.width, 12) << c.ext;
        EXPECT_EQ(magick.height, 21) << c.ext;
        Loaded back(c.load, out);
        ASSERT_NE(back.pixels, nullptr) << c.ext;
        // A picture of the wrong shape gives no mean at all (9999).
        EXPECT_LE(MeanDiff(Picture(back.header, back.pixels, 24, true), upright), c.meanTolerance)
            << c.ext;
        EXPECT_EQ(back.release(), "") << c.ext;
    }
}
