// Image Information, the file-extension dialog and the About box, driven
// through the main window's commands.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dialog_script.h"
#include "editor_test_util.h"
#include "fileio/associations.h"
#include "msgbox_hook.h"
#include "oracle.h"
#include "orv/regkeys.h"
#include "shell/about.h"

namespace {

// Fixture that gives each test a fresh main window and a reset editor state. The state is reset
// both before and after, so that neither an earlier test's settings nor this one's leak across.
class InfoDialogs : public ::testing::Test {
  protected:
    void SetUp() override {
        edtest::ResetEditorState();
        main_ = edtest::MakeMainWindow("infodialogs", 420, 330);
        ASSERT_TRUE(main_);
    }
    void TearDown() override {
        // GoogleTest runs TearDown even when SetUp failed, so the window may be null here.
        if (main_) DestroyWindow(main_);
        edtest::DrainQuit();
        edtest::ResetEditorState();
    }
    HWND main_ = nullptr;
};

// Fills the 24-bit document picture by colour(x, y) (0xRRGGBB).
template <class F> void Fill24(F colour) {
    // The length of a row in memory with its padding, which is why each row's start is computed
    // from y instead of running one pointer through the picture.
    const uint32_t row = RowBytes(gDocument.image.width, 24);
    for (int y = 0; y < gDocument.image.height; ++y) {
        BYTE* p = gDocument.image.pixels + size_t(y) * row;
        for (int x = 0; x < gDocument.image.width; ++x, p += 3) {
            const uint32_t c = colour(x, y);
            // Lowest byte first: 0x336699 is stored as 99, 66, 33, which is blue, green, red. Bits
            // above the 24th are dropped.
            p[0] = BYTE(c);
            p[1] = BYTE(c >> 8);
            p[2] = BYTE(c >> 16);
        }
    }
}

// Presses Calculate in IDD_IMGINFO and reads the count it shows.
std::string CalculateUsedColours(HWND main, bool stopAtOnce = false) {
    // Filled by the script through the reference capture. The command opens a modal dialog, so it
    // returns only after the script has pressed OK, and the text is complete by then.
    std::string shown;
    orvtest::RunDialogScript(
        "IDD_IMGINFO", IDC_INFO_CALCULATE,
        [main] { return SendMessageA(main, WM_COMMAND, IDM_IMAGE_INFO, 0); },
        [&](HWND d) {
            EXPECT_EQ(orvtest::DialogText(d, IDC_INFO_USED_COLOURS), "UNKNOWN");
            // A click on the button while it reads "Cancel" stops the count.
            if (stopAtOnce) PostMessageA(GetDlgItem(d, IDC_INFO_CALCULATE), WM_LBUTTONDOWN, 0, 0);
            orvtest::PressButton(d, IDC_INFO_CALCULATE);
            // The button carries its first label again only after the count has ended, so the
            // result may be read now.
            EXPECT_EQ(orvtest::DialogText(d, IDC_INFO_CALCULATE), "Calculate");
            shown = orvtest::DialogText(d, IDC_INFO_USED_COLOURS);
            orvtest::PressButton(d, IDOK);
        });
    return shown;
}

// An independent count by ImageMagick's identify. It returns -1 for any failure on the way, which
// can never equal an expected count.
int IdentifyColours() {
    orv::InfoBlock info;
    if (!ImageReadHeader(gDocument.image, &info)) return -1;
    const std::string ppm = orvtest::TempPath("used.ppm");
    const std::string out = orvtest::TempPath("used.txt");
    if (!orvtest::WritePpm(ppm, orvtest::FromDib(info, gDocument.image.pixels))) return -1;
    // "%k" prints the number of unique colours. The output goes through a file, as RunTool hands
    // back only the exit code.
    if (orvtest::RunTool("MAGICK_THREAD_LIMIT=1 /usr/bin/identify -format %k '" +
                         orvtest::HostPath(ppm) + "' > '" + orvtest::HostPath(out) + "'") != 0)
        return -1;
    const std::vector<uint8_t> text = orvtest::ReadFileBytes(out);
    DeleteFileA(ppm.c_str());
    DeleteFileA(out.c_str());
    return std::atoi(std::string(text.begin(), text.end()).c_str());
}

} // namespace

