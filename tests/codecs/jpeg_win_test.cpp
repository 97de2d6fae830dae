#include "codecs_test_util.h"

using namespace codectest;
using orvtest::RgbImage;

// Grey, YCbCr (subsampled or not), RGB, CMYK with the Adobe marker,
// progressive and arithmetic-coded files load with the pixels djpeg decodes.
TEST(JpegLoad, MatchesDjpegForEveryKind) {
    const int w = 53, h = 29;
    std::string src = orvtest::TempPath("src.ppm");
    ASSERT_TRUE(orvtest::WritePpm(src, TestPicture(w, h, 2)));
    std::string grey = orvtest::TempPath("grey.pgm");
    ASSERT_TRUE(Sh("ppmtopgm " + Q(src) + " > " + Q(grey)));
    std::string m = orvtest::Magick();
    struct Case {
        const char* name;
        std::string command; // %o is the output file
        bool grey;
    } cases[] = {
        {"grey", "cjpeg -quality 90 " + Q(grey) + " > %o", true},
        {"grey from colour", "cjpeg -grayscale " + Q(src) + " > %o", true},
        {"grey progressive", "cjpeg -progressive " + Q(grey) + " > %o", true},
        {"YCbCr 4:2:0", "cjpeg -quality 85 " + Q(src) + " > %o", false},
        {"YCbCr 4:4:4", "cjpeg -sample 1x1 " + Q(src) + " > %o", false},
        {"YCbCr 4:2:2 restart markers", "cjpeg -sample 2x1 -restart 1 " + Q(src) + " > %o", false},
        {"YCbCr progressive", "cjpeg -progressive " + Q(src) + " > %o", false},
        {"YCbCr arithmetic", "cjpeg -arithmetic " + Q(src) + " > %o", false},
        {"RGB", "cjpeg -rgb " + Q(src) + " > %o", false},
        {"ImageMagick YCbCr", m + " " + Q(src) + " -quality 80 %o", false},
        {"ImageMagick progressive", m + " " + Q(src) + " -interlace JPEG %o", false},
        {"ImageMagick CMYK (Adobe)", m + " " + Q(src) + " -colorspace CMYK %o", false},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        std::string file = orvtest::TempPath("case" + std::to_string(i) + ".jpg");
        ASSERT_TRUE(Sh(WithOutput(c.command, file))) << c.name;
        RgbImage expected;
        ASSERT_TRUE(orvtest::DecodeWith("djpeg -pnm", file, &expected)) << c.name;
        Loaded got(JPEGLoad, file);
        ASSERT_NE(got.pixels, nullptr) << c.name;
        const orv::DibHeader& hd = got.header.h;
        EXPECT_EQ(hd.biWidth, w) << c.name;
        EXPECT_EQ(hd.biHeight, h) << c.name;
        EXPECT_EQ(hd.biBitCount, c.grey ? 8 : 24) << c.name;
        EXPECT_EQ(hd.biSizeImage, orv::RowBytes64(w, hd.biBitCount) * h) << c.name;
        if (c.grey) {
            EXPECT_EQ(hd.biClrUsed, 256u) << c.name;
            for (int k = 0; k < 256; ++k)
                ASSERT_TRUE(got.header.colors[k].rgbRed == k &&
                            got.header.colors[k].rgbGreen == k && got.header.colors[k].rgbBlue == k)
                    << c.name << ": entry " << k;
        }
        RgbImage picture = Picture(got.header, got.pixels, hd.biBitCount, true);
        EXPECT_LE(MaxDiff(picture, expected), 1)
            << c.name << " " << FirstDifference(picture, expected);
        EXPECT_EQ(got.release(), "") << c.name;
    }
}

// The quality reaches the file (ImageMagick reads it back from the tables),
// djpeg gives back the picture the right way up within what the quality
// allows, and the image handed in is left alone.
TEST(JpegSave, QualityAndSmoothingReachTheFile) {
    RgbImage pic = SmoothPicture(64, 48);
    Dib dib = ToDib24(pic);
    InfoHandle info;
    info.set(dib.info);
    const Dib before = dib;
    struct Case {
        int quality;
        int smoothing;
        int identified;  // what identify -format %Q says
        double meanDiff; // bound on the mean sample difference to the picture
    } cases[] = {
        {100, 1, 100, 3},
        {95, 1, 95, 4},
        {75, 1, 75, 8},
        {50, 1, 50, 10},
        {10, 1, 10, 25},
        {90, 100, 90, 30},
        {90, 0, 90, 5},
        {90, 250, 90, 30}, // smoothing past the library's range
                           // is clamped, not passed on
        {500, 1, 100, 3},  // quality past 100 is 100
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        std::string file = orvtest::TempPath("q" + std::to_string(i) + ".jpg");
        ASSERT_EQ(JPEGSave(file.c_str(), info.h, dib.pixels.data(), c.quality, c.smoothing), 1)
            << "row " << i;
        EXPECT_EQ(ShOutput("identify -format %Q " + Q(file)), std::to_string(c.identified))
            << "row " << i;
        RgbImage back;
        ASSERT_TRUE(orvtest::DecodeWith("djpeg -pnm", file, &back)) << "row " << i;
        EXPECT_LE(MeanDiff(back, pic), c.meanDiff) << "row " << i;
        Loaded again(JPEGLoad, file);
        ASSERT_NE(again.pixels, nullptr) << "row " << i;
        EXPECT_LE(MaxDiff(Picture(again.header, again.pixels, 24, true), back), 1) << "row " << i;
    }
    orv::InfoBlock after = info.get();
    EXPECT_EQ(std::memcmp(&after, &before.info, sizeof after), 0);
    EXPECT_EQ(dib.pixels, before.pixels);
}

// An 8-bit image with a grey table becomes a one-channel file; one with a
// colour table is written in colour through its table.
TEST(JpegSave, EightBitImages) {
    struct Case {
        std::vector<orv::RgbQuad> table;
        const char* colourspace;
    } cases[] = {{GreyRamp(256), "Gray"}, {GreyRamp(16), "Gray"}, {ColourTable(16), "sRGB"}};
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        Dib dib = IndexedDib(40, 30, 8, cases[i].table);
        InfoHandle info;
        info.set(dib.info);
        std::string file = orvtest::TempPath("e" + std::to_string(i) + ".jpg");
        ASSERT_EQ(JPEGSave(file.c_str(), info.h, dib.pixels.data(), 100, 0), 1) << "row " << i;
        EXPECT_EQ(ShOutput("identify -format %[colorspace] " + Q(file)), cases[i].colourspace)
            << "row " << i;
        RgbImage back;
        ASSERT_TRUE(orvtest::DecodeWith("djpeg -pnm", file, &back)) << "row " << i;
        if (std::string(cases[i].colourspace) == "Gray") {
            EXPECT_LE(MeanDiff(back, Picture(dib)), 4) << "row " << i;
        } else {
            // Through the table, the same file as the 24-bit picture gives.
            Dib wide = ToDib24(Picture(dib));
            InfoHandle wideInfo;
            wideInfo.set(wide.info);
            std::string file24 = orvtest::TempPath("e24.jpg");
            ASSERT_EQ(JPEGSave(file24.c_str(), wideInfo.h, wide.pixels.data(), 100, 0), 1);
            EXPECT_EQ(orvtest::ReadFileBytes(file), orvtest::ReadFileBytes(file24)) << "row " << i;
        }
    }
}
