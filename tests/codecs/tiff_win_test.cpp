/*
 * Checks the TIFF loader and saver against decoders that share none of their code: Netpbm tools,
 * tiffinfo and ImageMagick, run through the shell. For loading, a picture is turned into a TIFF by
 * such a tool or by the byte-level fixture, loaded, converted to an RgbImage and compared with a
 * reference. For saving, the saver's file is decoded by the tools first and by the loader
 * afterwards. The cases pass data through files in the temporary directory, some under fixed
 * names, so each case finishes with its file before the next one writes it.
 */
#include "codecs_test_util.h"
#include "tiff_fixture.h"

using namespace codectest;
using orvtest::RgbImage;

namespace {

// Gives the text after the first occurrence of the label, up to the end of that line. The label is
// cut off by its length, so it has to carry its colon and space: "Rows/Strip: " on a line ending
// in "Rows/Strip: 31" gives "31". A tag that tiffinfo doesn't print gives "", which callers use to
// check that a tag is absent.
std::string TiffTag(const std::string& file, const char* label) {
    std::string out = ShOutput("tiffinfo " + Q(file));
    size_t at = out.find(label);
    if (at == std::string::npos) return "";
    // Without a closing newline this is npos; the length computed from it is then huge and substr
    // cuts it at the end of the output.
    size_t end = out.find('\n', at);
    std::string line = out.substr(at + std::strlen(label), end - at - std::strlen(label));
    // Tools on Windows may end lines with CR LF, and the callers compare the text exactly, so what
    // remains of the line end has to go.
    while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    return line;
}

} // namespace