TEST_F(InfoDialogs, ImageFigures) {
    ASSERT_TRUE(edtest::NewImage(100, 100, 24));
    orvtest::RunDialogScript(
        "IDD_IMGINFO", IDC_INFO_CALCULATE,
        [this] { return SendMessageA(main_, WM_COMMAND, IDM_IMAGE_INFO, 0); },
        [](HWND d) {
            EXPECT_EQ(orvtest::DialogText(d, IDC_INFO_WIDTH), "100");
            EXPECT_EQ(orvtest::DialogText(d, IDC_INFO_HEIGHT), "100");
            EXPECT_EQ(orvtest::DialogText(d, IDC_INFO_BITS), "24");
            // A row is 100 * 3 = 300 bytes and needs no padding; 100 rows make 30,000 bytes, shown
            // as 30K.
            EXPECT_EQ(orvtest::DialogText(d, IDC_INFO_MEMORY), "30K");
            EXPECT_EQ(orvtest::DialogText(d, IDC_INFO_FILE_TYPE), "BMP");
            EXPECT_EQ(orvtest::DialogText(d, IDC_INFO_IMAGE_TYPE), "Windows - Bitmap");
            EXPECT_EQ(orvtest::DialogText(d, IDC_INFO_USED_COLOURS), "UNKNOWN");
            orvtest::PressButton(d, IDOK);
        });
}

TEST_F(InfoDialogs, UsedColoursAgreeWithIdentify) {
    if (!orvtest::ToolAvailable("/usr/bin/identify")) GTEST_SKIP() << "identify is missing";
    struct Row {
        const char* name;
        int width, height;
        int expected;
        uint32_t (*colour)(int x, int y);
    };
    // Row 1: 31 pixels take 93 bytes, padded to 96, and the three spare bytes must not count as a
    // colour. Row 2 has black, value 0, as a real colour. Row 3: the index runs from 0 to 255 and
    // repeats after four lines; only 255 passes 24 bits, and 0x010100FD is stored as 0x0100FD,
    // still unlike the others. Row 4: x needs 9 bits and y starts at bit 12, so all 320 * 256 =
    // 81920 pixels differ, more than 16 bits can count.
    static const Row kRows[] = {
        {"one colour", 31, 9, 1, [](int, int) { return 0x336699u; }},
        {"black and one other", 12, 12, 2, [](int x, int) { return x < 3 ? 0u : 0x00FF00u; }},
        {"256", 64, 8, 256, [](int x, int y) { return uint32_t(x + 64 * (y & 3)) * 0x010203u; }},
        {"65536 and more", 320, 256, 81920,
         [](int x, int y) { return uint32_t(x) | uint32_t(y) << 12; }},
    };
    for (const Row& r : kRows) {
        ASSERT_TRUE(edtest::NewImage(r.width, r.height, 24)) << r.name;
        Fill24(r.colour);
        // The dialog and the outside tool are both held to the same number, so a wrong expectation
        // in the table would show up as well.
        EXPECT_EQ(CalculateUsedColours(main_), std::to_string(r.expected)) << r.name;
        EXPECT_EQ(IdentifyColours(), r.expected) << r.name;
    }
}

TEST_F(InfoDialogs, EveryColourOfTheCube) {
    // 4096 x 4096 pixels, each of the 2^24 colours once.
    ASSERT_TRUE(edtest::NewImage(4096, 4096, 24));
    // y fills the upper 12 bits and x the lower 12, so pixel (5, 2) gets 0x002005 and no two
    // pixels share a colour.
    Fill24([](int x, int y) { return uint32_t(y) << 12 | uint32_t(x); });
    EXPECT_EQ(CalculateUsedColours(main_), "16777216");
}

TEST_F(InfoDialogs, EightBitCountsTheTableEntriesUsed) {
    ASSERT_TRUE(edtest::NewImage(10, 4, 8));
    const uint32_t row = RowBytes(10, 8);
    // Only the indexes 0, 40 and 80 occur, hence the count of 3 however many entries the table
    // has. A row is 12 bytes for 10 pixels; the two padding bytes are not written and must not be
    // counted.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 10; ++x)
            gDocument.image.pixels[y * row + x] = BYTE(x % 3 * 40);
    EXPECT_EQ(CalculateUsedColours(main_), "3");
}

TEST_F(InfoDialogs, StoppedCountIsUnknown) {
    ASSERT_TRUE(edtest::NewImage(50, 50, 24));
    // x * 50 + y gives 2500 different colours from 0 to 2499. A count that ran to its end would
    // show 2500, so "UNKNOWN" can only come from the stop.
    Fill24([](int x, int y) { return uint32_t(x * 50 + y); });
    EXPECT_EQ(CalculateUsedColours(main_, true), "UNKNOWN");
}

