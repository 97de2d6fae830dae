#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image_util.h"
#include "orv/fileio.h"
#include "safewriter_test_util.h"

namespace {

const std::vector<uint8_t> kOld = {'o', 'l', 'd'};
const std::vector<uint8_t> kNew = {'n', 'e', 'w', ' ', 'f', 'i', 'l', 'e'};

} // namespace

// Any name the file system takes as a target leaves room for the temporary
// file, up to the 255-byte limit of one name.
TEST(SafeWriter, TemporaryFileFitsBesideEveryTarget) {
    const std::vector<std::string> names = safewritertest::TargetNames(255);
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string folder = orvtest::TempPath("beside");
        ASSERT_EQ(orvtest::FolderOfLength(folder, folder.size() + 6), folder + "/ddddd")
            << "row " << i;
        EXPECT_EQ(safewritertest::SaveAndCheck(folder + "/ddddd", names[i], kOld, kNew), "")
            << "row " << i << " " << names[i].size() << " characters";
    }
}

// Writers open at the same time on the same target each get a file of their
// own; the last to commit wins.
TEST(SafeWriter, ConcurrentWritersOnOneTarget) {
    const std::string folder = orvtest::TempPath("concurrent");
    ASSERT_EQ(orvtest::FolderOfLength(folder, folder.size() + 2), folder + "/d");
    const std::string target = folder + "/d/pic.bmp";
    const int kWriters = 12;
    orv::SafeWriter out[kWriters];
    for (int i = 0; i < kWriters; ++i) {
        ASSERT_TRUE(out[i].open(target.c_str())) << "writer " << i;
        out[i].put(uint8_t('A' + i));
    }
    EXPECT_EQ(orvtest::FolderEntries(folder + "/d").size(), size_t(kWriters));
    for (int i = 0; i < kWriters; ++i)
        EXPECT_TRUE(out[i].commit()) << "writer " << i;
    EXPECT_EQ(orvtest::FolderEntries(folder + "/d"), std::vector<std::string>{"pic.bmp"});
    EXPECT_EQ(orvtest::ReadFileBytes(target), std::vector<uint8_t>{uint8_t('A' + kWriters - 1)});
}

// A writer given up, or one whose target cannot be replaced, leaves the
// folder as it was.
TEST(SafeWriter, FailuresLeaveTheFolderAsItWas) {
    const std::string base = orvtest::TempPath("failures");
    const std::string folder = orvtest::FolderOfLength(base, base.size() + 2);
    ASSERT_FALSE(folder.empty());
    const std::string target = folder + "/kept.ppm";
    ASSERT_TRUE(orvtest::WriteFileBytes(target, kOld));
    {
        orv::SafeWriter out;
        ASSERT_TRUE(out.open(target.c_str()));
        out.write(kNew.data(), kNew.size());
    }
    EXPECT_EQ(orvtest::FolderEntries(folder), std::vector<std::string>{"kept.ppm"});
    EXPECT_EQ(orvtest::ReadFileBytes(target), kOld);
    // A folder in the target's place.
    ASSERT_EQ(orvtest::FolderOfLength(folder + "/sub.bmp", folder.size() + 10),
              folder + "/sub.bmp/d");
    orv::SafeWriter out;
    ASSERT_TRUE(out.open((folder + "/sub.bmp").c_str()));
    out.write(kNew.data(), kNew.size());
    EXPECT_FALSE(out.commit());
    EXPECT_EQ(orvtest::FolderEntries(folder), (std::vector<std::string>{"kept.ppm", "sub.bmp"}));
    // No file named, or no such folder.
    EXPECT_FALSE(out.open((folder + "/").c_str()));
    EXPECT_FALSE(out.open((folder + "/missing/x.tga").c_str()));
    EXPECT_FALSE(out.open(""));
    EXPECT_FALSE(out.open(nullptr));
    EXPECT_EQ(orvtest::FolderEntries(folder), (std::vector<std::string>{"kept.ppm", "sub.bmp"}));
}

// Moves within the new file, for writers that fill in a header last.
TEST(SafeWriter, SeeksPatchTheNewFile) {
    EXPECT_EQ(safewritertest::SeekAndPatch(orvtest::TempPath("seek.tif")), "");
}
