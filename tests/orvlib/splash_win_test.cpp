/*
 * Opens the splash dialog through CmdBlazer and watches it from outside: how long it stays, what
 * closes it and which pixels it paints. The tests first lay out what the splash can read, a folder
 * that may hold blazer.kbm and the Path value under kKey. They then launch it, poll until the
 * dialog turns up, act on it and poll until it is gone. The registry key and the current directory
 * are shared state, so the tests must run one after another and undo what they set.
 */
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "orv/regkeys.h"

#include "image_util.h"
#include "orv/bytes.h"
#include "orvlib.h"

namespace {

const char* const kKey = orv::kAppPathsKey;
constexpr int kSplashTitleId = 101;

// The splash dialog: a top-level dialog holding the title control.
BOOL CALLBACK MatchSplash(HWND wnd, LPARAM lp) {
    // Zeroed, so a window without the title control leaves an empty string, which matches nothing.
    // A class name too long for cls arrives cut short and does not match either.
    char cls[16] = {}, title[64] = {};
    GetClassNameA(wnd, cls, sizeof cls);
    if (lstrcmpA(cls, "#32770") != 0) return TRUE;
    GetDlgItemTextA(wnd, kSplashTitleId, title, sizeof title);
    if (lstrcmpA(title, "Orvane Scanner") != 0) return TRUE;
    *reinterpret_cast<HWND*>(lp) = wnd;
    // FALSE stops the enumeration at the first match; EnumWindows then returns FALSE too, which is
    // why FindSplash looks at the handle and not at that result.
    return FALSE;
}

HWND FindSplash() {
    HWND found = nullptr;
    EnumWindows(MatchSplash, reinterpret_cast<LPARAM>(&found));
    return found;
}

HWND WaitForSplash() {
    for (int waited = 0; waited < 20000; waited += 10) {
        if (HWND w = FindSplash()) return w;
        Sleep(10);
    }
    return nullptr;
}

// Milliseconds until the window is gone, or -1 after 20 s.
int WaitUntilClosed(HWND wnd) {
    // Unsigned subtraction of tick counts stays right when the counter wraps to zero.
    DWORD start = GetTickCount();
    while (IsWindow(wnd)) {
        if (GetTickCount() - start > 20000) return -1;
        Sleep(5);
    }
    return int(GetTickCount() - start);
}

void SetFolder(const std::string& folder) {
    HKEY key;
    ASSERT_EQ(
        RegCreateKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
        ERROR_SUCCESS);
    RegSetValueExA(key, "Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                   DWORD(folder.size() + 1));
    RegCloseKey(key);
}

// The shipped kind of picture: 516 x 248, 8 bits, 256 colours.
std::vector<uint8_t> SplashBmp() {
    const int w = 516, h = 248;
    // 1078 is 14 bytes of file header, 40 of info header and 256 palette entries of 4. The
    // 516-byte rows are already a multiple of 4 and need no padding, so the file has 1078 + 516 *
    // 248 = 129046 bytes.
    std::vector<uint8_t> f(1078 + size_t(w) * h);
    f[0] = 'B';
    f[1] = 'M';
    orv::StoreLE32(&f[2], uint32_t(f.size()));
    orv::StoreLE32(&f[10], 1078);
    orv::StoreLE32(&f[14], 40);
    orv::StoreLE32(&f[18], w);
    orv::StoreLE32(&f[22], h);
    orv::StoreLE16(&f[26], 1);
    orv::StoreLE16(&f[28], 8);
    for (int i = 0; i < 256; ++i)
        f[54 + 4 * i + 1] = uint8_t(i);
    for (size_t i = 1078; i < f.size(); ++i)
        f[i] = uint8_t(i);
    return f;
}

std::string Folder(const char* name) {
    std::string dir = orvtest::TempPath(name);
    CreateDirectoryA(dir.c_str(), nullptr);
    return dir;
}

// The splash opens with a good, missing or damaged picture, and with the
// program folder from the registry or the program's own folder (never the
// current directory), and closes
// itself after about 1.5 s.
TEST(Splash, OpensAndClosesItself) {
    std::vector<uint8_t> good = SplashBmp();
    // 5000 bytes keep the headers and the palette but only 3922 of the 127968 pixel bytes.
    std::vector<uint8_t> truncated(good.begin(), good.begin() + 5000);
    std::vector<uint8_t> rle = good;
    // Offset 30 is the compression field: 1 claims RLE8, though the pixel bytes were never written
    // as runs.
    orv::StoreLE32(&rle[30], 1);
    struct Case {
        const std::vector<uint8_t>* picture; // null: no file
        bool registry;                       // folder from the registry, else current directory
    } cases[] = {{&good, true}, {nullptr, true}, {&truncated, true},
                 {&rle, true},  {&good, false},  {&truncated, false}};
    char oldDir[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, oldDir);
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        std::string dir = Folder(("splash" + std::to_string(i)).c_str());
        std::string file = dir + "\\blazer.kbm";
        DeleteFileA(file.c_str());
        if (cases[i].picture) {
            ASSERT_TRUE(orvtest::WriteFileBytes(file, *cases[i].picture));
        }
        if (cases[i].registry) {
            SetFolder(dir);
        } else {
            RegDeleteKeyA(HKEY_LOCAL_MACHINE, kKey);
            SetCurrentDirectoryA(dir.c_str());
        }
        ASSERT_NE(CmdBlazer(0, 0, 0, 0), 0) << "row " << i;
        HWND splash = WaitForSplash();
        ASSERT_NE(splash, nullptr) << "row " << i;
        EXPECT_TRUE(IsWindowVisible(splash)) << "row " << i;
        int open = WaitUntilClosed(splash);
        EXPECT_GE(open, 1000) << "row " << i;
        EXPECT_NE(open, -1) << "row " << i;
        // Left before the removal, because Windows does not remove a process's current directory.
        SetCurrentDirectoryA(oldDir);
        DeleteFileA(file.c_str());
        RemoveDirectoryA(dir.c_str());
    }
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, kKey);
}

