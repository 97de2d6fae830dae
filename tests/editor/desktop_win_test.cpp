// The mouse wheel over the image window, files dropped from the desktop and
// the File menu's list of recent files, on the real main window.
#include <windows.h>
#include <shlobj.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fileio/recent.h"
#include "image_util.h"
#include "imagewin_test_util.h"
#include "msgbox_hook.h"
#include "shell/command_list.h"

using iwtest::CloseMainWindow;
using iwtest::MakeMainWindow;

namespace {

std::string Backslashed(std::string s) {
    for (char& c : s)
        if (c == '/') c = '\\';
    return s;
}

// A picture file of w x h pixels, named so that its size tells it apart.
std::string PictureFile(const std::string& name, int w, int h) {
    orvtest::RgbImage img(w, h);
    for (size_t i = 0; i < img.rgb.size(); ++i)
        img.rgb[i] = uint8_t(i * 7);
    const std::string path = Backslashed(orvtest::TempPath(name));
    orvtest::WritePpm(path, img);
    return path;
}

// What a file manager hands over: a DROPFILES block with the names.
HDROP MakeDrop(const std::vector<std::string>& files) {
    size_t chars = 1;
    for (const std::string& f : files)
        chars += f.size() + 1;
    HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + chars);
    auto* d = static_cast<DROPFILES*>(GlobalLock(g));
    d->pFiles = sizeof(DROPFILES);
    d->fWide = FALSE;
    char* p = reinterpret_cast<char*>(d + 1);
    for (const std::string& f : files) {
        std::memcpy(p, f.c_str(), f.size() + 1);
        p += f.size() + 1;
    }
    GlobalUnlock(g);
    return static_cast<HDROP>(g);
}

std::string Title(HWND main) {
    char text[700];
    GetWindowTextA(main, text, sizeof text);
    return text;
}

// The recent files' items of the File menu, top first. They stand right
// above a separator of their own above Exit, numbered from the top.
std::vector<std::string> RecentItems(HMENU menu) {
    HMENU file = GetSubMenu(menu, 0);
    const int n = GetMenuItemCount(file);
    EXPECT_EQ(GetMenuItemID(file, n - 1), UINT(IDM_EXIT)) << "Exit stays last";
    EXPECT_EQ(GetMenuItemID(file, n - 2), 0u) << "a separator above Exit";
    std::vector<std::string> items;
    int first = n - 2;
    while (first > 0 && GetMenuItemID(file, first - 1) >= UINT(IDM_RECENT_FILE_1) &&
           GetMenuItemID(file, first - 1) <= UINT(IDM_RECENT_FILE_4))
        --first;
    if (first < n - 2) {
        EXPECT_EQ(GetMenuItemID(file, first - 1), 0u) << "a separator above";
    }
    for (int i = first; i < n - 2; ++i) {
        EXPECT_EQ(GetMenuItemID(file, i), UINT(IDM_RECENT_FILE_1 + (i - first)));
        char text[1100];
        GetMenuStringA(file, UINT(i), text, sizeof text, MF_BYPOSITION);
        items.push_back(text);
    }
    return items;
}

std::vector<std::string> RecentItems(HWND main) {
    return RecentItems(GetMenu(main));
}

std::string ListFile(const std::string& programDir) {
    std::vector<uint8_t> b = orvtest::ReadFileBytes(programDir + "\\" + kRecentFilesName);
    return std::string(b.begin(), b.end());
}

// Sends a wheel message with the pointer at a client point of the image
// window.
void Wheel(HWND to, UINT message, int delta, UINT keys, int x, int y) {
    POINT p = {x, y};
    ClientToScreen(gUi.imageWindow, &p);
    SendMessageA(to, message, MAKEWPARAM(keys, WORD(SHORT(delta))), MAKELPARAM(p.x, p.y));
}

} // namespace

