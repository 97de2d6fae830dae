#include "codecs_test_util.h"
#include "spare_load.h"

using namespace codectest;

namespace {

struct Format {
    const char* name;
    LoadFn load;
    std::string (*write)(const Dib&, const std::string&); // a valid file of ours
};

std::string WritePng(const Dib& d, const std::string& path) {
    InfoHandle info;
    info.set(d.info);
    std::vector<uint8_t> px = d.pixels;
    return PNGSave(path.c_str(), info.h, px.data(), 6, 0) == 1 ? path : "";
}
std::string WriteJpeg(const Dib& d, const std::string& path) {
    InfoHandle info;
    info.set(d.info);
    std::vector<uint8_t> px = d.pixels;
    return JPEGSave(path.c_str(), info.h, px.data(), 80, 0) == 1 ? path : "";
}
std::string WriteTiff(const Dib& d, const std::string& path) {
    InfoHandle info;
    info.set(d.info);
    std::vector<uint8_t> px = d.pixels;
    return _TIFFSave(path.c_str(), info.h, px.data(), 5) == 1 ? path : "";
}

const Format kFormats[] = {
    {"PNG", PNGLoad, WritePng},
    {"JPEG", JPEGLoad, WriteJpeg},
    {"TIFF", _TIFFLoad, WriteTiff},
};

// Loads a file silently, then with messages: a refused file shows exactly one
// box only when asked to, an accepted one none, and a refusal leaves the info
// block as it was. Returns whether the file loaded.
bool CheckLoad(const Format& f, const std::string& file, const std::string& what) {
    orv::InfoBlock marked{};
    marked.h.biWidth = 77;
    marked.colors[3].rgbRed = 5;
    bool loaded = false;
    for (int messages : {0, 1}) {
        InfoHandle info;
        info.set(marked);
        if (messages == 1 && !loaded) orvtest::ExpectMessageBox(IDOK);
        BYTE* pixels = f.load(file.c_str(), info.h, messages);
        if (messages == 0) loaded = pixels != nullptr;
        EXPECT_EQ(pixels != nullptr, loaded) << what << ": same result both times";
        std::vector<orvtest::MessageBoxRecord> boxes = orvtest::TakeMessageBoxes();
        if (pixels) {
            EXPECT_EQ(BufferProblem(pixels, info.get()), "") << what;
            EXPECT_TRUE(boxes.empty()) << what;
        } else {
            orv::InfoBlock after = info.get();
            EXPECT_EQ(std::memcmp(&after, &marked, sizeof after), 0) << what;
            EXPECT_EQ(boxes.size(), messages == 1 ? 1u : 0u) << what;
        }
    }
    return loaded;
}

} // namespace

// Missing, empty, foreign, truncated and damaged files: never a crash, null
// for what cannot be read, a box only when the caller asks for messages.
TEST(CodecModules, DamagedFilesAreRefusedQuietly) {
    Dib dib = ToDib24(TestPicture(70, 50, 11));
    for (const Format& f : kFormats) {
        std::string good = f.write(dib, orvtest::TempPath(std::string("good.") + f.name));
        ASSERT_FALSE(good.empty()) << f.name;
        std::vector<uint8_t> bytes = orvtest::ReadFileBytes(good);
        EXPECT_TRUE(CheckLoad(f, good, std::string(f.name) + " intact"));
        std::string missing = orvtest::TempPath("missing.img");
        EXPECT_FALSE(CheckLoad(f, missing, std::string(f.name) + " missing"));

        std::string file = orvtest::TempPath("bad.img");
        // Cut short: nothing, inside the signature, inside the header, in the
        // middle of the data, just before the end.
        for (size_t keep : {size_t(0), size_t(3), size_t(20), bytes.size() / 2, bytes.size() - 3}) {
            if (std::string(f.name) == "TIFF" && keep == bytes.size() - 3) continue;
            ASSERT_TRUE(orvtest::WriteFileBytes(
                file, std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(keep))));
            EXPECT_FALSE(
                CheckLoad(f, file, std::string(f.name) + " cut to " + std::to_string(keep)));
        }
        std::vector<uint8_t> junk(4000);
        for (size_t i = 0; i < junk.size(); ++i)
            junk[i] = uint8_t(i * 131 + (i >> 3));
        ASSERT_TRUE(orvtest::WriteFileBytes(file, junk));
        EXPECT_FALSE(CheckLoad(f, file, std::string(f.name) + " junk"));

        // Damage anywhere: whatever loads must be a sound buffer, whatever
        // does not must fail quietly.
        uint32_t s = 12345;
        for (int round = 0; round < 60; ++round) {
            std::vector<uint8_t> bad = bytes;
            for (int k = 0; k < 1 + round % 4; ++k) {
                s ^= s << 13;
                s ^= s >> 17;
                s ^= s << 5;
                size_t at = round < 30 ? s % std::min<size_t>(bad.size(), 200) : s % bad.size();
                bad[at] = uint8_t(s >> 24);
            }
            ASSERT_TRUE(orvtest::WriteFileBytes(file, bad));
            CheckLoad(f, file, std::string(f.name) + " damaged round " + std::to_string(round));
        }
    }
}