// Bilevel (both photometrics, fax and other codings, either fill order),
// palette, grey and RGB files, stripped and tiled, with every common
// compression, load with the pixels tifftopnm decodes; multi-page files give
// their first page.
TEST(TiffLoad, MatchesTifftopnmForEveryKind) {
    // Neither side is a multiple of 16: 45 = 2 * 16 + 13 and 37 = 2 * 16 + 5, so tiles are cut on
    // the right and at the bottom. A row of 45 pixels also ends inside a byte at 1, 2 and 4 bits.
    const int w = 45, h = 37;
    std::string src = orvtest::TempPath("src.ppm");
    ASSERT_TRUE(orvtest::WritePpm(src, TestPicture(w, h, 3)));
    // The second page of the two-page case. It is made with another pattern argument than src, so
    // that loading the wrong page shows as a difference.
    std::string other = orvtest::TempPath("other.ppm");
    ASSERT_TRUE(orvtest::WritePpm(other, TestPicture(w, h, 8)));
    std::string grey = orvtest::TempPath("grey.pgm");
    ASSERT_TRUE(Sh("ppmtopgm " + Q(src) + " > " + Q(grey)));
    std::string pbm = orvtest::TempPath("bw.pbm");
    ASSERT_TRUE(Sh("pgmtopbm -threshold " + Q(grey) + " > " + Q(pbm)));
    std::string q[4];
    // Colour counts that select the index width when pnmtotiff may choose among 1, 2, 4 and 8
    // bits: 2 colours fit 1 bit, 4 fit 2, 16 fit 4, and 200 need 8.
    const int counts[4] = {2, 4, 16, 200};
    for (int i = 0; i < 4; ++i) {
        q[i] = orvtest::TempPath("q" + std::to_string(i) + ".ppm");
        ASSERT_TRUE(orvtest::WritePpm(q[i], TestPicture(w, h, 4 + unsigned(i), counts[i])));
    }
    // The TIFFs from here on are sources for tiffcp, which reads TIFF and not PNM. They have to
    // exist before the loop runs the commands that name them.
    std::string rgb = orvtest::TempPath("rgb.tif");
    ASSERT_TRUE(Sh("pnmtotiff -truecolor " + Q(src) + " > " + Q(rgb)));
    std::string bw = orvtest::TempPath("bw.tif");
    ASSERT_TRUE(Sh("pnmtotiff " + Q(pbm) + " > " + Q(bw)));
    std::string pal = orvtest::TempPath("pal.tif");
    ASSERT_TRUE(Sh("pnmtotiff " + Q(q[3]) + " > " + Q(pal)));
    std::string gt = orvtest::TempPath("grey.tif");
    ASSERT_TRUE(Sh("pnmtotiff " + Q(grey) + " > " + Q(gt)));

    // One way of making a file, and what its loading must give. Two fields also choose the
    // reference decoder in the loop: a nonzero tolerance, or a name containing "alpha", sends the
    // case to ImageMagick instead of tifftopnm. Renaming a case or loosening its tolerance can
    // therefore change what it is compared with.
    struct Case {
        const char* name;
        // Some commands use the placeholder several times, and build an intermediate file by
        // adding a suffix to it, as in %o.src or %o.2.
        std::string command; // %o is the output file
        // The depth after loading, not the file's own: 2-bit files are expected at 4 bits, 16-bit
        // grey at 8 and 16-bit RGB at 24.
        int bits;
        // Largest difference allowed in a channel. It is 0 for lossless codings; JPEG gets 1 for
        // grey and 6 for RGB, since two decoders may round its transforms differently.
        int tolerance;
    } cases[] = {
        {"bilevel min-is-white", "pnmtotiff -miniswhite " + Q(pbm) + " > %o", 1, 0},
        {"bilevel min-is-black", "pnmtotiff -minisblack " + Q(pbm) + " > %o", 1, 0},
        {"bilevel PackBits", "pnmtotiff -packbits " + Q(pbm) + " > %o", 1, 0},
        {"bilevel LZW", "pnmtotiff -lzw " + Q(pbm) + " > %o", 1, 0},
        {"bilevel CCITT Group 3", "pnmtotiff -g3 " + Q(pbm) + " > %o", 1, 0},
        {"bilevel CCITT Group 3 2-D", "pnmtotiff -g3 -2d " + Q(pbm) + " > %o", 1, 0},
        {"bilevel CCITT Group 4", "pnmtotiff -g4 " + Q(pbm) + " > %o", 1, 0},
        {"bilevel CCITT Group 4 LSB first", "pnmtotiff -g4 -lsb2msb " + Q(pbm) + " > %o", 1, 0},
        {"bilevel CCITT Group 3 (tiffcp)", "tiffcp -c g3 " + Q(bw) + " %o", 1, 0},
        {"bilevel tiled", "tiffcp -t -w 16 -l 16 -c g4 " + Q(bw) + " %o", 1, 0},
        // Pictures 45 wide end inside their last tile at every depth below 8.
        {"bilevel tiled 32x16", "tiffcp -t -w 32 -l 16 " + Q(bw) + " %o", 1, 0},
        {"palette 2-bit tiled",
         "pnmtotiff -indexbits 1,2,4,8 " + Q(q[1]) + " > %o.src && tiffcp -t -w 16 -l 16 %o.src %o",
         4, 0},
        {"palette 4-bit tiled LZW",
         "pnmtotiff -indexbits 1,2,4,8 " + Q(q[2]) +
             " > %o.src && tiffcp -c lzw -t -w 32 -l 16 %o.src %o",
         4, 0},
        {"grey 2-bit tiled",
         "pamdepth 3 " + Q(grey) + " | pnmtotiff > %o.src && tiffcp -t -w 32 -l 8 %o.src %o", 4, 0},
        {"grey 4-bit tiled PackBits",
         "pamdepth 15 " + Q(grey) +
             " | pnmtotiff > %o.src && tiffcp -c packbits -t -w 16 -l 32 %o.src %o",
         4, 0},
        {"palette 1-bit", "pnmtotiff -indexbits 1,2,4,8 " + Q(q[0]) + " > %o", 1, 0},
        {"palette 2-bit", "pnmtotiff -indexbits 1,2,4,8 " + Q(q[1]) + " > %o", 4, 0},
        {"palette 4-bit", "pnmtotiff -indexbits 1,2,4,8 " + Q(q[2]) + " > %o", 4, 0},
        {"palette 8-bit", "pnmtotiff " + Q(q[3]) + " > %o", 8, 0},
        {"palette 8-bit LZW tiled", "tiffcp -c lzw -t -w 32 -l 16 " + Q(pal) + " %o", 8, 0},
        {"palette 8-bit PackBits", "tiffcp -c packbits " + Q(pal) + " %o", 8, 0},
        {"grey 8-bit", "pnmtotiff " + Q(grey) + " > %o", 8, 0},
        {"grey 8-bit deflate", "tiffcp -c zip " + Q(gt) + " %o", 8, 0},
        {"grey 8-bit JPEG", "tiffcp -c jpeg -r 16 " + Q(gt) + " %o", 8, 1},
        {"grey 4-bit", "pamdepth 15 " + Q(grey) + " | pnmtotiff > %o", 4, 0},
        {"grey 16-bit", "pamdepth 65535 " + Q(grey) + " | pnmtotiff > %o", 8, 0},
        {"RGB", "pnmtotiff -truecolor " + Q(src) + " > %o", 24, 0},
        {"RGB LZW with predictor", "pnmtotiff -truecolor -lzw -predictor 2 " + Q(src) + " > %o", 24,
         0},
        {"RGB deflate", "pnmtotiff -truecolor -flate " + Q(src) + " > %o", 24, 0},
        {"RGB PackBits", "tiffcp -c packbits " + Q(rgb) + " %o", 24, 0},
        {"RGB tiled LZW", "tiffcp -c lzw -t -w 16 -l 32 " + Q(rgb) + " %o", 24, 0},
        {"RGB separate planes", "tiffcp -p separate " + Q(rgb) + " %o", 24, 0},
        {"RGB JPEG (YCbCr)", "tiffcp -c jpeg -r 16 " + Q(rgb) + " %o", 24, 6},
        {"RGB JPEG tiled", "tiffcp -c jpeg -t -w 16 -l 16 " + Q(rgb) + " %o", 24, 6},
        {"RGB 16-bit", "pamdepth 65535 " + Q(src) + " | pnmtotiff -truecolor > %o", 24, 0},
        {"RGB (ImageMagick)", orvtest::Magick() + " " + Q(src) + " -compress lzw %o", 24, 0},
        {"RGB + alpha (ImageMagick)",
         orvtest::Magick() + " " + Q(src) + " " + Q(grey) +
             " -alpha off -compose copy-opacity -composite -compress zip %o",
         24, 0},
        {"grey + alpha (ImageMagick)",
         orvtest::Magick() + " " + Q(grey) + " " + Q(grey) +
             " -alpha off -compose copy-opacity -composite -compress RLE %o",
         8, 0},
        {"two pages: the first",
         "pnmtotiff -truecolor " + Q(other) + " > %o.2 && tiffcp " + Q(rgb) + " %o.2 %o", 24, 0},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        std::string file = orvtest::TempPath("case" + std::to_string(i) + ".tif");
        const std::string cmd = WithOutput(c.command, file);
        // A tool that fails ends the whole test here, with the command in the message, rather than
        // leaving the loader to be blamed for a bad file.
        ASSERT_TRUE(Sh(cmd)) << c.name << ": " << cmd;
        RgbImage expected;
        // tifftopnm cannot read JPEG-coded files and blends alpha into the
        // colours, where the loader drops it: ImageMagick decodes those.
        if (c.tolerance || std::strstr(c.name, "alpha"))
            ASSERT_TRUE(orvtest::DecodeWith(orvtest::Magick(), file, &expected, "ppm:-")) << c.name;
        else
            ASSERT_TRUE(orvtest::DecodeWith("tifftopnm", file, &expected)) << c.name;
        Loaded got(_TIFFLoad, file);
        ASSERT_NE(got.pixels, nullptr) << c.name;
        const orv::DibHeader& hd = got.header.h;
        EXPECT_EQ(hd.biWidth, w) << c.name;
        EXPECT_EQ(hd.biHeight, h) << c.name;
        EXPECT_EQ(hd.biBitCount, c.bits) << c.name;
        // The size has to be filled in and to count the row padding. DIB rows are padded to four
        // bytes: 45 pixels at 24 bits take 135 bytes, stored as 136, and 37 rows make 5032.
        EXPECT_EQ(hd.biSizeImage, orv::RowBytes64(w, c.bits) * h) << c.name;
        RgbImage picture = Picture(got.header, got.pixels, hd.biBitCount, true);
        EXPECT_LE(MaxDiff(picture, expected), c.tolerance)
            << c.name << " " << FirstDifference(picture, expected);
        // Comes after the comparison, because the picture is built from the loader's pixels.
        EXPECT_EQ(got.release(), "") << c.name;
    }
}

