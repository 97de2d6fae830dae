// The installer's platform-free decisions: paths, registry records, free
// space and the folder browsers' moves.
#include <gtest/gtest.h>

#include <string>

#include "install_core.h"
#include "payload_list.h"

namespace {

// A base that already ends in a separator, such as C:\, gets none added, and an empty base gives
// the bare name with no leading separator.
TEST(Paths, ProgramDirectoryAddsOneSeparator) {
    EXPECT_EQ("C:\\Orvane Scanner", install::ProgramDirectory("C:\\", "Orvane Scanner"));
    EXPECT_EQ("C:\\Program files\\Orvane Scanner",
              install::ProgramDirectory("C:\\Program files", "Orvane Scanner"));
    EXPECT_EQ("Orvane Scanner", install::ProgramDirectory("", "Orvane Scanner"));
}

// The folder name is appended to whatever base is given. For the bare drive C: the separator
// matters: without it the result would be relative to that drive's current directory.
TEST(Paths, ShortcutFolderNeverDoublesItsSeparator) {
    EXPECT_EQ("C:\\Start\\Orvane Scanner", install::ShortcutFolder("C:\\Start"));
    EXPECT_EQ("C:\\Start\\Orvane Scanner", install::ShortcutFolder("C:\\Start\\"));
    EXPECT_EQ("C:\\Orvane Scanner", install::ShortcutFolder("C:"));
}

// A program directory as long as the pages allow must not overrun the file
// functions' 260-byte paths: it is refused instead.
TEST(Paths, JoinIsBoundedByThePathLimit) {
    std::string out = "unchanged";
    // 250 characters, one separator and 8 more make 259, which leaves one byte of 260 for the
    // terminating null. A ninth character no longer fits, and the refused call must leave its
    // output string as it was.
    std::string folder(250, 'a');
    EXPECT_TRUE(install::JoinPath(folder, "12345678", &out));
    EXPECT_EQ(259u, out.size());
    out = "unchanged";
    EXPECT_FALSE(install::JoinPath(folder, "123456789", &out));
    EXPECT_EQ("unchanged", out);
    std::string longest = "C:\\" + std::string(500, 'p') + "\\" + std::string(99, 'n');
    EXPECT_FALSE(install::ProgramDirectoryFits(longest));
    EXPECT_TRUE(install::ProgramDirectoryFits("C:\\Program files\\Orvane Scanner"));
    // The limit is set by the longest payload name under its temporary name.
    size_t longestName = 0;
    for (const char* name : payload::kFileNames)
        longestName = std::max(longestName, install::TemporaryName(name).size());
    // The 2 covers the separator and the terminating null, so this directory is the longest that
    // still holds every payload file while it has its temporary name. One more character tips it
    // over.
    std::string fits(install::kMaxPath - 2 - longestName, 'd');
    EXPECT_TRUE(install::ProgramDirectoryFits(fits));
    EXPECT_FALSE(install::ProgramDirectoryFits(fits + "d"));
}

TEST(Space, FreeSpaceAboveFourGigabytesIsKept) {
    // A kilobyte is 1000 bytes here, rounded down: 5000999 bytes give 5000.
    EXPECT_EQ(5000u, install::FreeKb(5000999));
    // The result, 6000000000, is itself beyond 32 bits, so the kilobyte count needs a 64-bit type
    // as much as the byte count does.
    EXPECT_EQ(6000000000ull, install::FreeKb(6000000000000ull));
    // The low 32 bits of 5 << 32 are all zero, so a byte count cut to 32 bits would look like a
    // full disk.
    EXPECT_GT(install::FreeKb(uint64_t(5) << 32), install::kRequiredKb);
    // The drive letter comes back in upper case. Network and relative paths have no drive letter
    // and give an empty root.
    EXPECT_EQ("D:\\", install::DriveRoot("d:\\Program files"));
    EXPECT_EQ("", install::DriveRoot("\\\\server\\share"));
    EXPECT_EQ("", install::DriveRoot("Orvane Scanner"));
}

TEST(Registry, RecordsQuoteTheCommandLines) {
    std::vector<install::RegistryValue> values =
        install::ProductRecords("C:\\Program files\\Orvane Scanner", "C:\\Start\\Orvane Scanner");
    // Looks a record up by the end of its key, so callers can leave out the leading part. The
    // marker text keeps an absent record apart from one with empty data.
    auto find = [&](const std::string& keyEnd, const std::string& name) -> std::string {
        for (const auto& v : values)
            if (v.key.size() >= keyEnd.size() &&
                v.key.compare(v.key.size() - keyEnd.size(), keyEnd.size(), keyEnd) == 0 &&
                v.name == name)
                return v.data;
        return "(missing)";
    };
    // Both the program path and %1 need their quotes, because either may contain spaces and would
    // otherwise be split into several arguments.
    EXPECT_EQ("\"C:\\Program files\\Orvane Scanner\\Orvscan.exe\" \"%1\"",
              find("TSVIMG1.Image\\shell\\open\\command", ""));
    EXPECT_EQ("\"C:\\Program files\\Orvane Scanner\\uninstall.exe\"",
              find("Uninstall\\Orvane Scanner", "UninstallString"));
    EXPECT_EQ("C:\\Program files\\Orvane Scanner", find("App Paths\\Orvane Scanner", "Path"));
    EXPECT_EQ("Orvane Scanner", find("App Paths\\Orvane Scanner", ""));
    EXPECT_EQ("C:\\Start\\Orvane Scanner", find("Uninstall\\Orvane Scanner", "Scdir"));
    EXPECT_EQ("C:\\Program files\\Orvane Scanner", find("Uninstall\\Orvane Scanner", "Progdir"));
    EXPECT_EQ("Orvane Scanner", find("Uninstall\\Orvane Scanner", "DisplayName"));
    EXPECT_EQ("Orvane Scanner", find("SOFTWARE\\Classes\\TSVIMG1.Image", ""));
    EXPECT_EQ("C:\\Program files\\Orvane Scanner\\Orvscan.exe,0",
              find("TSVIMG1.Image\\DefaultIcon", ""));
}

TEST(Browse, MovesThroughFolders) {
    using install::kBrowseDirectory;
    using install::kBrowseStartMenu;
    struct Case {
        install::BrowseMode mode;
        const char* path;
        const char* up;
    } ups[] = {
        {kBrowseDirectory, "C:\\Program files", "C:\\"},
        {kBrowseDirectory, "C:\\Program files\\Tools", "C:\\Program files"},
        {kBrowseStartMenu, "C:\\Start Menu\\Programs\\Games", "C:\\Start Menu\\Programs"},
    };
    // Going up from a first-level folder must keep the backslash of C:\, while deeper levels lose
    // theirs.
    for (const Case& c : ups)
        EXPECT_EQ(c.up, install::UpOneLevel(c.mode, c.path)) << c.path;
    EXPECT_EQ("C:\\Tools", install::Descend(kBrowseDirectory, "C:\\", "Tools"));
    EXPECT_EQ("C:\\a\\Tools", install::Descend(kBrowseDirectory, "C:\\a", "Tools"));
    // The up entry appears from 4 in directory mode and from 22 in Start menu mode; each pair of
    // checks tests both sides of its limit.
    EXPECT_FALSE(install::HasUpEntry(kBrowseDirectory, 3));
    EXPECT_TRUE(install::HasUpEntry(kBrowseDirectory, 4));
    EXPECT_FALSE(install::HasUpEntry(kBrowseStartMenu, 21));
    EXPECT_TRUE(install::HasUpEntry(kBrowseStartMenu, 22));
    EXPECT_EQ("C:\\Orvane Scanner",
              install::BrowsedPath(kBrowseDirectory, "C:\\", "Orvane Scanner"));
    EXPECT_EQ("C:\\a\\Orvane Scanner",
              install::BrowsedPath(kBrowseDirectory, "C:\\a", "Orvane Scanner"));
}

} // namespace
