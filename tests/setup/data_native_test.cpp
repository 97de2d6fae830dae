// The data files the installer ships beside the programs: pictures and
// sample images as the payload table describes them, read by independent
// tools; the read-me as rich text; the help text answering every context
// number the editor passes to WinHelp.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "image_util.h"
#include "oracle.h"

namespace {

std::string DataFile(const char* name) {
    return std::string(ORV_DATA_DIR) + "/" + name;
}

uint32_t Le(const std::vector<uint8_t>& b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | b[at + size_t(i)];
    return v;
}

TEST(ShippedData, PicturesAndSamplesAreWhatTheTableSays) {
    struct Row {
        const char* name;
        int width, height, bits;
    };
    // BMP files under their own extensions.
    static const Row kRows[] = {
        {"blazer.kbm", 516, 248, 8},
        {"stop.kbm", 100, 100, 4},
        {"example.bmp", 320, 240, 24},
    };
    for (size_t i = 0; i < sizeof kRows / sizeof kRows[0]; ++i) {
        const Row& r = kRows[i];
        std::vector<uint8_t> bytes = orvtest::ReadFileBytes(DataFile(r.name));
        ASSERT_GE(bytes.size(), 54u) << r.name;
        EXPECT_EQ('B', bytes[0]) << r.name;
        EXPECT_EQ('M', bytes[1]) << r.name;
        EXPECT_EQ(bytes.size(), Le(bytes, 2, 4)) << r.name;
        EXPECT_EQ(uint32_t(r.width), Le(bytes, 18, 4)) << r.name;
        EXPECT_EQ(uint32_t(r.height), Le(bytes, 22, 4)) << r.name;
        EXPECT_EQ(uint32_t(r.bits), Le(bytes, 28, 2)) << r.name;
        EXPECT_EQ(0u, Le(bytes, 30, 4)) << r.name << " is not compressed";
        // Two independent readers see the same picture.
        orvtest::RgbImage netpbm, magick;
        ASSERT_TRUE(orvtest::DecodeWith("bmptopnm", DataFile(r.name), &netpbm)) << r.name;
        // At 8 bits a sample: ImageMagick would write a 4-bit picture at 4.
        ASSERT_TRUE(orvtest::DecodeWith(orvtest::Magick(), "bmp:" + DataFile(r.name), &magick,
                                        "-depth 8 ppm:-"))
            << r.name;
        EXPECT_EQ(r.width, netpbm.width) << r.name;
        EXPECT_TRUE(netpbm == magick) << r.name;
    }
    orvtest::RgbImage giflib, magick;
    ASSERT_TRUE(orvtest::DecodeWith("giftopnm", DataFile("example.gif"), &giflib));
    ASSERT_TRUE(orvtest::DecodeWith(orvtest::Magick(), DataFile("example.gif"), &magick, "ppm:-"));
    EXPECT_EQ(200, giflib.width);
    EXPECT_EQ(150, giflib.height);
    EXPECT_TRUE(giflib == magick);
}

TEST(ShippedData, ReadmeIsRichText) {
    std::ifstream in(DataFile("readme.wri"), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string rtf = text.str();
    ASSERT_EQ(0u, rtf.find("{\\rtf1\\ansi")) << "not rich text";
    int depth = 0;
    for (size_t i = 0; i < rtf.size(); ++i) {
        if (rtf[i] == '\\') {
            ++i; // an escaped brace or backslash
        } else if (rtf[i] == '{') {
            ++depth;
        } else if (rtf[i] == '}') {
            --depth;
            EXPECT_TRUE(depth > 0 || i + 2 >= rtf.size()) << "group closed early at " << i;
        }
    }
    EXPECT_EQ(0, depth);
}

// Every context number the editor's dialogs open (the literal numbers passed
// to Help and the named constants of them) has its topic.
TEST(ShippedData, HelpAnswersEveryContextTheEditorUses) {
    std::set<unsigned> topics;
    std::ifstream help(orvtest::SourcePath("data/help/topics.txt"));
    std::string line;
    while (std::getline(help, line))
        if (line.compare(0, 6, "topic ") == 0) topics.insert(unsigned(std::stoul(line.substr(6))));
    // The contexts of the editor's Help buttons and Help command.
    const std::set<unsigned> documented = {256, 277, 278, 279, 293, 310, 322, 323,
                                           326, 353, 354, 356, 357, 358, 360};
    EXPECT_EQ(documented, topics);
    const std::regex literal(R"(\bHelp\((\d+)\))");
    const std::regex constant(R"(Help\w*Context\w*\s*=\s*(\d+))");
    std::set<unsigned> used;
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(orvtest::SourcePath("editor"))) {
        if (entry.path().extension() != ".cpp") continue;
        std::ifstream source(entry.path());
        std::stringstream text;
        text << source.rdbuf();
        std::string code = text.str();
        for (const std::regex* r : {&literal, &constant})
            for (std::sregex_iterator m(code.begin(), code.end(), *r), end; m != end; ++m) {
                unsigned context = unsigned(std::stoul((*m)[1]));
                used.insert(context);
                EXPECT_TRUE(topics.count(context))
                    << entry.path() << " opens help context " << context << ", which has no topic";
            }
    }
    EXPECT_GE(used.size(), 5u) << "the editor's help calls were not found";
}

} // namespace