// Enter, Esc and command 9 close it at once, long before its timer.
TEST(Splash, KeysAndCommandsCloseIt) {
    std::string dir = Folder("splashkeys");
    SetFolder(dir);
    struct Case {
        UINT message;
        WPARAM wParam;
    } cases[] = {{WM_KEYDOWN, VK_ESCAPE}, {WM_KEYDOWN, VK_RETURN}, {WM_COMMAND, 9}};
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        ASSERT_NE(CmdBlazer(0, 0, 0, 0), 0);
        HWND splash = WaitForSplash();
        ASSERT_NE(splash, nullptr) << "row " << i;
        DWORD sent = GetTickCount();
        PostMessageA(splash, cases[i].message, cases[i].wParam, 0);
        int closed = WaitUntilClosed(splash);
        EXPECT_NE(closed, -1) << "row " << i;
        EXPECT_LT(GetTickCount() - sent, 1300u) << "row " << i;
    }
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, kKey);
    RemoveDirectoryA(dir.c_str());
}

// The picture is painted at (20, 58) in its own size; without a picture the
// dialog shows only its background there.
TEST(Splash, PaintsThePictureWhenItLoads) {
    std::vector<uint8_t> picture = SplashBmp();
    // Entry 7 starts at 54 + 28 = 82 and takes 30, 10, 200 in blue, green, red order.
    for (int c = 0; c < 3; ++c)
        picture[54 + 4 * 7 + c] = uint8_t(c == 0 ? 30 : c == 1 ? 10 : 200);
    std::fill(picture.begin() + 1078, picture.end(), uint8_t(7)); // all entry 7: (200, 10, 30)
    std::string dir = Folder("splashpaint");
    std::string file = dir + "\\blazer.kbm";
    SetFolder(dir);
    for (int withPicture = 1; withPicture >= 0; --withPicture) {
        DeleteFileA(file.c_str());
        if (withPicture) {
            ASSERT_TRUE(orvtest::WriteFileBytes(file, picture));
        }
        ASSERT_NE(CmdBlazer(0, 0, 0, 0), 0);
        HWND splash = WaitForSplash();
        ASSERT_NE(splash, nullptr);
        COLORREF inside = CLR_INVALID, outside = CLR_INVALID;
        // Painting may lag behind the window's appearance, so the pixel is read again for about 1
        // s at most, which still fits into the splash's 1.5 s.
        for (int tries = 0; tries < 100; ++tries) {
            Sleep(10);
            UpdateWindow(splash);
            HDC dc = GetDC(splash);
            // The middle of the picture, (278, 182); the second sample at x = 10 lies left of the
            // picture's edge at x = 20.
            inside = GetPixel(dc, 20 + 258, 58 + 124);
            outside = GetPixel(dc, 10, 58 + 124);
            ReleaseDC(splash, dc);
            if (!withPicture || inside == RGB(200, 10, 30)) break;
        }
        if (withPicture)
            EXPECT_EQ(inside, RGB(200, 10, 30));
        else
            EXPECT_EQ(inside, outside);
        EXPECT_NE(outside, RGB(200, 10, 30));
        // Closed here so that the next pass cannot find this window in place of its own.
        PostMessageA(splash, WM_COMMAND, IDOK, 0);
        EXPECT_NE(WaitUntilClosed(splash), -1);
    }
    DeleteFileA(file.c_str());
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, kKey);
    RemoveDirectoryA(dir.c_str());
}

} // namespace
