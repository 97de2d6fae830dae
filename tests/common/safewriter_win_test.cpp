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

// Failures keep the system's code of their cause, as the thread's last error
// and in error(): a folder that is not there, a read-only target (which is
// not replaced), and a target another program holds open, whether it lets
// others read it or not.
TEST(SafeWriter, FailuresTellTheirCause) {
    const std::string folder = orvtest::TempPath("causes");
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    const std::string target = folder + "\\held.bmp";
    orv::SafeWriter out;
    SetLastError(0);
    EXPECT_FALSE(out.open((folder + "\\no-such-folder\\x.bmp").c_str()));
    EXPECT_EQ(out.error(), static_cast<unsigned long>(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));

    ASSERT_TRUE(orvtest::WriteFileBytes(target, kOld));
    ASSERT_TRUE(SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(out.open(target.c_str()));
    out.write(kNew.data(), kNew.size());
    SetLastError(0);
    EXPECT_FALSE(out.commit());
    EXPECT_EQ(out.error(), static_cast<unsigned long>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    ASSERT_TRUE(SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(orvtest::ReadFileBytes(target), kOld);

    for (DWORD share : {DWORD(0), DWORD(FILE_SHARE_READ)}) {
        HANDLE hold =
            CreateFileA(target.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(hold, INVALID_HANDLE_VALUE);
        ASSERT_TRUE(out.open(target.c_str()));
        out.write(kNew.data(), kNew.size());
        SetLastError(0);
        EXPECT_FALSE(out.commit()) << "share " << share;
        EXPECT_EQ(out.error(), static_cast<unsigned long>(ERROR_SHARING_VIOLATION))
            << "share " << share;
        EXPECT_EQ(GetLastError(), DWORD(ERROR_SHARING_VIOLATION)) << "share " << share;
        CloseHandle(hold);
        EXPECT_EQ(orvtest::ReadFileBytes(target), kOld) << "share " << share;
    }
    EXPECT_EQ(orvtest::FolderEntries(folder), std::vector<std::string>{"held.bmp"});
    // A good write starts clean.
    ASSERT_TRUE(out.open(target.c_str()));
    EXPECT_EQ(out.error(), 0ul);
    out.write(kNew.data(), kNew.size());
    EXPECT_TRUE(out.commit());
    EXPECT_EQ(orvtest::ReadFileBytes(target), kNew);
}
