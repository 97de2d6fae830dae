// The program itself started as a user starts it: from a folder of its own,
// with another folder as the current directory and no installed folder in
// the registry. It must find its settings and first-run picture beside the
// executable, take a quoted file argument, and write its settings back there
// at exit.
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "orv/regkeys.h"

#include "image_util.h"

namespace {

using orv::kAppPathsKey;
// Long enough for a cold Wine process to show its first window.
constexpr DWORD kStartWaitMs = 30000;
constexpr DWORD kExitWaitMs = 15000;

std::string ProgramFolder() {
    char exe[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, exe, sizeof exe);
    std::string path(exe, n);
    return path.substr(0, path.rfind('\\'));
}

bool CopyMatching(const std::string& from, const std::string& to, const char* pattern) {
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA((from + "\\" + pattern).c_str(), &found);
    if (h == INVALID_HANDLE_VALUE) return false;
    bool ok = true;
    do {
        ok = ok && CopyFileA((from + "\\" + found.cFileName).c_str(),
                             (to + "\\" + found.cFileName).c_str(), FALSE);
    } while (FindNextFileA(h, &found));
    FindClose(h);
    return ok;
}

// The program and what it loads, copied into a folder of their own, so the
// settings it writes at exit never touch the build's copy.
std::string MakeInstallFolder(const std::string& name) {
    std::string dir = orvtest::TempPath(name);
    CreateDirectoryA(dir.c_str(), nullptr);
    const std::string bin = ProgramFolder();
    const char* const kPatterns[] = {"Orvscan.exe", "*.dll", "tessiv.cfg", "firsth.kbm",
                                     "blazer.kbm"};
    for (const char* p : kPatterns)
        if (!CopyMatching(bin, dir, p)) return "";
    return dir;
}

// The registry's installed folder is removed for the test and put back after.
struct NoInstalledFolder {
    std::vector<BYTE> saved;
    DWORD type = 0;
    bool had = false;
    NoInstalledFolder() {
        HKEY key;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kAppPathsKey, 0, KEY_READ | KEY_SET_VALUE, &key) !=
            ERROR_SUCCESS)
            return;
        DWORD bytes = 0;
        if (RegQueryValueExA(key, "Path", nullptr, &type, nullptr, &bytes) == ERROR_SUCCESS) {
            saved.resize(bytes);
            had = RegQueryValueExA(key, "Path", nullptr, &type, saved.data(), &bytes) ==
                  ERROR_SUCCESS;
            if (had) RegDeleteValueA(key, "Path");
        }
        RegCloseKey(key);
    }
    ~NoInstalledFolder() {
        if (!had) return;
        HKEY key;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kAppPathsKey, 0, KEY_SET_VALUE, &key) !=
            ERROR_SUCCESS)
            return;
        RegSetValueExA(key, "Path", 0, type, saved.data(), DWORD(saved.size()));
        RegCloseKey(key);
    }
};

struct Found {
    DWORD process;
    HWND window;
};

BOOL CALLBACK FindMainWindow(HWND w, LPARAM lp) {
    auto* f = reinterpret_cast<Found*>(lp);
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    char cls[64] = "";
    GetClassNameA(w, cls, sizeof cls);
    if (pid == f->process && std::strcmp(cls, "ORVSCAN") == 0 && IsWindowVisible(w)) {
        f->window = w;
        return FALSE;
    }
    return TRUE;
}

HWND WaitForMainWindow(const PROCESS_INFORMATION& pi) {
    Found f{pi.dwProcessId, nullptr};
    for (DWORD waited = 0; waited < kStartWaitMs; waited += 100) {
        EnumWindows(FindMainWindow, reinterpret_cast<LPARAM>(&f));
        if (f.window) return f.window;
        if (WaitForSingleObject(pi.hProcess, 100) == WAIT_OBJECT_0) return nullptr;
    }
    return nullptr;
}

std::string WindowTitle(HWND w) {
    char text[1024] = "";
    // Another process's window: the title comes by message.
    SendMessageTimeoutA(w, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text),
                        SMTO_ABORTIFHUNG, 5000, nullptr);
    return text;
}