// LZW files span several strips of about 64 KB, the last one short; colour
// and grey samples are stored as horizontal differences, palette indices as
// they are. Independent decoders and the reader give the picture back.
TEST(TiffSave, LzwStripsAndPrediction) {
    // The two 8-bit cases differ only in their colour table, so they show that the choice of
    // predictor follows the table and not the depth.
    struct Case {
        const char* name;
        Dib dib;
        const char* predictor; // as tiffinfo names it, "" when absent
        // The most rows that fit in 65536 bytes, limited to the height. At 24 bits a row is 701 *
        // 3 = 2103 bytes, which gives 31 rows, so 157 rows make five full strips and one of 2. At
        // 8 bits it is 65536 / 701 = 93, leaving a second strip of 64. At 4 bits a row is 351
        // bytes and 186 would fit, so the whole picture is one strip of 157.
        const char* rowsPerStrip;
    } cases[] = {
        {"24-bit", ToDib24(TestPicture(701, 157, 3)), "horizontal differencing 2 (0x2)", "31"},
        {"8-bit grey", IndexedDib(701, 157, 8, GreyRamp(256)), "horizontal differencing 2 (0x2)",
         "93"},
        {"8-bit palette", IndexedDib(701, 157, 8, ColourTable(256)), "", "93"},
        {"4-bit", IndexedDib(701, 157, 4, ColourTable(16)), "", "157"},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        InfoHandle info;
        info.set(c.dib.info);
        // The saver takes a pointer to writable pixels; working on a copy keeps the original to
        // compare with.
        std::vector<uint8_t> pixels = c.dib.pixels;
        std::string file = orvtest::TempPath("lzw.tif");
        // 5 is the TIFF compression number of LZW, and 1 is the saver's result for success.
        ASSERT_EQ(_TIFFSave(file.c_str(), info.h, pixels.data(), 5), 1) << c.name;
        // Differencing done in place in the caller's buffer would show here.
        EXPECT_EQ(pixels, c.dib.pixels) << c.name;
        // For the palette cases the expected text is "", which requires that tiffinfo prints no
        // predictor at all.
        EXPECT_EQ(TiffTag(file, "Predictor: "), c.predictor) << c.name;
        EXPECT_EQ(TiffTag(file, "Rows/Strip: "), c.rowsPerStrip) << c.name;
        RgbImage expected = Picture(c.dib);
        RgbImage back;
        ASSERT_TRUE(orvtest::DecodeWith("tifftopnm", file, &back)) << c.name;
        EXPECT_EQ(FirstDifference(back, expected), "") << c.name;
        if (*c.predictor) {
            // A second decoder for the differenced samples.
            ASSERT_TRUE(orvtest::DecodeWith(orvtest::Magick(), file, &back, "ppm:-")) << c.name;
            EXPECT_EQ(FirstDifference(back, expected), "") << c.name;
        }
        // The loader comes after the independent decoders: a mistake shared by saver and loader
        // would cancel out in a round trip between the two alone.
        Loaded again(_TIFFLoad, file);
        ASSERT_NE(again.pixels, nullptr) << c.name;
        EXPECT_EQ(FirstDifference(
                      Picture(again.header, again.pixels, c.dib.info.h.biBitCount, true), expected),
                  "")
            << c.name;
    }
    EXPECT_TRUE(orvtest::TakeMessageBoxes().empty());
}