namespace {

const char* const kClassesRoot = "SOFTWARE\\Classes\\";

// Sets or (value null) removes an extension's key.
void SetExtension(const char* ext, const char* value) {
    const std::string path = std::string(kClassesRoot) + ext;
    // Deleted first so that nothing of an earlier value remains. The result is ignored because the
    // key may not exist, which is fine.
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, path.c_str());
    if (!value) return;
    HKEY key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // The empty name addresses the key's default value. The size includes the terminating zero, as
    // REG_SZ data requires.
    RegSetValueExA(key, "", 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                   DWORD(std::strlen(value) + 1));
    RegCloseKey(key);
}

// What the system's reg tool prints for a command line.
std::string RunReg(const std::string& args) {
    const std::string out = orvtest::TempPath("regquery.txt");
    // The handle must be inheritable, or the child process could not write to the file given as
    // its standard output.
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE file = CreateFileA(out.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                              0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "";
    std::string line = "reg.exe " + args;
    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = si.hStdError = file;
    PROCESS_INFORMATION pi{};
    const BOOL started = CreateProcessA(nullptr, &line[0], nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                                        nullptr, nullptr, &si, &pi);
    // The child has its own inherited copy. Ours is closed at once, also when the start failed, so
    // that it does not get in the way of reading and deleting the file later.
    CloseHandle(file);
    if (!started) return "";
    WaitForSingleObject(pi.hProcess, 30000);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    const std::vector<uint8_t> bytes = orvtest::ReadFileBytes(out);
    DeleteFileA(out.c_str());
    return std::string(bytes.begin(), bytes.end());
}

// The default values of the extensions' keys as the system's reg tool
// reports them ("" for an empty value, "-" for no key).
std::vector<std::string> RegQuery() {
    // Gets one entry per extension, in the order of kAssociatedExtensions, so callers can use the
    // same index for both.
    std::vector<std::string> values;
    for (const char* ext : orv::kAssociatedExtensions) {
        const std::string text =
            RunReg(std::string("query HKLM\\SOFTWARE\\Classes\\") + ext + " /ve");
        const size_t sz = text.find("REG_SZ");
        if (sz == std::string::npos) {
            values.push_back("-");
            continue;
        }
        // Skips "REG_SZ", six characters, and the blanks after it. For an empty value the search
        // stops at the line end, so from equals to and "" is stored.
        const size_t from = text.find_first_not_of(' ', sz + 6);
        const size_t to = text.find_first_of("\r\n", sz);
        values.push_back(from == std::string::npos || from >= to ? ""
                                                                 : text.substr(from, to - from));
    }
    return values;
}

// Reads a key's default value, or gives "-" when the key or a string value is missing, the same
// mark that RegQuery uses.
std::string ReadValue(const std::string& path) {
    char value[512] = "";
    DWORD size = sizeof value - 1;
    if (RegGetValueA(HKEY_LOCAL_MACHINE, path.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, value,
                     &size) != ERROR_SUCCESS)
        return "-";
    return value;
}

void RunExtensionDialog(HWND main, bool check) {
    orvtest::RunDialogScript(
        "IDD_EXTENS", IDC_EXTENS_FIRST,
        [main] { return SendMessageA(main, WM_COMMAND, IDM_PREF_EXTENSION, 0); },
        [check](HWND d) {
            // The eight check boxes have consecutive ids, so one loop sets them all; OK then
            // applies the state.
            for (int i = 0; i < 8; ++i)
                CheckDlgButton(d, IDC_EXTENS_FIRST + i, check ? BST_CHECKED : BST_UNCHECKED);
            orvtest::PressButton(d, IDOK);
        });
}

} // namespace