// A 2x2 24-bit BMP: file header, info header, two rows of two pixels
// padded to eight bytes.
std::vector<uint8_t> SmallBmp() {
    static const uint8_t kFile[70] = {
        'B', 'M', 70,  0, 0,   0, 0, 0, 0,   0, 54, 0,   0,   0, // file header
        40,  0,   0,   0, 2,   0, 0, 0, 2,   0, 0,  0,   1,   0,
        24,  0, // size, w, h, planes, bits
        0,   0,   0,   0, 16,  0, 0, 0, 0,   0, 0,  0,   0,   0,
        0,   0,                         // compression, image size
        0,   0,   0,   0, 0,   0, 0, 0, // colours
        0,   0,   255, 0, 255, 0, 0, 0, 255, 0, 0,  255, 255, 255,
        0,   0}; // pixels
    return std::vector<uint8_t>(kFile, kFile + sizeof kFile);
}

} // namespace

TEST(ProgramStart, SettingsAndPicturesComeFromTheProgramsFolder) {
    NoInstalledFolder noRegistry;
    const std::string bmp = orvtest::TempPath("start arg.bmp");
    ASSERT_TRUE(orvtest::WriteFileBytes(bmp, SmallBmp()));
    struct Row {
        const char* name;
        std::string arguments;
        const char* titlePart;
    };
    // A picture and a program folder named in Greek, Chinese and Cyrillic
    // letters: the program runs with UTF-8 as its code page.
    const char kUnicodeName[] = "\xce\xb5\xce\xb9\xce\xba\xcf\x8c\xce\xbd\xce\xb1 \xe5\x9b\xbe.bmp";
    const std::string unicodeBmp = orvtest::TempPath(kUnicodeName);
    ASSERT_TRUE(orvtest::WriteFileBytes(unicodeBmp, SmallBmp()));
    const Row kRows[] = {
        {"plain", "", "STARTING - HELP"},
        // One pair of quotes, as the file class passes a path with spaces.
        {"quoted", "\"" + bmp + "\"", "start arg.bmp"},
        {"\xd0\xbf\xd1\x80\xd0\xbe\xd0\xb3\xd1\x80\xd0\xb0\xd0\xbc\xd0\xbc\xd0\xb0",
         "\"" + unicodeBmp + "\"", kUnicodeName},
    };
    for (size_t i = 0; i < sizeof kRows / sizeof kRows[0]; ++i) {
        const Row& r = kRows[i];
        const std::string install = MakeInstallFolder(std::string("install_") + r.name);
        ASSERT_FALSE(install.empty()) << "row " << i;
        // The current directory is an empty folder: nothing may come from it.
        const std::string elsewhere = orvtest::TempPath(std::string("cwd_") + r.name);
        CreateDirectoryA(elsewhere.c_str(), nullptr);
        const std::string cfg = install + "\\tessiv.cfg";
        const std::vector<uint8_t> before = orvtest::ReadFileBytes(cfg);
        ASSERT_EQ(before.size(), 2164u) << "row " << i;

        std::string command = "\"" + install + "\\Orvscan.exe\"";
        if (!r.arguments.empty()) command += " " + r.arguments;
        std::vector<char> line(command.begin(), command.end());
        line.push_back('\0');
        STARTUPINFOA si{};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi{};
        ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                   elsewhere.c_str(), &si, &pi))
            << "row " << i;
        HWND main = WaitForMainWindow(pi);
        EXPECT_TRUE(main) << "row " << i << ": no main window (settings not found?)";
        if (main) {
            EXPECT_NE(WindowTitle(main).find(r.titlePart), std::string::npos)
                << "row " << i << ": " << WindowTitle(main);
            PostMessageA(main, WM_CLOSE, 0, 0);
        }
        if (WaitForSingleObject(pi.hProcess, kExitWaitMs) != WAIT_OBJECT_0) {
            ADD_FAILURE() << "row " << i << ": the program did not exit";
            TerminateProcess(pi.hProcess, 1);
            WaitForSingleObject(pi.hProcess, kExitWaitMs);
        }
        DWORD code = 1;
        GetExitCodeProcess(pi.hProcess, &code);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
        EXPECT_EQ(code, 0u) << "row " << i;
        const std::vector<uint8_t> after = orvtest::ReadFileBytes(cfg);
        ASSERT_EQ(after.size(), 2164u) << "row " << i;
        // The last file (the title name) changed, so the exit wrote them here.
        EXPECT_TRUE(after != before) << "row " << i << ": settings not written back";
        // The last file is the title name, in the program's code page.
        if (!r.arguments.empty()) {
            const std::string lastFile(reinterpret_cast<const char*>(after.data()) + 348);
            EXPECT_NE(lastFile.find(r.titlePart), std::string::npos)
                << "row " << i << ": " << lastFile;
        }
        EXPECT_EQ(GetFileAttributesA((elsewhere + "\\tessiv.cfg").c_str()), INVALID_FILE_ATTRIBUTES)
            << "row " << i;
    }
}
