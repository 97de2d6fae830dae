// The runner for the host's own tools, seen from a Windows test program.
#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "image_util.h"
#include "oracle.h"

namespace {

__attribute__((noinline)) void SprayStack(HANDLE value) {
    volatile HANDLE words[8192];
    for (volatile HANDLE& w : words)
        w = value;
}

// Starting host tools leaves every handle the program holds open: its own
// output, and files it opened before. A runner that closed the made-up
// process handles Wine gives back for a host program closed one of these
// at random, and a later file took its number.
TEST(HostTools, RunningThemClosesNoHandleOfOurs) {
    const std::string path = orvtest::TempPath("held.bin");
    std::vector<HANDLE> held;
    for (int i = 0; i < 64; ++i) {
        HANDLE h = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_ALWAYS, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        held.push_back(h);
    }
    held.push_back(GetStdHandle(STD_OUTPUT_HANDLE));
    held.push_back(GetStdHandle(STD_ERROR_HANDLE));
    std::vector<DWORD> types;
    for (HANDLE h : held)
        types.push_back(GetFileType(h));
    for (int run = 0; run < 20; ++run) {
        // Leave one of our handles' numbers all over the stack below us,
        // where Wine's process start keeps the record it hands back.
        SprayStack(held[size_t(run) % held.size()]);
        ASSERT_EQ(orvtest::RunTool("exit " + std::to_string(run % 3)), run % 3) << "run " << run;
        for (size_t i = 0; i < held.size(); ++i) {
            DWORD flags = 0;
            ASSERT_TRUE(GetHandleInformation(held[i], &flags)) << "handle " << i << ", run " << run;
            ASSERT_EQ(GetFileType(held[i]), types[i]) << "handle " << i << ", run " << run;
        }
    }
    for (size_t i = 0; i + 2 < held.size(); ++i)
        CloseHandle(held[i]);
    DeleteFileA(path.c_str());
}

} // namespace