TEST_F(InfoDialogs, ExtensionsPointAtTheProductAndBack) {
    const std::string dir = gUi.programDirectory;
    const std::string file = dir + "\\regfile.cfg";
    // Before: .bmp and .jpg belong to other programs, .gif to nobody, the
    // others have no key at all.
    for (const char* ext : orv::kAssociatedExtensions)
        SetExtension(ext, nullptr);
    SetExtension(".bmp", "Paint.Picture");
    SetExtension(".jpg", "jpegfile");
    SetExtension(".gif", "");
    // Removed beforehand so that the open command read later must have been written by this run.
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\TSVIMG1.Image");

    RunExtensionDialog(main_, true);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(gSettings.associations[i], 1) << i;
    std::vector<std::string> values = RegQuery();
    // Must hold before the loop, which indexes values by extension.
    ASSERT_EQ(values.size(), size_t(orv::kAssociatedExtensionCount));
    for (int k = 0; k < orv::kAssociatedExtensionCount; ++k)
        EXPECT_EQ(values[k], "TSVIMG1.Image") << orv::kAssociatedExtensions[k];
    std::vector<uint8_t> records = orvtest::ReadFileBytes(file);
    // Eleven records of 256 bytes make 2816. Record k holds the former owner of extension k as a
    // zero-terminated string, so .jpg, at index 2, starts at byte 512.
    ASSERT_EQ(records.size(), 2816u);
    EXPECT_STREQ(reinterpret_cast<const char*>(&records[0]), "Paint.Picture");
    EXPECT_STREQ(reinterpret_cast<const char*>(&records[2 * 256]), "jpegfile");
    EXPECT_STREQ(reinterpret_cast<const char*>(&records[1 * 256]), "");
    // The class opens the program with both paths quoted.
    const std::string command = ReadValue("SOFTWARE\\Classes\\TSVIMG1.Image\\shell\\open\\command");
    // Makes sure that taking the last five characters below, a blank and the quoted %1, stays
    // within the string.
    ASSERT_GT(command.size(), 6u);
    EXPECT_EQ(command[0], '"');
    EXPECT_EQ(command.substr(command.size() - 5), " \"%1\"");

    // A second OK keeps the owners the first one remembered.
    RunExtensionDialog(main_, true);
    // If the second OK recorded the current owner, the product's own class would replace
    // "Paint.Picture" and clearing the boxes could no longer restore it.
    EXPECT_EQ(orvtest::ReadFileBytes(file), records);

    // Cleared: every extension goes back to what it was.
    RunExtensionDialog(main_, false);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(gSettings.associations[i], 0) << i;
    values = RegQuery();
    ASSERT_EQ(values.size(), size_t(orv::kAssociatedExtensionCount));
    EXPECT_EQ(values[0], "Paint.Picture");
    EXPECT_EQ(values[2], "jpegfile");
    // Extensions that had no key before come back as keys with an empty value, not as "-": the key
    // itself is not removed.
    for (int k : {1, 3, 4, 5, 6, 7, 8, 9, 10})
        EXPECT_EQ(values[k], "") << orv::kAssociatedExtensions[k];
    // Clearing the boxes keeps the file and its records, which are checked again here.
    records = orvtest::ReadFileBytes(file);
    ASSERT_EQ(records.size(), 2816u);
    EXPECT_STREQ(reinterpret_cast<const char*>(&records[0]), "Paint.Picture");
}

namespace {

std::string gOpened;
HINSTANCE OpenRecorded(HWND, const char* address) {
    gOpened = address;
    // Follows the ShellExecute convention: a result above 32 means success, so 33 is the smallest
    // success and the 2 below is a failure.
    return reinterpret_cast<HINSTANCE>(INT_PTR(33));
}
HINSTANCE OpenFails(HWND, const char* address) {
    gOpened = address;
    return reinterpret_cast<HINSTANCE>(INT_PTR(2));
}

} // namespace

TEST_F(InfoDialogs, AboutBoxListsAndOpensAddresses) {
    HINSTANCE (*saved)(HWND, const char*) = gOpenWebAddress;
    gOpenWebAddress = OpenFails;
    gOpened.clear();
    orvtest::RunDialogScript(
        "DIALOGAUTHOR", IDC_AUTHOR_PROGRAMS,
        [this] { return SendMessageA(main_, WM_COMMAND, IDM_AUTHOR, 0); },
        [](HWND d) {
            HWND list = GetDlgItem(d, IDC_AUTHOR_PROGRAMS);
            EXPECT_EQ(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), 9);
            // The answer must be set up before the button is pressed, because the error box
            // appears during the press and would otherwise wait for a user.
            orvtest::ExpectMessageBox(IDOK);
            orvtest::PressButton(d, IDC_AUTHOR_SITE2);
            const auto boxes = orvtest::TakeMessageBoxes();
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, "Error while opening Netscape.exe or Iexplore.exe");
            // A failed opening must leave the dialog open, so that the other address can still be
            // tried.
            EXPECT_TRUE(IsWindow(d));
            gOpenWebAddress = OpenRecorded;
            orvtest::PressButton(d, IDC_AUTHOR_SITE1);
        });
    gOpenWebAddress = saved;
    // The second press has overwritten the address recorded by the failed one. After a successful
    // opening the main window is minimised as well.
    EXPECT_EQ(gOpened, kAuthorAddresses[0]);
    EXPECT_TRUE(IsIconic(main_));
}
