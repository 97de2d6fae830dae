/*
 * Round-trips tessiv.cfg through ReadSettings and WriteSettings and checks the result both as
 * fields in memory and as raw bytes on disk. The two functions work on globals, so the tests start
 * from ResetSettings, pick a program directory, and only then lay down a file or call them.
 * Offsets into the file are written out as numbers, which ties these tests to a 2164-byte layout.
 * Failures are seen through the hooked message box and, for a read, the quit message left in the
 * thread's queue.
 */
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editor_test_util.h"
#include "msgbox_hook.h"
#include "orv/bytes.h"
#include "document/settings.h"

namespace {

std::vector<uint8_t> DefaultFile() {
    return orvtest::ReadFileBytes(ORV_DEFAULT_SETTINGS);
}

// The globals outlive a test, so leftovers would leak into the next one. The program directory is
// not reset here.
void ResetSettings() {
    scan::DefaultSettings(&gSettings);
    gUi.mainWindow = nullptr;
    gDocument.titleName[0] = 0;
    gDocument.gifTransparentIndex = 0;
}

// Takes the quit message off the queue, so a second call reports only a new one. msg is read only
// when a message was found, and a nonzero exit code counts as no quit.
bool QuitPosted() {
    MSG msg;
    bool quit = PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != 0;
    return quit && msg.wParam == 0;
}

TEST(SettingsFile, MissingFileShowsMessage8000AndQuits) {
    ResetSettings();
    std::string dir = edtest::UseFreshProgramDirectory("nosettings");
    orvtest::ExpectMessageBox(IDOK);
    EXPECT_EQ(ReadSettings(), 0);
    auto boxes = orvtest::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Unable to open the file\n" + dir + "\\tessiv.cfg");
    EXPECT_TRUE(QuitPosted());
}

TEST(SettingsFile, ReadsTheShippedDefaults) {
    ResetSettings();
    std::string dir = edtest::UseFreshProgramDirectory("defaults");
    ASSERT_TRUE(orvtest::WriteFileBytes(dir + "\\tessiv.cfg", DefaultFile()));
    // Any byte the read fails to fill stays 0x55 and shows up in the comparison with the defaults.
    std::memset(&gSettings, 0x55, sizeof gSettings);
    ASSERT_EQ(ReadSettings(), 1);
    scan::Settings expected;
    scan::DefaultSettings(&expected);
    EXPECT_EQ(std::memcmp(&gSettings, &expected, sizeof expected), 0);
    EXPECT_FALSE(QuitPosted());
}

TEST(SettingsFile, ShortFileKeepsTheRest) {
    ResetSettings();
    std::string dir = edtest::UseFreshProgramDirectory("short");
    std::vector<uint8_t> file = DefaultFile();
    orv::StoreLE32(&file[0], 0);     // background option
    orv::StoreLE32(&file[60], 42);   // JPEG quality
    orv::StoreLE32(&file[88], 5);    // format code
    orv::StoreLE32(&file[876], 300); // thumbnail width, beyond the cut
    // Bytes 0 to 99 survive: the format code at 88 to 91 is still whole, while the 300 stored at
    // 876 is gone, so the 77 set in memory below must remain.
    file.resize(100);
    ASSERT_TRUE(orvtest::WriteFileBytes(dir + "\\tessiv.cfg", file));
    lstrcpyA(gSettings.lastDirectory, "C:\\ProgramDir");
    gSettings.thumbWidth = 77;
    ASSERT_EQ(ReadSettings(), 1);
    EXPECT_EQ(gSettings.backgroundOption, 0);
    EXPECT_EQ(gSettings.jpegQuality, 42);
    EXPECT_EQ(gSettings.formatCode, 5);
    EXPECT_STREQ(gSettings.lastDirectory, "C:\\ProgramDir");
    EXPECT_EQ(gSettings.thumbWidth, 77);
}

TEST(SettingsFile, DamagedFilesGiveUsableSettings) {
    // As 32-bit integers the fills read as -1, -2139062144, 1094795585 and 2139062143, so both
    // ends of each range are tried. None holds a zero byte, so strings from these files arrive
    // without a terminator. The sizes cover an empty file and one longer than the layout.
    const struct {
        size_t size;
        uint8_t fill;
    } cases[] = {{0, 0}, {2164, 0xFF}, {2164, 0x80}, {2164, 'A'}, {5000, 0x7F}};
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        ResetSettings();
        std::string dir = edtest::UseFreshProgramDirectory("damaged");
        std::vector<uint8_t> file(cases[i].size, cases[i].fill);
        ASSERT_TRUE(orvtest::WriteFileBytes(dir + "\\tessiv.cfg", file)) << "row " << i;
        ASSERT_EQ(ReadSettings(), 1) << "row " << i;
        const scan::Settings& s = gSettings;
        EXPECT_TRUE(s.formatCode >= 1 && s.formatCode <= 8) << "row " << i;
        EXPECT_TRUE(s.preferencesTab >= 0 && s.preferencesTab <= 3) << "row " << i;
        EXPECT_TRUE(s.jpegQuality >= 5 && s.jpegQuality <= 100) << "row " << i;
        EXPECT_TRUE(s.thumbWidth >= 10 && s.thumbWidth <= 500) << "row " << i;
        EXPECT_TRUE(s.captureDelay >= 0 && s.captureDelay <= 30000) << "row " << i;
        EXPECT_TRUE(s.transparentIndex >= 0 && s.transparentIndex <= 255) << "row " << i;
        EXPECT_TRUE(gDocument.gifTransparentIndex >= 0 && gDocument.gifTransparentIndex <= 255)
            << "row " << i;
        // An unterminated field would let strlen run on into the next one and exceed the bound.
        EXPECT_LT(std::strlen(s.lastDirectory), 256u) << "row " << i;
        EXPECT_LT(std::strlen(s.lastFile), 512u) << "row " << i;
        for (auto& text : s.folderHistory)
            EXPECT_LT(std::strlen(text), 256u) << "row " << i;
        // Written back, the file is a valid settings file again.
        ASSERT_EQ(WriteSettings(), 1) << "row " << i;
        // The empty file has to grow and the 5000-byte one has to lose its old tail.
        EXPECT_EQ(orvtest::ReadFileBytes(dir + "\\tessiv.cfg").size(), 2164u) << "row " << i;
    }
}