// Every depth with every compression the preferences offer comes back from
// tifftopnm as the picture, and tiffinfo names the compression chosen.
TEST(TiffSave, CompressionValuesRoundTrip) {
    struct Image {
        const char* name;
        Dib dib;
    };
    // The same two colours in both orders. A saver that took index 0 for black whatever the table
    // says would return one of the two images inverted.
    std::vector<orv::RgbQuad> blackWhite = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    std::vector<orv::RgbQuad> whiteBlack = {{255, 255, 255, 0}, {0, 0, 0, 0}};
    Image images[] = {
        {"1-bit black/white", IndexedDib(45, 21, 1, blackWhite)},
        {"1-bit white/black", IndexedDib(45, 21, 1, whiteBlack)},
        {"1-bit two colours", IndexedDib(45, 21, 1, ColourTable(2))},
        {"4-bit", IndexedDib(45, 21, 4, ColourTable(16))},
        {"8-bit palette", IndexedDib(45, 21, 8, ColourTable(256))},
        {"8-bit grey", IndexedDib(45, 21, 8, GreyRamp(256))},
        {"24-bit", ToDib24(TestPicture(45, 21, 6))},
    };
    // The value is both the saver's argument and the number in the TIFF compression tag. The last
    // flag marks the fax codings, which store one bit per pixel and so must be refused for the
    // other depths.
    struct Compression {
        int value;
        const char* scheme; // as tiffinfo names it
        bool bilevelOnly;
    } compressions[] = {
        {1, "None", false},           {5, "LZW", false},
        {32773, "PackBits", false},   {2, "CCITT RLE", true},
        {32771, "CCITT RLE/W", true}, {3, "CCITT Group 3", true},
        {4, "CCITT Group 4", true},
    };
    // Seven images with seven compressions make 49 saves. The four fax codings are refused for the
    // four images deeper than 1 bit, so 16 saves must fail and 33 must succeed.
    for (const Image& im : images) {
        for (const Compression& c : compressions) {
            std::string what = std::string(im.name) + " / " + c.scheme;
            const Dib& dib = im.dib;
            InfoHandle info;
            info.set(dib.info);
            std::vector<uint8_t> pixels = dib.pixels;
            std::string file = orvtest::TempPath("s.tif");
            // The target already exists with known contents: a refused save has to leave them
            // alone, and a successful one has to replace them.
            const std::vector<uint8_t> old = {'o', 'l', 'd'};
            ASSERT_TRUE(orvtest::WriteFileBytes(file, old));
            int bits = dib.info.h.biBitCount;
            int result = _TIFFSave(file.c_str(), info.h, pixels.data(), c.value);
            // Read back before the result is looked at, so the header must be unchanged after a
            // refused save too. The comparison covers the whole block with its colour table, and
            // would catch entries swapped or turned black and white for a fax file.
            orv::InfoBlock after = info.get();
            EXPECT_EQ(std::memcmp(&after, &dib.info, sizeof after), 0) << what;
            EXPECT_EQ(pixels, dib.pixels) << what;
            // Refusal means result 0 and the old bytes still in place. There is no new file to
            // decode, so the remaining checks are skipped.
            if (c.bilevelOnly && bits != 1) {
                EXPECT_EQ(result, 0) << what;
                EXPECT_EQ(orvtest::ReadFileBytes(file), old) << what;
                continue;
            }
            ASSERT_EQ(result, 1) << what;
            // The whole rest of the line is compared, which tells "CCITT RLE" from "CCITT RLE/W".
            EXPECT_EQ(TiffTag(file, "Compression Scheme: "), c.scheme) << what;
            RgbImage back;
            ASSERT_TRUE(orvtest::DecodeWith("tifftopnm", file, &back)) << what;
            RgbImage expected = Picture(dib);
            if (c.bilevelOnly && dib.info.colors[0].rgbRed != dib.info.colors[1].rgbRed &&
                std::string(im.name) == "1-bit two colours") {
                // Fax codings are black and white: the darker entry is black.
                bool firstDark = dib.info.colors[0].rgbRed * 3 + dib.info.colors[0].rgbGreen * 6 +
                                     dib.info.colors[0].rgbBlue <=
                                 dib.info.colors[1].rgbRed * 3 + dib.info.colors[1].rgbGreen * 6 +
                                     dib.info.colors[1].rgbBlue;
                // Only the table of this copy changes; the pixel indices stay, and dib keeps its
                // colours for the next compression. Darkness is weighed 3 : 6 : 1 for red, green
                // and blue: full blue weighs 255 and a red of 100 weighs 300, so the blue entry
                // would turn black. On a tie entry 0 does.
                orv::InfoBlock bwInfo = dib.info;
                bwInfo.colors[firstDark ? 0 : 1] = orv::RgbQuad{0, 0, 0, 0};
                bwInfo.colors[firstDark ? 1 : 0] = orv::RgbQuad{255, 255, 255, 0};
                expected = Picture(bwInfo, dib.pixels.data(), 1, false);
            }
            EXPECT_EQ(FirstDifference(back, expected), "") << what;
            // The loader is held to the same picture as tifftopnm, which for two colours in a fax
            // coding is the black and white one, and it must return the depth that was saved.
            Loaded again(_TIFFLoad, file);
            ASSERT_NE(again.pixels, nullptr) << what;
            EXPECT_EQ(again.header.h.biBitCount, bits) << what;
            EXPECT_EQ(FirstDifference(Picture(again.header, again.pixels, bits, true), expected),
                      "")
                << what;
        }
    }
    EXPECT_TRUE(orvtest::TakeMessageBoxes().empty());
}

