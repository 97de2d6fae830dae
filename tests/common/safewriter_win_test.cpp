#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image_util.h"
#include "orv/fileio.h"
#include "safewriter_test_util.h"

namespace {

const std::vector<uint8_t> kOld = {'o', 'l', 'd'};
const std::vector<uint8_t> kNew = {'n', 'e', 'w', ' ', 'f', 'i', 'l', 'e'};

// The longest folder path CreateDirectory accepts leaves room for an 8.3
// name: MAX_PATH less 12.
constexpr size_t kLongestFolder = MAX_PATH - 12 - 1;

} // namespace

// Targets whose whole path is as long as the system allows (MAX_PATH less
// the terminator), and shorter ones, in a folder near the folder limit: the
// temporary file never makes the path longer than the target's.
TEST(SafeWriter, PathsUpToTheSystemLimit) {
    const size_t longest = MAX_PATH - 1;
    for (size_t folderLength : {kLongestFolder, kLongestFolder - 40}) {
        const std::string base = orvtest::TempPath("limit");
        const std::string folder = orvtest::FolderOfLength(base, folderLength);
        ASSERT_EQ(folder.size(), folderLength);
        std::vector<std::string> names = safewritertest::TargetNames(longest - folderLength - 1);
        for (size_t i = 0; i < names.size(); ++i) {
            const size_t pathLength = folder.size() + 1 + names[i].size();
            if (pathLength > longest) continue;
            EXPECT_EQ(safewritertest::SaveAndCheck(folder, names[i], kOld, kNew), "")
                << "folder of " << folderLength << ", path of " << pathLength << " characters";
            DeleteFileA((folder + "/" + names[i]).c_str());
        }
    }
}

TEST(SafeWriter, ConcurrentWritersOnOneTarget) {
    const std::string base = orvtest::TempPath("concurrent");
    const std::string folder = orvtest::FolderOfLength(base, base.size() + 2);
    ASSERT_FALSE(folder.empty());
    const std::string target = folder + "\\pic.bmp";
    const int kWriters = 12;
    orv::SafeWriter out[kWriters];
    for (int i = 0; i < kWriters; ++i) {
        ASSERT_TRUE(out[i].open(target.c_str())) << "writer " << i;
        out[i].put(uint8_t('A' + i));
    }
    EXPECT_EQ(orvtest::FolderEntries(folder).size(), size_t(kWriters));
    for (int i = 0; i < kWriters; ++i)
        EXPECT_TRUE(out[i].commit()) << "writer " << i;
    EXPECT_EQ(orvtest::FolderEntries(folder), std::vector<std::string>{"pic.bmp"});
    EXPECT_EQ(orvtest::ReadFileBytes(target), std::vector<uint8_t>{uint8_t('A' + kWriters - 1)});
}

// Moves within the new file, for writers that fill in a header last.
TEST(SafeWriter, SeeksPatchTheNewFile) {
    EXPECT_EQ(safewritertest::SeekAndPatch(orvtest::TempPath("seek.tif")), "");
}
