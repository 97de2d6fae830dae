#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "image_util.h"
#include "orv/bytes.h"
#include "document/settings_core.h"

namespace {

using scan::Settings;

std::vector<uint8_t> Serialize(const Settings& s) {
    std::vector<uint8_t> out(scan::kSettingsFileBytes);
    scan::SerializeSettings(s, out.data());
    return out;
}

int32_t IntAt(const std::vector<uint8_t>& b, size_t off) {
    return int32_t(orv::LoadLE32(&b[off]));
}

void PutInt(std::vector<uint8_t>* b, size_t off, int32_t v) {
    orv::StoreLE32(&(*b)[off], uint32_t(v));
}

void PutText(std::vector<uint8_t>* b, size_t off, const char* text) {
    std::memcpy(&(*b)[off], text, std::strlen(text) + 1);
}

// A settings file as another run could have left it: every integer valid but
// none at its default, and text fields with old bytes after the terminator.
std::vector<uint8_t> UsedFile() {
    std::vector<uint8_t> b(scan::kSettingsFileBytes, 0);
    const int32_t ints[][2] = {
        {0, 0},   {4, 1},    {8, 0x1234}, {12, 77},   {16, -5},   {20, 2500}, {56, 200},
        {60, 55}, {64, 40},  {68, 3},     {72, 6},    {76, 2},    {80, 1},    {84, 0},
        {88, 7},  {860, -4}, {864, 10},   {868, 800}, {872, 600}, {876, 120}, {880, 90},
    };
    for (auto& field : ints)
        PutInt(&b, size_t(field[0]), field[1]);
    for (int i = 0; i < 8; ++i)
        PutInt(&b, 24 + 4 * size_t(i), i & 1);
    std::memset(&b[92], 'x', 256);
    PutText(&b, 92, "D:\\Pictures");
    std::memset(&b[348], 'y', 512);
    PutText(&b, 348, "D:\\Pictures\\cat.gif");
    b[348 + 511] = 0;
    PutText(&b, 884, "D:\\Pictures\\");
    PutText(&b, 884 + 4 * 256, "C:\\Scans\\");
    return b;
}

TEST(Settings, DefaultsAreTheShippedValues) {
    Settings s;
    scan::DefaultSettings(&s);
    std::vector<uint8_t> b = Serialize(s);
    ASSERT_EQ(b.size(), 2164u);
    const struct {
        size_t offset;
        int32_t value;
    } ints[] = {{0, 1},    {4, 1},     {8, 0},    {12, 0},    {16, 0},    {20, 100},  {56, 0},
                {60, 100}, {64, 1},    {68, 0},   {72, 0},    {76, 0},    {80, 3},    {84, 1},
                {88, 1},   {860, 102}, {864, 82}, {868, 716}, {872, 520}, {876, 100}, {880, 100}};
    for (size_t i = 0; i < sizeof ints / sizeof ints[0]; ++i)
        EXPECT_EQ(IntAt(b, ints[i].offset), ints[i].value) << "row " << i;
    for (size_t off = 24; off < 56; off += 4)
        EXPECT_EQ(IntAt(b, off), 0) << "association " << off;
    EXPECT_STREQ(reinterpret_cast<const char*>(&b[92]), "C:\\");
    EXPECT_STREQ(reinterpret_cast<const char*>(&b[348]),
                 "C:\\Program files\\Orvane Scanner\\firsth.kbm");
    for (size_t off = 884; off < 2164; ++off)
        ASSERT_EQ(b[off], 0) << "folder history " << off;
}

TEST(Settings, BuiltDefaultFileIsTheDefaults) {
    std::vector<uint8_t> file = orvtest::ReadFileBytes(ORV_DEFAULT_SETTINGS);
    Settings s;
    scan::DefaultSettings(&s);
    EXPECT_EQ(file, Serialize(s));
}

TEST(Settings, RoundTripKeepsEveryByte) {
    std::vector<uint8_t> file = UsedFile();
    Settings s;
    scan::DefaultSettings(&s);
    EXPECT_EQ(scan::ParseSettings(file.data(), file.size(), &s), 26);
    EXPECT_EQ(s.transparentIndex, 0x34);
    EXPECT_EQ(s.reserved, -5);
    EXPECT_EQ(s.formatCode, 7);
    EXPECT_STREQ(s.lastFile, "D:\\Pictures\\cat.gif");
    EXPECT_STREQ(s.folderHistory[4], "C:\\Scans\\");
    // Only the low byte of the index is meaningful; the rest is written back
    // cleared.
    file[9] = 0;
    EXPECT_EQ(Serialize(s), file);
}

TEST(Settings, ChangedFieldsChangeOnlyTheirBytes) {
    std::vector<uint8_t> file = UsedFile();
    file[9] = 0;
    Settings s;
    scan::DefaultSettings(&s);
    scan::ParseSettings(file.data(), file.size(), &s);
    // The same last file again keeps the old bytes after its terminator.
    scan::SetSettingsText(s.lastFile, sizeof s.lastFile, "D:\\Pictures\\cat.gif");
    EXPECT_EQ(Serialize(s), file);

    s.maximised = 1;
    s.windowRect[2] = 1024;
    scan::SetSettingsText(s.lastFile, sizeof s.lastFile, "E:\\a.bmp");
    std::vector<uint8_t> out = Serialize(s);
    std::vector<size_t> changed;
    for (size_t i = 0; i < out.size(); ++i)
        if (out[i] != file[i]) changed.push_back(i);
    std::vector<size_t> expected = {84, 868, 869};
    // The new last file and the cleared rest of the older, longer text.
    for (size_t i = 348; i < 348 + 512; ++i)
        if (i - 348 >= 8 ? file[i] != 0 : file[i] != uint8_t("E:\\a.bmp"[i - 348]))
            expected.push_back(i);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(changed, expected);
    EXPECT_EQ(IntAt(out, 84), 1);
    EXPECT_EQ(IntAt(out, 868), 1024);
    EXPECT_STREQ(reinterpret_cast<const char*>(&out[348]), "E:\\a.bmp");
}

TEST(Settings, ShortFileKeepsTheFieldsItDoesNotReach) {
    const std::vector<uint8_t> file = UsedFile();
    const struct {
        size_t size;
        int fields; // fields taken
    } cases[] = {{0, 0},    {3, 0},     {4, 1},     {59, 7},    {60, 8},    {91, 15},
                 {92, 16},  {347, 16},  {348, 17},  {859, 17},  {875, 18},  {876, 19},
                 {884, 21}, {1139, 21}, {1140, 22}, {2163, 25}, {2164, 26}, {3000, 26}};
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        std::vector<uint8_t> data(file.begin(),
                                  file.begin() + std::min(cases[i].size, file.size()));
        data.resize(cases[i].size, 0);
        Settings s;
        scan::DefaultSettings(&s);
        scan::SetSettingsText(s.lastDirectory, sizeof s.lastDirectory, "C:\\Program Dir");
        EXPECT_EQ(scan::ParseSettings(data.data(), data.size(), &s), cases[i].fields)
            << "row " << i;
        size_t n = cases[i].size;
        EXPECT_EQ(s.backgroundOption, n >= 4 ? 0 : 1) << "row " << i;
        EXPECT_EQ(s.associations[1], n >= 56 ? 1 : 0) << "row " << i;
        EXPECT_EQ(s.jpegQuality, n >= 64 ? 55 : 100) << "row " << i;
        EXPECT_EQ(s.formatCode, n >= 92 ? 7 : 1) << "row " << i;
        EXPECT_STREQ(s.lastDirectory, n >= 348 ? "D:\\Pictures" : "C:\\Program Dir") << "row " << i;
        EXPECT_EQ(s.windowRect[0], n >= 876 ? -4 : 102) << "row " << i;
        EXPECT_STREQ(s.folderHistory[0], n >= 1140 ? "D:\\Pictures\\" : "") << "row " << i;
        EXPECT_STREQ(s.folderHistory[4], n >= 2164 ? "C:\\Scans\\" : "") << "row " << i;
    }
}