// Tiles whose width is not a multiple of 16, which libtiff reads but will not
// write: at 1, 2 and 4 bits each tile after the first starts inside a byte of
// the picture's row. The loaded picture is the one the file was made from,
// and the one tifftopnm decodes (its palette colours rounded down, hence one
// level apart at most).
TEST(TiffLoad, TilesOfNonstandardWidthAtEveryDepth) {
    // Tile widths whose bit length is no whole number of bytes: 12 pixels at 1 bit are 12 bits, 18
    // at 2 bits are 36, and 15 at 4 bits are 60. The picture 45 wide with tiles of 12 has four
    // tiles across, the last holding 9 real columns.
    struct Case {
        uint16_t bits, photometric;
        uint32_t tileWidth, tileLength, width, height;
        int loadedBits;
    } cases[] = {
        {1, 1, 12, 8, 45, 19, 1}, {1, 1, 4, 4, 13, 5, 1},  {2, 1, 18, 8, 45, 19, 4},
        {2, 3, 6, 4, 37, 11, 4},  {4, 1, 9, 8, 41, 13, 4}, {4, 3, 15, 16, 45, 19, 4},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        std::string what = "case " + std::to_string(i) + ": " + std::to_string(c.bits) +
                           "-bit, tile " + std::to_string(c.tileWidth) + "x" +
                           std::to_string(c.tileLength);
        // Both the file and the expected picture come from this one formula, so no decoder is
        // needed to know the right answer. The remainder keeps values within the depth: at 4 bits,
        // x = 9 and y = 1 give 63 + 3 + 1 + 0 = 67, stored as 3.
        auto sample = [&](uint32_t x, uint32_t y, unsigned) {
            return (x * 7 + y * 3 + x / 5 + (x * y) % 3) % (1u << c.bits);
        };
        std::string file = orvtest::TempPath("tile" + std::to_string(i) + ".tif");
        ASSERT_TRUE(orvtest::WriteFileBytes(
            file,
            tifffixture::Make(
                {c.width, c.height, c.bits, 1, c.photometric, c.tileWidth, c.tileLength}, sample)))
            << what;
        RgbImage made(int(c.width), int(c.height));
        for (uint32_t y = 0; y < c.height; ++y)
            for (uint32_t x = 0; x < c.width; ++x) {
                uint8_t* p = made.at(int(x), int(y));
                // Grey values are stretched so that the largest sample becomes 255. The division
                // is exact, because 255 is a multiple of 1, 3 and 15: a 2-bit sample of 2 gives
                // 170 and a 4-bit sample of 7 gives 119.
                if (c.photometric == 3)
                    tifffixture::PaletteColour(sample(x, y, 0), p);
                else
                    p[0] = p[1] = p[2] = uint8_t(sample(x, y, 0) * 255 / ((1u << c.bits) - 1));
            }
        RgbImage reference;
        ASSERT_TRUE(orvtest::DecodeWith("tifftopnm", file, &reference)) << what;
        // Checks the fixture itself before the loader is judged by it. Index 1 of the map has a
        // red of 4099 out of 65535, which is 15.95 at 8 bits: rounded it is 16, cut off it is 15,
        // hence the allowance of 1 for palettes.
        EXPECT_LE(MaxDiff(reference, made), c.photometric == 3 ? 1 : 0) << what;
        Loaded got(_TIFFLoad, file);
        ASSERT_NE(got.pixels, nullptr) << what;
        EXPECT_EQ(got.header.h.biBitCount, c.loadedBits) << what;
        // No allowance here: the loader has to round palette entries just as PaletteColour does.
        EXPECT_EQ(FirstDifference(Picture(got.header, got.pixels, c.loadedBits, true), made), "")
            << what;
        EXPECT_EQ(got.release(), "") << what;
    }
    EXPECT_TRUE(orvtest::TakeMessageBoxes().empty());
}