TEST(Desktop, TheWheelScrollsDownAndAcross) {
    HWND main = MakeMainWindow("desk_wheel");
    ASSERT_TRUE(main);
    ASSERT_TRUE(iwtest::NewImage(2000, 1500, 24));
    gView.level = 15;
    gView.g.sourceX = gView.g.sourceY = 0;
    ComputeView(0, 0, kViewKeepAnchor);
    HWND w = gUi.imageWindow;
    UINT lines = 3, chars = 3;
    SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
    SystemParametersInfoA(SPI_GETWHEELSCROLLCHARS, 0, &chars, 0);
    ASSERT_GT(lines, 0u);
    ASSERT_GT(chars, 0u);
    const int down = int(lines) * scan::kWheelLinePixels;
    const int across = int(chars) * scan::kWheelLinePixels;
    struct Row {
        HWND to; // the image window, or the main window, which passes it on
        UINT message;
        int delta;
        UINT keys;
        int x, y; // source position after
    };
    const Row kRows[] = {
        {w, WM_MOUSEWHEEL, 120, 0, 0, 0}, // at the top already
        {w, WM_MOUSEWHEEL, -120, 0, 0, down},
        {w, WM_MOUSEWHEEL, -240, 0, 0, 3 * down},
        {main, WM_MOUSEWHEEL, 120, 0, 0, 2 * down},
        {w, WM_MOUSEWHEEL, -60, 0, 0, 2 * down}, // half a notch waits
        {w, WM_MOUSEWHEEL, -60, 0, 0, 3 * down}, // ... for the other half
        {w, WM_MOUSEWHEEL, -120, MK_SHIFT, across, 3 * down},
        {w, WM_MOUSEHWHEEL, 120, 0, 2 * across, 3 * down},
        {main, WM_MOUSEHWHEEL, -120, 0, across, 3 * down},
        {w, WM_MOUSEWHEEL, 120, MK_SHIFT, 0, 3 * down},
    };
    for (size_t i = 0; i < sizeof kRows / sizeof *kRows; ++i) {
        const Row& r = kRows[i];
        Wheel(r.to, r.message, r.delta, r.keys, 100, 100);
        EXPECT_EQ(gView.g.sourceX, r.x) << "row " << i;
        EXPECT_EQ(gView.g.sourceY, r.y) << "row " << i;
        EXPECT_EQ(GetScrollPos(w, SB_HORZ), r.x) << "row " << i;
        EXPECT_EQ(GetScrollPos(w, SB_VERT), r.y) << "row " << i;
    }
    EXPECT_EQ(gView.level, 15);
    // Far past the end: the view stops at the image's last rows.
    Wheel(w, WM_MOUSEWHEEL, -120 * 200, 0, 100, 100);
    const int last = gView.g.sourceY;
    EXPECT_GE(last + gView.g.sourceHeight, 1499);
    EXPECT_LE(last + gView.g.sourceHeight, 1501);
    Wheel(w, WM_MOUSEWHEEL, -120, 0, 100, 100);
    EXPECT_EQ(gView.g.sourceY, last);
    CloseMainWindow(main);
}