// Headers that claim more than the file holds or the system allows are
// refused before anything is allocated for them.
TEST(CodecModules, OversizedHeadersAreRefused) {
    // PNG: IHDR of 60000 x 60000 (past the buffer cap) with a correct CRC.
    std::string file = orvtest::TempPath("big.png");
    ASSERT_TRUE(Sh(orvtest::Magick() + " -size 1x1 xc:red " + Q(file)));
    std::vector<uint8_t> png = orvtest::ReadFileBytes(file);
    ASSERT_GT(png.size(), 33u);
    for (int i = 0; i < 2; ++i)
        orv::StoreLE32(&png[16 + 4 * i], 0x60EA0000u); // 60000 big-endian
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 12; i < 29; ++i) {
        crc ^= png[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    crc ^= 0xFFFFFFFFu;
    png[29] = uint8_t(crc >> 24), png[30] = uint8_t(crc >> 16), png[31] = uint8_t(crc >> 8),
    png[32] = uint8_t(crc);
    ASSERT_TRUE(orvtest::WriteFileBytes(file, png));
    EXPECT_FALSE(CheckLoad(kFormats[0], file, "PNG 60000 x 60000"));

    // JPEG: a frame header of 65500 x 65500.
    std::string jpg = orvtest::TempPath("big.jpg");
    ASSERT_TRUE(Sh(orvtest::Magick() + " -size 8x8 xc:red " + Q(jpg)));
    std::vector<uint8_t> j = orvtest::ReadFileBytes(jpg);
    for (size_t i = 0; i + 8 < j.size(); ++i)
        if (j[i] == 0xFF && (j[i + 1] == 0xC0 || j[i + 1] == 0xC2)) {
            j[i + 5] = j[i + 7] = 0xFF;
            j[i + 6] = j[i + 8] = 0xDC;
            break;
        }
    ASSERT_TRUE(orvtest::WriteFileBytes(jpg, j));
    EXPECT_FALSE(CheckLoad(kFormats[1], jpg, "JPEG 65500 x 65500"));

    // TIFF: 60000 x 60000 claimed over a few bytes of strip data.
    std::string tif = orvtest::TempPath("big.tif");
    ASSERT_FALSE(WriteTiff(ToDib24(TestPicture(8, 8, 1)), tif).empty());
    ASSERT_TRUE(Sh("tiffset -s 256 60000 " + Q(tif) + " && tiffset -s 257 60000 " + Q(tif)));
    EXPECT_FALSE(CheckLoad(kFormats[2], tif, "TIFF 60000 x 60000"));
}

// A failed save reports 0 and leaves the old file as it was, with no
// temporary file left beside it.
TEST(CodecModules, FailedSavesKeepTheOldFile) {
    Dib dib = ToDib24(TestPicture(20, 10, 2));
    std::string dir = orvtest::TempPath("keep");
    CreateDirectoryA(dir.c_str(), nullptr);
    std::string target = dir + "\\old.img";
    const std::vector<uint8_t> old = {'o', 'l', 'd'};
    InfoHandle info;
    info.set(dib.info);
    std::vector<uint8_t> px = dib.pixels;
    std::string folder = dir + "\\folder.img";
    CreateDirectoryA(folder.c_str(), nullptr);
    struct Case {
        const char* name;
        std::function<int()> save;
    } cases[] = {
        {"PNG without pixels", [&] { return PNGSave(target.c_str(), info.h, nullptr, 9, 0); }},
        {"JPEG without pixels", [&] { return JPEGSave(target.c_str(), info.h, nullptr, 75, 1); }},
        {"TIFF without pixels", [&] { return _TIFFSave(target.c_str(), info.h, nullptr, 5); }},
        {"PNG without info", [&] { return PNGSave(target.c_str(), nullptr, px.data(), 9, 0); }},
        {"TIFF CCITT of 24 bits", [&] { return _TIFFSave(target.c_str(), info.h, px.data(), 4); }},
        {"TIFF unknown compression",
         [&] { return _TIFFSave(target.c_str(), info.h, px.data(), 7); }},
        // The new file is complete, but cannot take the place of a folder.
        {"PNG over a folder", [&] { return PNGSave(folder.c_str(), info.h, px.data(), 9, 0); }},
        {"JPEG over a folder", [&] { return JPEGSave(folder.c_str(), info.h, px.data(), 75, 1); }},
        {"TIFF over a folder", [&] { return _TIFFSave(folder.c_str(), info.h, px.data(), 5); }},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        ASSERT_TRUE(orvtest::WriteFileBytes(target, old));
        EXPECT_EQ(cases[i].save(), 0) << cases[i].name;
        EXPECT_EQ(orvtest::ReadFileBytes(target), old) << cases[i].name;
        WIN32_FIND_DATAA found;
        HANDLE h = FindFirstFileA((dir + "\\*.tmp").c_str(), &found);
        EXPECT_EQ(h, INVALID_HANDLE_VALUE) << cases[i].name << ": " << found.cFileName;
        if (h != INVALID_HANDLE_VALUE) FindClose(h);
        EXPECT_EQ(GetFileAttributesA(folder.c_str()) & FILE_ATTRIBUTE_DIRECTORY,
                  DWORD(FILE_ATTRIBUTE_DIRECTORY));
    }
    EXPECT_TRUE(orvtest::TakeMessageBoxes().empty());
}

// PNGLoadInto and JPEGLoadInto offered a buffer full of garbage give exactly
// the plain loaders' header and pixels, at widths whose rows need padding
// and widths whose rows do not; a buffer too small is left alone.
TEST(CodecModules, LoadsIntoASpareBufferEqualPlainLoads) {
    struct Case {
        const char* name;
        orvtest::PlainLoadFn plain;
        orvtest::SpareLoadFn into;
        std::string (*write)(const Dib&, const std::string&);
    } const cases[] = {{"PNG", PNGLoad, PNGLoadInto, WritePng},
                       {"JPEG", JPEGLoad, JPEGLoadInto, WriteJpeg}};
    for (const Case& c : cases)
        for (int width : {1, 3, 4, 33, 64, 257}) {
            Dib dib = ToDib24(TestPicture(width, 19, unsigned(width)));
            const std::string file =
                c.write(dib, orvtest::TempPath(std::string("spare.") + c.name));
            ASSERT_FALSE(file.empty()) << c.name;
            // A PNG row is inflated with its filter byte in place: where the
            // padding has no room for that byte, each row needs one more.
            const SIZE_T row = SIZE_T(width) * 3, stride = (row + 3) & ~SIZE_T(3);
            const SIZE_T extra =
                std::string(c.name) == "PNG" && row + 1 > stride ? (row + 1 - stride) * 19 : 0;
            EXPECT_EQ(orvtest::SpareLoadProblem(c.plain, c.into, file, extra), "")
                << c.name << " " << width;
        }
}
