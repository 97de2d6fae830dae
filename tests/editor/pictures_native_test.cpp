// The pictures the build draws for the program folder: the splash picture
// reads with the library's splash reader, and both pictures are BMP files
// that ImageMagick decodes to the same pixels.
#include <gtest/gtest.h>

#include <string>

#include "splashpic.h"
#include "image_util.h"
#include "oracle.h"

namespace {

std::string Picture(const char* name) {
    return std::string(ORV_PICTURES_DIR) + "/" + name;
}

} // namespace

TEST(Pictures, ReadLikeTheProgramAndLikeImageMagick) {
    struct Row {
        const char* name;
        int width, height, bits;
    };
    // The splash picture is 516 x 248 with 256 colours, as the splash
    // dialog's layout expects; the first-run picture is true colour.
    static const Row kRows[] = {
        {"blazer.kbm", 516, 248, 8},
        {"firsth.kbm", 480, 300, 24},
    };
    for (size_t i = 0; i < sizeof kRows / sizeof kRows[0]; ++i) {
        std::string path = Picture(kRows[i].name);
        std::vector<uint8_t> bytes = orvtest::ReadFileBytes(path);
        ASSERT_FALSE(bytes.empty()) << path;
        orvlib::SplashPicture picture;
        ASSERT_TRUE(orvlib::ReadSplashPicture(bytes.data(), bytes.size(), &picture)) << path;
        EXPECT_EQ(picture.info.h.biWidth, kRows[i].width) << "row " << i;
        EXPECT_EQ(picture.info.h.biHeight, kRows[i].height) << "row " << i;
        EXPECT_EQ(picture.info.h.biBitCount, kRows[i].bits) << "row " << i;
        orvtest::RgbImage ours = orvtest::FromDib(picture.info, picture.pixels);
        orvlib::FreeSplashPicture(&picture);
        orvtest::RgbImage theirs;
        ASSERT_TRUE(orvtest::DecodeWith(orvtest::Magick(), path, &theirs, "ppm:-")) << path;
        EXPECT_EQ(orvtest::FirstDifference(ours, theirs), "") << path;
    }
}