TEST(Desktop, CtrlWheelZoomsAboutThePointer) {
    HWND main = MakeMainWindow("desk_zoom");
    ASSERT_TRUE(main);
    ASSERT_TRUE(iwtest::NewImage(3000, 2400, 24));
    gView.level = 15;
    gView.g.sourceX = 1000;
    gView.g.sourceY = 900;
    ComputeView(0, 0, kViewNoRepaint);
    gView.g.sourceX = 1000;
    gView.g.sourceY = 900;
    ComputeViewAxis(false);
    ComputeViewAxis(true);
    const int px = 170, py = 130;
    const POINT at = WindowPointToImage(px, py);
    // In, in, in, out past 1:1 to shrinking levels, and back.
    const int kSteps[] = {1, 1, 1, -1, -1, -1, -1, -1, -1, 1, 1, 1};
    int level = 15;
    for (size_t i = 0; i < sizeof kSteps / sizeof *kSteps; ++i) {
        Wheel(gUi.imageWindow, WM_MOUSEWHEEL, 120 * kSteps[i], MK_CONTROL, px, py);
        level += kSteps[i];
        ASSERT_EQ(gView.level, level) << "step " << i;
        const POINT now = WindowPointToImage(px, py);
        // Shrunk, a window pixel covers factor image pixels.
        const int slack = level < 15 ? scan::ZoomFactor(level) - 1 : 0;
        EXPECT_LE(std::abs(now.x - at.x), slack) << "step " << i << " level " << level;
        EXPECT_LE(std::abs(now.y - at.y), slack) << "step " << i << " level " << level;
        EXPECT_EQ(GetScrollPos(gUi.imageWindow, SB_HORZ), gView.g.sourceX) << "step " << i;
    }
    EXPECT_NE(Title(main).find("View[1:1]"), std::string::npos) << Title(main);
    // Two notches at once are two levels; the ends hold.
    Wheel(gUi.imageWindow, WM_MOUSEWHEEL, 240, MK_CONTROL, px, py);
    EXPECT_EQ(gView.level, 17);
    EXPECT_NE(Title(main).find("View[3:1]"), std::string::npos) << Title(main);
    Wheel(gUi.imageWindow, WM_MOUSEWHEEL, 120 * 40, MK_CONTROL, px, py);
    EXPECT_EQ(gView.level, 30);
    Wheel(gUi.imageWindow, WM_MOUSEWHEEL, -120 * 40, MK_CONTROL, px, py);
    EXPECT_EQ(gView.level, 0);
    // Without an image the wheel does nothing.
    FreeImage(1);
    Wheel(gUi.imageWindow, WM_MOUSEWHEEL, 120, MK_CONTROL, px, py);
    EXPECT_EQ(gView.level, 0);
    CloseMainWindow(main);
}

TEST(Desktop, ADroppedFileOpensAsFileOpenDoes) {
    HWND main = MakeMainWindow("desk_drop");
    ASSERT_TRUE(main);
    const std::string first = PictureFile("Dropped-First.ppm", 31, 17);
    const std::string second = PictureFile("dropped-second.ppm", 12, 9);
    ASSERT_TRUE(iwtest::NewImage(40, 30, 24));
    SetModified(true);

    // Cancel at the save prompt: nothing opens.
    orvtest::TakeMessageBoxes();
    orvtest::ExpectMessageBox(IDCANCEL);
    SendMessageA(main, WM_DROPFILES, WPARAM(MakeDrop({first, second})), 0);
    EXPECT_EQ(orvtest::TakeMessageBoxes().size(), 1u);
    EXPECT_EQ(gDocument.image.width, 40);
    EXPECT_EQ(gDocument.modified, 1);

    // No: the first of the dropped files opens, named as the file.
    orvtest::ExpectMessageBox(IDNO);
    SendMessageA(main, WM_DROPFILES, WPARAM(MakeDrop({first, second})), 0);
    EXPECT_EQ(orvtest::TakeMessageBoxes().size(), 1u);
    EXPECT_EQ(gDocument.image.width, 31);
    EXPECT_EQ(gDocument.image.height, 17);
    EXPECT_EQ(std::string(gDocument.filePath), first);
    EXPECT_EQ(gSettings.formatCode, 4);
    EXPECT_NE(Title(main).find(first), std::string::npos) << Title(main);
    EXPECT_EQ(gDocument.modified, 0);

    // Dropped on the picture: the same, without a question (not modified).
    SendMessageA(gUi.imageWindow, WM_DROPFILES, WPARAM(MakeDrop({second})), 0);
    EXPECT_TRUE(orvtest::TakeMessageBoxes().empty());
    EXPECT_EQ(gDocument.image.width, 12);

    // A name of no image format: a message, and the image stays.
    const std::string text = Backslashed(orvtest::TempPath("notes.txt"));
    orvtest::WriteFileBytes(text, {'h', 'i'});
    orvtest::ExpectMessageBox(IDOK);
    SendMessageA(main, WM_DROPFILES, WPARAM(MakeDrop({text})), 0);
    auto boxes = orvtest::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("notes.txt"), std::string::npos);
    EXPECT_EQ(gDocument.image.width, 12);
    EXPECT_EQ(std::string(gDocument.filePath), second);
    CloseMainWindow(main);
}