// One rule for every format: alpha is dropped and the colour kept. The same
// partly transparent picture loads with the same colours from a PNG and from
// TIFF files with unassociated alpha, at 8 and 16 bits, interleaved or in
// separate planes, as ImageMagick writes them; none is darkened by its alpha.
// A TIFF with associated alpha stores colours already multiplied by alpha,
// and those stored colours are what it loads with.
TEST(TiffLoad, AlphaIsDroppedAsInPng) {
    const int w = 41, h = 27;
    RgbImage picture = TestPicture(w, h, 12);
    std::string src = orvtest::TempPath("alpha-src.ppm");
    ASSERT_TRUE(orvtest::WritePpm(src, picture));
    // Alpha from 0 at the left edge to opaque at the right.
    std::string alpha = orvtest::TempPath("alpha.pgm");
    // ImageMagick's gradient runs down the image, so it is made 27 wide and 41 high and then
    // turned by a quarter, which gives 41 by 27 with alpha changing along each row.
    ASSERT_TRUE(Sh(orvtest::Magick() + " -size " + std::to_string(h) + "x" + std::to_string(w) +
                   " gradient:black-white -rotate 90 -depth 8 " + Q(alpha)));
    // The alpha is read back from the file instead of being computed, so the premultiplied colours
    // below use the very values that ImageMagick wrote.
    RgbImage alphaPicture;
    ASSERT_TRUE(orvtest::ReadPnm(alpha, &alphaPicture));
    // Confirms the quarter turn, since the loop below looks up alpha at the picture's own
    // coordinates.
    ASSERT_EQ(alphaPicture.width, w);
    // A command prefix, complete once output options and a file name follow; the space at its end
    // matters. The grey image becomes the alpha channel of the colour image, whose colours are not
    // altered.
    std::string withAlpha = orvtest::Magick() + " " + Q(src) + " " + Q(alpha) +
                            " -alpha off -compose copy-opacity -composite ";
    std::string png = orvtest::TempPath("alpha.png");
    ASSERT_TRUE(Sh(withAlpha + Q(png)));
    // Sets the rule the TIFF cases are held to. The gradient includes alpha 0, so colour under
    // fully transparent pixels has to survive as well.
    Loaded fromPng(PNGLoad, png);
    ASSERT_NE(fromPng.pixels, nullptr);
    EXPECT_EQ(FirstDifference(Picture(fromPng.header, fromPng.pixels, 24, true), picture), "")
        << "PNG";

    RgbImage premultiplied = picture;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int k = 0; k < 3; ++k) {
                // Multiplies by alpha / 255 and rounds to nearest by adding 127: a colour of 100
                // under alpha 130 gives 13127 / 255 = 51, where plain division would give 50.
                // Alpha 255 leaves the colour as it is and alpha 0 makes it 0.
                uint8_t* p = premultiplied.at(x, y) + k;
                *p = uint8_t((*p * alphaPicture.at(x, y)[0] + 127) / 255);
            }
    struct Case {
        const char* name;
        std::string command; // %o is the output file
        // Points at one of the two pictures above, which therefore have to outlive the table.
        const RgbImage* expected;
        int tolerance;
    } cases[] = {
        {"8-bit", withAlpha + "-compress lzw %o", &picture, 0},
        {"16-bit", withAlpha + "-depth 16 -compress zip %o", &picture, 0},
        {"8-bit, separate planes", withAlpha + "-interlace plane %o", &picture, 0},
        {"16-bit, separate planes", withAlpha + "-depth 16 -interlace plane -compress lzw %o",
         &picture, 0},
        // ImageMagick multiplies in its own precision before rounding. (Its
        // associated alpha in separate planes multiplies the colour twice.)
        {"8-bit associated", withAlpha + "-define tiff:alpha=associated %o", &premultiplied, 1},
        {"16-bit associated", withAlpha + "-depth 16 -define tiff:alpha=associated %o",
         &premultiplied, 1},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        std::string file = orvtest::TempPath("alpha" + std::to_string(i) + ".tif");
        const std::string cmd = WithOutput(c.command, file);
        ASSERT_TRUE(Sh(cmd)) << c.name << ": " << cmd;
        Loaded got(_TIFFLoad, file);
        ASSERT_NE(got.pixels, nullptr) << c.name;
        // The 16-bit files load at 24 bits too. Widening an 8-bit sample multiplies it by 257, so
        // 200 is stored as 51400 and scales back to exactly 200; that is why the unassociated
        // 16-bit cases need no tolerance.
        EXPECT_EQ(got.header.h.biBitCount, 24) << c.name;
        RgbImage loaded = Picture(got.header, got.pixels, 24, true);
        EXPECT_LE(MaxDiff(loaded, *c.expected), c.tolerance)
            << c.name << " " << FirstDifference(loaded, *c.expected);
        EXPECT_EQ(got.release(), "") << c.name;
    }
    EXPECT_TRUE(orvtest::TakeMessageBoxes().empty());
}
