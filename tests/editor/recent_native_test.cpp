// The list of recent files: its file read as hostile input, the order of
// the list, and the menu texts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "imageio/recent_core.h"

namespace {

scan::RecentFiles Parse(const std::string& text) {
    scan::RecentFiles list;
    list.count = -1;
    scan::ParseRecentFiles(reinterpret_cast<const uint8_t*>(text.data()), text.size(), &list);
    return list;
}

std::string Paths(const scan::RecentFiles& list) {
    std::string out;
    for (int i = 0; i < list.count; ++i)
        out += std::to_string(list.files[i].code) + ":" + list.files[i].path + ";";
    return out;
}

} // namespace

TEST(RecentFiles, FileLinesAreCheckedOneByOne) {
    struct Row {
        const char* name;
        std::string text;
        const char* paths;
    };
    const std::string longPath(511, 'a'), tooLong(512, 'a');
    const Row kRows[] = {
        {"empty", "", ""},
        {"one, LF", "1\tc:\\a.bmp\n", "1:c:\\a.bmp;"},
        {"CRLF and no last break", "3\tc:\\a.jpg\r\n7\tc:\\b.png", "3:c:\\a.jpg;7:c:\\b.png;"},
        {"blank lines", "\n\r\n2\tc:\\a.gif\n\n", "2:c:\\a.gif;"},
        {"codes outside 1-8", "0\tc:\\a\n9\tc:\\b\n8\tc:\\c\n", "8:c:\\c;"},
        {"no tab", "1 c:\\a\n", ""},
        {"no path", "1\t\n", ""},
        {"control character", std::string("1\tc:\\a\x01.bmp\n", 13), ""},
        {"NUL inside", std::string("1\tc:\\a\0b\n", 9), ""},
        {"repeat in other case", "1\tC:\\A.BMP\n1\tc:\\a.bmp\n", "1:C:\\A.BMP;"},
        {"at most four", "1\ta\n1\tb\n1\tc\n1\td\n1\te\n", "1:a;1:b;1:c;1:d;"},
        {"longest path", "1\t" + longPath + "\n", nullptr},
        {"too long", "1\t" + tooLong + "\n", ""},
    };
    for (const Row& r : kRows) {
        scan::RecentFiles list = Parse(r.text);
        if (r.paths)
            EXPECT_EQ(Paths(list), r.paths) << r.name;
        else
            EXPECT_EQ(list.count, 1) << r.name;
    }
    // A file far larger than any list is not the program's.
    std::string big(scan::kRecentFileMaxBytes + 1, '\n');
    big.replace(0, 6, "1\ta.b\n");
    EXPECT_EQ(Parse(big).count, 0);
    scan::RecentFiles none;
    scan::ParseRecentFiles(nullptr, 5, &none);
    EXPECT_EQ(none.count, 0);
}

TEST(RecentFiles, NewestFirstWithoutRepeats) {
    scan::RecentFiles list{};
    EXPECT_TRUE(scan::AddRecentFile(&list, "c:\\a", 1));
    EXPECT_TRUE(scan::AddRecentFile(&list, "c:\\b", 2));
    EXPECT_TRUE(scan::AddRecentFile(&list, "c:\\c", 3));
    EXPECT_EQ(Paths(list), "3:c:\\c;2:c:\\b;1:c:\\a;");
    // Opened again (in another letter case, another format): to the top.
    EXPECT_TRUE(scan::AddRecentFile(&list, "C:\\A", 7));
    EXPECT_EQ(Paths(list), "7:C:\\A;3:c:\\c;2:c:\\b;");
    EXPECT_TRUE(scan::AddRecentFile(&list, "c:\\d", 1));
    EXPECT_TRUE(scan::AddRecentFile(&list, "c:\\e", 1));
    EXPECT_EQ(Paths(list), "1:c:\\e;1:c:\\d;7:C:\\A;3:c:\\c;");
    // The list's own entry handed back in.
    EXPECT_TRUE(scan::AddRecentFile(&list, list.files[3].path, list.files[3].code));
    EXPECT_EQ(Paths(list), "3:c:\\c;1:c:\\e;1:c:\\d;7:C:\\A;");
    // Paths the file could not hold are refused.
    EXPECT_FALSE(scan::AddRecentFile(&list, "", 1));
    EXPECT_FALSE(scan::AddRecentFile(&list, "c:\\a\nb", 1));
    EXPECT_FALSE(scan::AddRecentFile(&list, "c:\\x", 9));
    EXPECT_FALSE(scan::AddRecentFile(&list, std::string(512, 'a').c_str(), 1));
    EXPECT_EQ(list.count, 4);
    scan::RemoveRecentFile(&list, 1);
    EXPECT_EQ(Paths(list), "3:c:\\c;1:c:\\d;7:C:\\A;");
    scan::RemoveRecentFile(&list, 5);
    scan::RemoveRecentFile(&list, -1);
    EXPECT_EQ(list.count, 3);
    // What is written reads back the same.
    EXPECT_EQ(Paths(Parse(scan::FormatRecentFiles(list))), Paths(list));
}

TEST(RecentFiles, MenuTextsNumberAndShowAmpersands) {
    char out[64];
    scan::RecentMenuText(0, "c:\\pics\\a.bmp", out, sizeof out);
    EXPECT_STREQ(out, "&1 c:\\pics\\a.bmp");
    scan::RecentMenuText(3, "c:\\R&D\\b&w.gif", out, sizeof out);
    EXPECT_STREQ(out, "&4 c:\\R&&D\\b&&w.gif");
    // Cut short, never half an ampersand pair and never past the buffer.
    char small[8];
    scan::RecentMenuText(1, "ab&cdef", small, sizeof small);
    EXPECT_STREQ(small, "&2 ab&&");
    char seven[7];
    scan::RecentMenuText(1, "ab&cdef", seven, sizeof seven);
    EXPECT_STREQ(seven, "&2 ab");
    scan::RecentMenuText(1, "abcdefgh", small, sizeof small);
    EXPECT_STREQ(small, "&2 abcd");
    char tiny[3];
    scan::RecentMenuText(0, "a", tiny, sizeof tiny);
    EXPECT_EQ(std::strlen(tiny), 2u);
}