TEST(Desktop, RecentFilesAboveExitOpenAndForgetMissingOnes) {
    std::string programDir;
    HWND main = MakeMainWindow("desk_recent");
    ASSERT_TRUE(main);
    programDir = gUi.programDirectory;
    ForgetRecentFiles();
    StartRecentFiles(main);
    EXPECT_TRUE(RecentItems(main).empty());
    std::vector<std::string> files;
    for (int i = 0; i < 5; ++i) {
        files.push_back(PictureFile("recent" + std::to_string(i) + "&co.ppm", 10 + i, 8));
        SendMessageA(main, WM_DROPFILES, WPARAM(MakeDrop({files.back()})), 0);
        ASSERT_EQ(gDocument.image.width, 10 + i);
    }
    // The last four, newest first, the ampersand shown as itself.
    auto Item = [&](int n, int file) {
        std::string shown = files[size_t(file)];
        shown.replace(shown.find("&co"), 3, "&&co");
        return "&" + std::to_string(n) + " " + shown;
    };
    EXPECT_EQ(RecentItems(main),
              (std::vector<std::string>{Item(1, 4), Item(2, 3), Item(3, 2), Item(4, 1)}));
    EXPECT_EQ(ListFile(programDir), "4\t" + files[4] + "\r\n4\t" + files[3] + "\r\n4\t" + files[2] +
                                        "\r\n4\t" + files[1] + "\r\n");
    // The menu rules leave them enabled.
    SendMessageA(main, WM_INITMENU, WPARAM(GetMenu(main)), 0);
    EXPECT_FALSE(GetMenuState(GetMenu(main), IDM_RECENT_FILE_4, MF_BYCOMMAND) & MF_GRAYED);

    // The third opens and goes to the top.
    SendMessageA(main, WM_COMMAND, IDM_RECENT_FILE_3, 0);
    EXPECT_EQ(gDocument.image.width, 12);
    EXPECT_EQ(std::string(gDocument.filePath), files[2]);
    EXPECT_EQ(RecentItems(main),
              (std::vector<std::string>{Item(1, 2), Item(2, 4), Item(3, 3), Item(4, 1)}));

    // A file that is gone: a message, off the list, the image unchanged.
    ASSERT_TRUE(DeleteFileA(files[3].c_str()));
    orvtest::TakeMessageBoxes();
    orvtest::ExpectMessageBox(IDOK);
    SendMessageA(main, WM_COMMAND, IDM_RECENT_FILE_3, 0);
    auto boxes = orvtest::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(files[3]), std::string::npos);
    EXPECT_NE(boxes[0].text.find("no longer exists"), std::string::npos);
    EXPECT_EQ(gDocument.image.width, 12);
    EXPECT_EQ(RecentItems(main), (std::vector<std::string>{Item(1, 2), Item(2, 4), Item(3, 1)}));
    // An id past the list does nothing.
    SendMessageA(main, WM_COMMAND, IDM_RECENT_FILE_4, 0);
    EXPECT_TRUE(orvtest::TakeMessageBoxes().empty());
    CloseMainWindow(main);

    // The next start finds the list in its file.
    main = MakeMainWindow("desk_recent2");
    ASSERT_TRUE(main);
    UiSetProgramDirectory(programDir.c_str());
    StartRecentFiles(main);
    EXPECT_EQ(RecentItems(main), (std::vector<std::string>{Item(1, 2), Item(2, 4), Item(3, 1)}));
    // A damaged list file gives an empty list, and the menu has no items.
    orvtest::WriteFileBytes(programDir + "\\" + kRecentFilesName, {'\x01', '\t', 'x', '\n', '9'});
    StartRecentFiles(main);
    EXPECT_TRUE(RecentItems(main).empty());
    CloseMainWindow(main);
}