TEST(Settings, OutOfRangeValuesBecomeDefaults) {
    const struct {
        size_t offset;
        int32_t value;
        size_t checkOffset; // where the serialized result is read
        int32_t expected;
    } cases[] = {
        {8, -1, 8, 255},
        {12, 0x7FFFFF05, 12, 5},
        {56, 256, 56, 0},
        {56, -1, 56, 0},
        {20, -1, 20, 100},
        {20, 30001, 20, 100},
        {20, 30000, 20, 30000},
        {60, 4, 60, 100},
        {60, 101, 60, 100},
        {60, 5, 60, 5},
        {64, 0, 64, 1},
        {64, 101, 64, 1},
        {68, 4, 68, 0},
        {68, -1, 68, 0},
        {72, 7, 72, 0},
        {76, 3, 76, 0},
        {80, 4, 80, 3},
        {80, -1, 80, 3},
        {88, 0, 88, 1},
        {88, 9, 88, 1},
        {88, 8, 88, 8},
        {876, 9, 876, 100},
        {876, 501, 876, 100},
        {880, INT32_MIN, 880, 100},
        {880, 500, 880, 500},
        {860, INT32_MIN, 860, 102},
        {872, INT32_MAX, 872, 520},
        {872, INT32_MAX, 860, 102},
        {864, -100000, 864, -100000},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        Settings s;
        scan::DefaultSettings(&s);
        std::vector<uint8_t> file = Serialize(s);
        PutInt(&file, cases[i].offset, cases[i].value);
        scan::ParseSettings(file.data(), file.size(), &s);
        EXPECT_EQ(IntAt(Serialize(s), cases[i].checkOffset), cases[i].expected) << "row " << i;
    }
}

TEST(Settings, UnterminatedTextsEndInsideTheirFields) {
    const struct {
        size_t offset;
        size_t bytes;
    } fields[] = {{92, 256}, {348, 512}, {884, 256}, {884 + 4 * 256, 256}};
    Settings s;
    scan::DefaultSettings(&s);
    std::vector<uint8_t> file(scan::kSettingsFileBytes, 'A');
    scan::ParseSettings(file.data(), file.size(), &s);
    std::vector<uint8_t> out = Serialize(s);
    const char* texts[] = {s.lastDirectory, s.lastFile, s.folderHistory[0], s.folderHistory[4]};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(std::strlen(texts[i]), fields[i].bytes - 1) << "row " << i;
        EXPECT_EQ(out[fields[i].offset + fields[i].bytes - 1], 0) << "row " << i;
        EXPECT_EQ(out[fields[i].offset], 'A') << "row " << i;
    }
}

TEST(Settings, LongTextIsCutToTheField) {
    struct {
        char field[256];
        char guard[16];
    } b;
    std::memset(b.guard, 0x5A, sizeof b.guard);
    std::string path(511, 'p');
    scan::SetSettingsText(b.field, sizeof b.field, path.c_str());
    EXPECT_EQ(std::string(b.field), std::string(255, 'p'));
    for (char c : b.guard)
        EXPECT_EQ(c, 0x5A);
    scan::SetSettingsText(b.field, sizeof b.field, nullptr);
    EXPECT_STREQ(b.field, "");
}

} // namespace