TEST(SettingsFile, ExitWritesOnlyTheExpectedBytes) {
    ResetSettings();
    std::string dir = edtest::UseFreshProgramDirectory("exit");
    std::string path = dir + "\\tessiv.cfg";
    const std::vector<uint8_t> before = DefaultFile();
    ASSERT_TRUE(orvtest::WriteFileBytes(path, before));
    ASSERT_EQ(ReadSettings(), 1);

    HWND main = edtest::CreateStandInMainWindow();
    ASSERT_TRUE(main);
    gUi.mainWindow = main;
    ShowWindow(main, SW_SHOWNORMAL);
    SetWindowPos(main, nullptr, 40, 30, 500, 400, SWP_NOZORDER);
    RECT r;
    // The expected rectangle is read back from the window, as the system may not grant exactly the
    // position and size asked for.
    GetWindowRect(main, &r);
    lstrcpyA(gDocument.titleName, "C:\\pictures\\a.bmp");
    gDocument.gifTransparentIndex = 9;
    ASSERT_EQ(WriteSettings(), 1);

    std::vector<uint8_t> expected = before;
    orv::StoreLE32(&expected[56], 9);
    orv::StoreLE32(&expected[84], 0);
    orv::StoreLE32(&expected[860], uint32_t(r.left));
    orv::StoreLE32(&expected[864], uint32_t(r.top));
    orv::StoreLE32(&expected[868], uint32_t(r.right));
    orv::StoreLE32(&expected[872], uint32_t(r.bottom));
    // The name is 17 characters without its terminator, so the zero fill supplies that, and also
    // demands that the rest of the 512-byte field be written as zeros.
    std::memset(&expected[348], 0, 512);
    std::memcpy(&expected[348], "C:\\pictures\\a.bmp", 17);
    std::vector<uint8_t> after = orvtest::ReadFileBytes(path);
    ASSERT_EQ(after.size(), 2164u);
    for (size_t i = 0; i < after.size(); ++i)
        ASSERT_EQ(after[i], expected[i]) << "byte " << i;

    // Minimised at exit: the rectangle from before the minimising stays.
    ShowWindow(main, SW_MINIMIZE);
    ASSERT_EQ(WriteSettings(), 1);
    EXPECT_EQ(orvtest::ReadFileBytes(path), expected);

    // Maximised: the flag is set and the rectangle is left alone.
    ShowWindow(main, SW_MAXIMIZE);
    ASSERT_EQ(WriteSettings(), 1);
    // Only the flag at 84 differs from the previous write; the four rectangle values still
    // describe the normal window.
    orv::StoreLE32(&expected[84], 1);
    EXPECT_EQ(orvtest::ReadFileBytes(path), expected);
    DestroyWindow(main);
    gUi.mainWindow = nullptr;
}

TEST(SettingsFile, FailedWriteShowsMessage8000) {
    ResetSettings();
    // The subfolder is never created, so the file cannot be opened for writing.
    std::string dir = edtest::UseFreshProgramDirectory("gone") + "\\missing";
    lstrcpyA(gUi.programDirectory, dir.c_str());
    orvtest::ExpectMessageBox(IDOK);
    EXPECT_EQ(WriteSettings(), 0);
    auto boxes = orvtest::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Unable to open the file\n" + dir + "\\tessiv.cfg");
}

TEST(SettingsFile, LongTitleIsCutToTheLastFileField) {
    ResetSettings();
    std::string dir = edtest::UseFreshProgramDirectory("longtitle");
    std::memset(gDocument.titleName, 'q', sizeof gDocument.titleName - 1);
    gDocument.titleName[sizeof gDocument.titleName - 1] = 0;
    ASSERT_EQ(WriteSettings(), 1);
    std::vector<uint8_t> after = orvtest::ReadFileBytes(dir + "\\tessiv.cfg");
    ASSERT_EQ(after.size(), 2164u);
    // The field spans 348 to 859, leaving room for 511 characters and a zero. Without that zero
    // the string would run into the next field and come out longer.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&after[348])), std::string(511, 'q'));
    EXPECT_EQ(orv::LoadLE32(&after[860]), 102u); // the next field is untouched
    gDocument.titleName[0] = 0;
}

} // namespace
