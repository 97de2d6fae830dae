// The real viewer window, driven by messages: the thumbnails of a folder of
// every format (and damaged files) against a model made with ImageMagick's
// -sample, the loaders' results and Stop, the shell's file operations, the
// double click on a modified image, the history and the options.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dialog_script.h"
#include "document/undo.h"
#include "imagewin_test_util.h"
#include "imageio/recent_list.h"
#include "msgbox_hook.h"
#include "oracle.h"
#include "ui/ids.h"
#include "viewer/thumbnail_core.h"
#include "viewer/viewer.h"
#include "viewer/viewer_core.h"
#include "viewer/viewer_state.h"

namespace {

using orvtest::RgbImage;

// A new folder in the test area, in the viewer's spelling: backslashes and
// one at the end.
std::string NewFolder(const std::string& name) {
    std::string dir = orvtest::TempPath(name);
    for (char& c : dir)
        if (c == '/') c = '\\';
    CreateDirectoryA(dir.c_str(), nullptr);
    return dir + "\\";
}

void Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// Lets the viewer run until its load is over (two minutes at most).
bool WaitForLoad(ViewerState* v) {
    const DWORD start = GetTickCount();
    for (;;) {
        Pump();
        if (!v->loading) {
            Pump();
            if (!v->loading) return true;
        }
        if (GetTickCount() - start > 120000) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    }
}

struct Session {
    HWND main = nullptr;
    ViewerState* viewer = nullptr;
};

// The main window and the viewer opened from it by its command; the drive
// shown first has been loaded.
Session Open(const char* dirName, bool withStopPicture = true) {
    Session s;
    s.main = iwtest::MakeMainWindow(dirName);
    if (!s.main) return s;
    if (withStopPicture)
        CopyFileA(ORV_PICTURES_DIR "/stop.kbm",
                  (std::string(gUi.programDirectory) + "\\stop.kbm").c_str(), FALSE);
    SendMessageA(s.main, WM_COMMAND, IDM_VIEWER, 0);
    s.viewer = ViewerOf(ViewerWindow());
    if (s.viewer) WaitForLoad(s.viewer);
    return s;
}

void Close(Session& s) {
    if (ViewerWindow()) SendMessageA(ViewerWindow(), WM_CLOSE, 0, 0);
    EXPECT_EQ(ViewerWindow(), nullptr);
    iwtest::CloseMainWindow(s.main);
    scan::DefaultSettings(&gSettings);
}

bool ShowFolder(ViewerState* v, const std::string& folder) {
    SelectTreePath(v, folder.c_str(), true);
    Pump();
    return WaitForLoad(v) && v->currentFolder == folder;
}

struct Item {
    std::string name, label;
    int image;
};

std::vector<Item> Items(ViewerState* v) {
    std::vector<Item> items;
    const int n = int(SendMessageA(v->list, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
        char text[600] = {};
        LVITEMA it{};
        it.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
        it.iItem = i;
        it.pszText = text;
        it.cchTextMax = sizeof text;
        SendMessageA(v->list, LVM_GETITEMA, 0, LPARAM(&it));
        items.push_back({v->shown.at(size_t(it.lParam)), text, it.iImage});
    }
    return items;
}

const Item* Find(const std::vector<Item>& items, const std::string& name) {
    for (const Item& i : items)
        if (i.name == name) return &i;
    return nullptr;
}

// A tile as the image list holds it: bottom-up rows of 24 bits.
std::vector<uint8_t> TilePixels(ViewerState* v, int image) {
    HIMAGELIST list =
        reinterpret_cast<HIMAGELIST>(SendMessageA(v->list, LVM_GETIMAGELIST, LVSIL_NORMAL, 0));
    int w = 0, h = 0;
    ImageList_GetIconSize(list, &w, &h);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP section = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    std::vector<uint8_t> out;
    if (section) {
        HGDIOBJ old = SelectObject(dc, section);
        ImageList_Draw(list, image, dc, 0, 0, ILD_NORMAL);
        GdiFlush();
        out.assign(static_cast<uint8_t*>(bits),
                   static_cast<uint8_t*>(bits) + scan::TileBytes(w, h));
        SelectObject(dc, old);
        DeleteObject(section);
    }
    DeleteDC(dc);
    return out;
}

// The model of a file's tile: ImageMagick's reading of the file (turned as
// its origin says), sampled with -sample to the halved size at the first
// pixel of each block from the bottom-left (hence the flips and the offset
// just above 0: at 0 ImageMagick rounds down to the pixel before), on the
// grey tile with its two frames.
bool ModelTile(const std::string& file, int tileW, int tileH, std::vector<uint8_t>* tile) {
    RgbImage full, sampled;
    if (!orvtest::DecodeWith(orvtest::Magick(), file, &full, "-auto-orient -depth 8 ppm:-"))
        return false;
    const scan::ThumbnailFit fit = scan::FitThumbnail(full.width, full.height, tileW, tileH);
    char args[160];
    std::snprintf(args, sizeof args,
                  "-auto-orient -flip -define sample:offset=0.001 -sample %dx%d! -flip -depth 8 "
                  "ppm:-",
                  fit.width, fit.height);
    if (!orvtest::DecodeWith(orvtest::Magick(), file, &sampled, args)) return false;
    if (sampled.width != fit.width || sampled.height != fit.height) return false;
    // The tile of the sampled picture at full scale is the model: each of
    // its pixels is its own block.
    std::vector<uint8_t> bottomUp(size_t((fit.width * 3 + 3) & ~3) * size_t(fit.height));
    const size_t row = size_t((fit.width * 3 + 3) & ~3);
    for (int y = 0; y < fit.height; ++y)
        for (int x = 0; x < fit.width; ++x) {
            const uint8_t* p = sampled.at(x, fit.height - 1 - y);
            uint8_t* q = &bottomUp[size_t(y) * row + size_t(x) * 3];
            q[0] = p[2];
            q[1] = p[1];
            q[2] = p[0];
        }
    tile->assign(scan::TileBytes(tileW, tileH), 0);
    scan::DrawThumbnail(bottomUp.data(), fit.width, fit.height, row, fit, tileW, tileH,
                        tile->data());
    return true;
}

// Largest difference of one channel, and where.
int MaxDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, size_t* at) {
    if (a.size() != b.size()) return 256;
    int most = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const int d = a[i] > b[i] ? a[i] - b[i] : b[i] - a[i];
        if (d > most) {
            most = d;
            *at = i;
        }
    }
    return most;
}

std::string HostPath(const std::string& windowsPath) {
    std::string p = windowsPath;
    for (char& c : p)
        if (c == '\\') c = '/';
    return orvtest::HostPath(p);
}

bool Magick(const std::string& args) {
    return orvtest::RunTool(orvtest::Magick() + " " + args) == 0;
}

// A 24-bit BMP of w x h with a colour pattern.
std::vector<uint8_t> BmpFile(int w, int h, int seed) {
    const uint32_t row = uint32_t(w * 3 + 3) & ~3u;
    std::vector<uint8_t> f(54 + size_t(row) * size_t(h), 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            f[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    f[0] = 'B';
    f[1] = 'M';
    put32(2, uint32_t(f.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(w));
    put32(22, uint32_t(h));
    f[26] = 1;
    f[28] = 24;
    put32(34, row * uint32_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &f[54 + size_t(y) * row + size_t(x) * 3];
            p[0] = uint8_t(x * 7 + seed);
            p[1] = uint8_t(y * 5 + seed * 3);
            p[2] = uint8_t((x ^ y) + seed);
        }
    return f;
}

// The picture the formats are made from: smooth colours and sharp edges.
bool WriteSourcePicture(const std::string& path, int w, int h) {
    RgbImage img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = img.at(x, y);
            p[0] = uint8_t(x * 255 / (w > 1 ? w - 1 : 1));
            p[1] = uint8_t(y * 255 / (h > 1 ? h - 1 : 1));
            p[2] = uint8_t(((x / 8 + y / 8) & 1) ? 230 : 40);
        }
    return orvtest::WritePpm(path, img);
}

struct FormatCase {
    const char* name;
    int width, height;
};
const FormatCase kFormats[] = {
    {"wide.bmp", 250, 100}, {"small.gif", 80, 60},    {"photo.jpg", 640, 480},
    {"tiny.ppm", 7, 5},     {"tall.tif", 300, 301},   {"plain.tga", 120, 90},
    {"strip.png", 101, 20}, {"square.pcx", 100, 100},
};
const char* const kDamaged[] = {"broken.bmp", "short.png", "empty.gif", "zeros.pcx"};

// The eight formats and the damaged files in folder; ImageMagick writes the
// good ones from one picture at each size.
bool MakeFormatFolder(const std::string& folder) {
    const std::string source = orvtest::TempPath("viewer_source.ppm");
    for (const FormatCase& f : kFormats) {
        if (!WriteSourcePicture(source, f.width, f.height)) return false;
        const std::string out = HostPath(folder + f.name);
        const char* extra = std::strstr(f.name, ".tga") ? "-compress RLE " : "";
        if (!Magick(orvtest::HostPath(source) + " " + extra + out)) return false;
    }
    std::vector<uint8_t> png = orvtest::ReadFileBytes(folder + "strip.png");
    png.resize(40);
    std::vector<uint8_t> broken = {'B', 'M', 0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0, 54, 0, 0, 0,
                                   40,  0,   0xFF, 0xFF, 0xFF, 0x7F, 1, 0, 0, 0, 1,  0, 24};
    broken.resize(80, 0x5A);
    return orvtest::WriteFileBytes(folder + "broken.bmp", broken) &&
           orvtest::WriteFileBytes(folder + "short.png", png) &&
           orvtest::WriteFileBytes(folder + "empty.gif", {}) &&
           orvtest::WriteFileBytes(folder + "zeros.pcx", std::vector<uint8_t>(300, 0)) &&
           orvtest::WriteFileBytes(folder + "notes.txt", {'h', 'i'}) &&
           CreateDirectoryA((folder + "sub").c_str(), nullptr);
}

TEST(ViewerThumbnails, EveryFormatMatchesTheSampleModelAndDamagedFilesShowTheStopPicture) {
    if (!orvtest::ToolAvailable("/usr/bin/convert")) GTEST_SKIP() << "no ImageMagick";
    const std::string folder = NewFolder("viewer_formats");
    ASSERT_TRUE(MakeFormatFolder(folder));
    Session s = Open("viewer_formats_prog");
    ASSERT_TRUE(s.viewer);
    ASSERT_TRUE(ShowFolder(s.viewer, folder));
    EXPECT_TRUE(orvtest::TakeMessageBoxes().empty());
    const std::vector<Item> items = Items(s.viewer);
    EXPECT_EQ(items.size(), std::size(kFormats) + std::size(kDamaged));
    for (const FormatCase& f : kFormats) {
        const Item* item = Find(items, f.name);
        ASSERT_TRUE(item) << f.name;
        const scan::ThumbnailFit fit = scan::FitThumbnail(f.width, f.height, 100, 100);
        EXPECT_EQ(item->label, scan::ThumbnailLabel(f.name, fit.factor));
        std::vector<uint8_t> model;
        ASSERT_TRUE(ModelTile(folder + f.name, 100, 100, &model)) << f.name;
        size_t at = 0;
        EXPECT_EQ(MaxDifference(TilePixels(s.viewer, item->image), model, &at), 0)
            << f.name << " at byte " << at;
    }
    std::vector<uint8_t> stop;
    ASSERT_TRUE(ModelTile(ORV_PICTURES_DIR "/stop.kbm", 100, 100, &stop));
    for (const char* name : kDamaged) {
        const Item* item = Find(items, name);
        ASSERT_TRUE(item) << name;
        size_t at = 0;
        EXPECT_EQ(MaxDifference(TilePixels(s.viewer, item->image), stop, &at), 0) << name;
    }
    EXPECT_EQ(Find(items, "notes.txt"), nullptr);
    // The folder is the newest in the history.
    EXPECT_STREQ(gSettings.folderHistory[0], folder.c_str());
    Close(s);
}

TEST(ViewerThumbnails, WithoutTheStopPictureADrawnPlaceholderStandsIn) {
    const std::string folder = NewFolder("viewer_nostop");
    ASSERT_TRUE(orvtest::WriteFileBytes(folder + "bad.bmp", {'B', 'M', 1, 2, 3}));
    Session s = Open("viewer_nostop_prog", false);
    ASSERT_TRUE(s.viewer);
    ASSERT_TRUE(ShowFolder(s.viewer, folder));
    const std::vector<Item> items = Items(s.viewer);
    ASSERT_EQ(items.size(), 1u);
    std::vector<uint8_t> placeholder(scan::TileBytes(100, 100));
    scan::DrawPlaceholderTile(100, 100, placeholder.data());
    EXPECT_EQ(TilePixels(s.viewer, items[0].image), placeholder);
    EXPECT_TRUE(orvtest::TakeMessageBoxes().empty());
    Close(s);
}

// Every tile of the shown folder by label.
std::vector<std::pair<std::string, std::vector<uint8_t>>> AllTiles(ViewerState* v) {
    std::vector<std::pair<std::string, std::vector<uint8_t>>> all;
    for (const Item& i : Items(v))
        all.push_back({i.label, TilePixels(v, i.image)});
    return all;
}

TEST(ViewerThumbnails, OneLoaderAndTwoMakeTheSameListAndStopEndsWithinOneFileEach) {
    const std::string folder = NewFolder("viewer_loaders");
    // Large enough that a loader is still reading its first file when Stop
    // comes.
    for (int i = 0; i < 12; ++i)
        ASSERT_TRUE(orvtest::WriteFileBytes(folder + "big" + std::to_string(i) + ".bmp",
                                            BmpFile(1500 + i, 1200 - i, i)));
    Session s = Open("viewer_loaders_prog");
    ASSERT_TRUE(s.viewer);
    s.viewer->loaders = 1;
    ASSERT_TRUE(ShowFolder(s.viewer, folder));
    const auto one = AllTiles(s.viewer);
    EXPECT_EQ(one.size(), 12u);
    s.viewer->loaders = 2;
    ReloadThumbnails(s.viewer);
    ASSERT_TRUE(WaitForLoad(s.viewer));
    EXPECT_EQ(AllTiles(s.viewer), one);

    for (int loaders : {1, 2}) {
        s.viewer->loaders = loaders;
        ASSERT_TRUE(LoadThumbnails(s.viewer, folder));
        EXPECT_TRUE(s.viewer->loading);
        // Every other command waits while thumbnails load.
        SendMessageA(s.viewer->window, WM_COMMAND, IDV_DELETE, 0);
        SendMessageA(s.viewer->window, WM_COMMAND, IDV_STOP, 0);
        ASSERT_TRUE(WaitForLoad(s.viewer));
        const int shown = int(SendMessageA(s.viewer->list, LVM_GETITEMCOUNT, 0, 0));
        EXPECT_LE(shown, loaders) << loaders << " loaders";
        EXPECT_TRUE(IsWindowEnabled(s.viewer->tree));
    }
    EXPECT_EQ(orvtest::FolderEntries(folder).size(), 12u);
    Close(s);
}

// Selects the thumbnail of name and tells the viewer, as a click does.
void Click(ViewerState* v, const std::string& name, UINT code = NM_CLICK) {
    const int n = int(SendMessageA(v->list, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
        LVITEMA it{};
        it.mask = LVIF_PARAM;
        it.iItem = i;
        SendMessageA(v->list, LVM_GETITEMA, 0, LPARAM(&it));
        if (v->shown.at(size_t(it.lParam)) != name) continue;
        LVITEMA state{};
        state.stateMask = state.state = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessageA(v->list, LVM_SETITEMSTATE, WPARAM(i), LPARAM(&state));
    }
    NMITEMACTIVATE nm{};
    nm.hdr.hwndFrom = v->list;
    nm.hdr.idFrom = IDC_VIEWER_LIST;
    nm.hdr.code = code;
    SendMessageA(v->window, WM_NOTIFY, IDC_VIEWER_LIST, LPARAM(&nm));
}

std::string gBrowseAnswer;
bool BrowseStandIn(HWND, std::string* out) {
    *out = gBrowseAnswer;
    return !gBrowseAnswer.empty();
}

bool Exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Whether the bin (the XDG trash under the test run's home) has a record of
// the file that was at path.
bool InTrash(const std::string& path) {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (!data) return false;
    const std::string info = std::string("Z:") + data + "/Trash/info";
    std::string host = HostPath(path);
    for (const std::string& name : orvtest::FolderEntries(info)) {
        const std::vector<uint8_t> bytes = orvtest::ReadFileBytes(info + "/" + name);
        if (std::string(bytes.begin(), bytes.end()).find("Path=" + host) != std::string::npos)
            return true;
    }
    return false;
}

// The folders above the bin under the test run's home (the shell makes the
// bin itself, but not the folders it lies in).
bool MakeTrashHome() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (!data || data[0] != '/') return false;
    const std::string path = std::string("Z:") + data;
    for (size_t slash = path.find('/', 3); slash != std::string::npos;
         slash = path.find('/', slash + 1))
        CreateDirectoryA(path.substr(0, slash).c_str(), nullptr);
    CreateDirectoryA(path.c_str(), nullptr);
    return Exists(path);
}

TEST(ViewerFiles, CopyMoveRenameAndDeleteChangeTheFolderAsTheShellSays) {
    const std::string folder = NewFolder("viewer_ops");
    const std::string elsewhere = NewFolder("viewer_ops_to");
    ASSERT_TRUE(orvtest::WriteFileBytes(folder + "first.bmp", BmpFile(40, 30, 1)));
    ASSERT_TRUE(orvtest::WriteFileBytes(folder + "second.bmp", BmpFile(30, 40, 2)));
    ASSERT_TRUE(orvtest::WriteFileBytes(folder + "xbmp", BmpFile(8, 8, 3)));
    ASSERT_TRUE(orvtest::WriteFileBytes(folder + "third.bmp", BmpFile(20, 20, 4)));
    Session s = Open("viewer_ops_prog");
    ASSERT_TRUE(s.viewer);
    ASSERT_TRUE(ShowFolder(s.viewer, folder));
    ViewerState* v = s.viewer;
    gBrowseDestination = BrowseStandIn;

    // Copy without a selection, and onto the folder itself.
    orvtest::ExpectMessageBox(IDOK);
    SendMessageA(v->window, WM_COMMAND, IDV_COPY, 0);
    auto boxes = orvtest::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "You must select which image you want to copy / replace.\nTo do that "
                             "you must first select(click on) an image");
    Click(v, "first.bmp");
    EXPECT_EQ(v->selectedName, "first.bmp");
    gBrowseAnswer = folder; // differs only in the trailing backslash
    CharUpperA(&gBrowseAnswer[0]);
    orvtest::ExpectMessageBox(IDOK);
    SendMessageA(v->window, WM_COMMAND, IDV_COPY, 0);
    boxes = orvtest::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "You can not copy image file onto itself");

    // Copy: the file is in both folders, the thumbnails stay.
    gBrowseAnswer = elsewhere.substr(0, elsewhere.size() - 1);
    SendMessageA(v->window, WM_COMMAND, IDV_COPY, 0);
    EXPECT_TRUE(Exists(elsewhere + "first.bmp"));
    EXPECT_TRUE(Exists(folder + "first.bmp"));
    EXPECT_FALSE(v->loading);
    EXPECT_EQ(Items(v).size(), 4u);

    // Replace (move): gone here, there over there, thumbnails reloaded.
    Click(v, "second.bmp");
    SendMessageA(v->window, WM_COMMAND, IDV_MOVE, 0);
    ASSERT_TRUE(WaitForLoad(v));
    EXPECT_FALSE(Exists(folder + "second.bmp"));
    EXPECT_TRUE(Exists(elsewhere + "second.bmp"));
    EXPECT_EQ(Find(Items(v), "second.bmp"), nullptr);
    EXPECT_EQ(Items(v).size(), 3u);
    EXPECT_EQ(v->currentFolder, folder);

    // Rename: a name with a folder in it is refused; a plain one is taken.
    Click(v, "third.bmp");
    for (const char* bad : {"..\\third.bmp", "sub/third.bmp", "C:third.bmp"}) {
        orvtest::ExpectMessageBox(IDOK);
        orvtest::RunDialogScript(
            "IDD_NEW_NAME", IDC_NEW_NAME,
            [&] { return INT_PTR(SendMessageA(v->window, WM_COMMAND, IDV_RENAME, 0)); },
            [&](HWND d) {
                EXPECT_EQ(orvtest::DialogText(d, IDC_NEW_NAME), "third.bmp");
                orvtest::TypeInto(d, IDC_NEW_NAME, bad);
                orvtest::PressButton(d, IDOK);
            });
        EXPECT_EQ(orvtest::TakeMessageBoxes().size(), 1u) << bad;
        EXPECT_TRUE(Exists(folder + "third.bmp")) << bad;
    }
    orvtest::RunDialogScript(
        "IDD_NEW_NAME", IDC_NEW_NAME,
        [&] { return INT_PTR(SendMessageA(v->window, WM_COMMAND, IDV_RENAME, 0)); },
        [&](HWND d) {
            orvtest::TypeInto(d, IDC_NEW_NAME, "renamed.bmp");
            orvtest::PressButton(d, IDOK);
        });
    ASSERT_TRUE(WaitForLoad(v));
    EXPECT_FALSE(Exists(folder + "third.bmp"));
    EXPECT_TRUE(Exists(folder + "renamed.bmp"));
    EXPECT_TRUE(Find(Items(v), "renamed.bmp"));

    // A name of four characters cannot be copied or moved.
    Click(v, "xbmp");
    EXPECT_EQ(v->selectedName, "xbmp");
    orvtest::ExpectMessageBox(IDOK);
    SendMessageA(v->window, WM_COMMAND, IDV_MOVE, 0);
    EXPECT_EQ(orvtest::TakeMessageBoxes().size(), 1u);
    EXPECT_TRUE(Exists(folder + "xbmp"));

    // Delete: into the bin (under the test's home), with the shell's
    // confirmation answered Yes.
    ASSERT_TRUE(MakeTrashHome());
    Click(v, "first.bmp");
    orvtest::RunDialogScript(
        "the shell's confirmation", IDYES,
        [&] { return INT_PTR(SendMessageA(v->window, WM_COMMAND, IDV_DELETE, 0)); },
        [](HWND d) { orvtest::PressButton(d, IDYES); });
    ASSERT_TRUE(WaitForLoad(v));
    EXPECT_FALSE(Exists(folder + "first.bmp"));
    EXPECT_EQ(Find(Items(v), "first.bmp"), nullptr);
    EXPECT_TRUE(InTrash(folder + "first.bmp"));
    gBrowseDestination = nullptr;
    Close(s);
}

TEST(ViewerOpen, DoubleClickOnAModifiedImageAsksFirstAndCancelKeepsIt) {
    const std::string folder = NewFolder("viewer_open");
    ASSERT_TRUE(orvtest::WriteFileBytes(folder + "pic.bmp", BmpFile(33, 21, 7)));
    Session s = Open("viewer_open_prog");
    ASSERT_TRUE(s.viewer);
    ForgetRecentFiles();
    ASSERT_TRUE(iwtest::NewImage(40, 30, 24));
    iwtest::Pixel(3, 4)[0] = 99;
    RecordPage();
    ASSERT_EQ(gDocument.modified, 1);
    const std::vector<uint8_t> before(gDocument.image.pixels,
                                      gDocument.image.pixels + 30 * iwtest::ImageRowBytes());
    const UndoPages pagesBefore = gUndo;
    ASSERT_TRUE(ShowFolder(s.viewer, folder));

    orvtest::ExpectMessageBox(IDCANCEL);
    Click(s.viewer, "pic.bmp", NM_DBLCLK);
    auto boxes = orvtest::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Do you want to save a current image?");
    EXPECT_EQ(gDocument.image.width, 40);
    EXPECT_EQ(gDocument.modified, 1);
    EXPECT_EQ(std::vector<uint8_t>(gDocument.image.pixels,
                                   gDocument.image.pixels + 30 * iwtest::ImageRowBytes()),
              before);
    EXPECT_EQ(gUndo.newest, pagesBefore.newest);
    EXPECT_EQ(gUndo.current, pagesBefore.current);
    EXPECT_FALSE(IsIconic(s.viewer->window));
    EXPECT_EQ(RecentFileCount(), 0);

    // No: the file is opened, the viewer steps aside.
    orvtest::ExpectMessageBox(IDNO);
    Click(s.viewer, "pic.bmp", NM_DBLCLK);
    Pump();
    EXPECT_EQ(orvtest::TakeMessageBoxes().size(), 1u);
    EXPECT_EQ(gDocument.image.width, 33);
    EXPECT_EQ(gDocument.image.height, 21);
    EXPECT_EQ(gDocument.modified, 0);
    EXPECT_EQ(lstrcmpiA(gDocument.filePath, (folder + "pic.bmp").c_str()), 0);
    EXPECT_TRUE(IsIconic(s.viewer->window));
    // Opened from the viewer as from the File menu: the file heads the list
    // of recent files.
    ASSERT_EQ(RecentFileCount(), 1);
    EXPECT_EQ(lstrcmpiA(RecentFilePath(0), (folder + "pic.bmp").c_str()), 0);
    ForgetRecentFiles();
    Close(s);
}

TEST(ViewerWindow, SixButtonsWithTooltipsAndTheStandardChildren) {
    Session s = Open("viewer_window_prog");
    ASSERT_TRUE(s.viewer);
    char title[64] = {};
    GetWindowTextA(s.viewer->window, title, sizeof title);
    EXPECT_STREQ(title, "Orvane scanner - Viewer");
    EXPECT_EQ(GetWindow(s.viewer->window, GW_OWNER), s.main);
    const char* const tips[] = {"Copy image",   "Replace image",  "Rename image",
                                "Delete image", "Viewer options", "Stop loading images"};
    const int count = int(SendMessageA(s.viewer->toolbar, TB_BUTTONCOUNT, 0, 0));
    EXPECT_EQ(count, 12);
    int buttons = 0;
    for (int i = 0; i < count; ++i) {
        TBBUTTON b{};
        SendMessageA(s.viewer->toolbar, TB_GETBUTTON, WPARAM(i), LPARAM(&b));
        if (b.fsStyle & TBSTYLE_SEP) continue;
        ASSERT_EQ(b.idCommand, IDV_COPY + buttons);
        EXPECT_EQ(b.iBitmap, buttons);
        NMTTDISPINFOA tip{};
        tip.hdr.hwndFrom = s.viewer->toolbar;
        tip.hdr.idFrom = UINT_PTR(b.idCommand);
        tip.hdr.code = TTN_NEEDTEXTA;
        SendMessageA(s.viewer->window, WM_NOTIFY, 0, LPARAM(&tip));
        EXPECT_STREQ(tip.lpszText, tips[buttons]);
        ++buttons;
    }
    EXPECT_EQ(buttons, 6);
    EXPECT_EQ(GetDlgCtrlID(s.viewer->tree), IDC_VIEWER_TREE);
    EXPECT_EQ(GetDlgCtrlID(s.viewer->list), IDC_VIEWER_LIST);
    EXPECT_EQ(GetParent(s.viewer->meter), s.viewer->toolbar);
    EXPECT_EQ(GetParent(s.viewer->history), s.viewer->toolbar);
    // A second Image viewer command brings the same window forward.
    HWND first = ViewerWindow();
    SendMessageA(s.main, WM_COMMAND, IDM_VIEWER, 0);
    EXPECT_EQ(ViewerWindow(), first);
    Close(s);
}

TEST(ViewerHistory, LastFiveFoldersNewestFirstKeptInTheSettingsFile) {
    std::vector<std::string> folders;
    for (int i = 0; i < 6; ++i) {
        folders.push_back(NewFolder("viewer_hist" + std::to_string(i)));
        ASSERT_TRUE(orvtest::WriteFileBytes(folders.back() + "p.bmp", BmpFile(12, 12, i)));
    }
    const std::string empty = NewFolder("viewer_hist_empty");
    CreateDirectoryA((empty + "only_a_folder").c_str(), nullptr);
    Session s = Open("viewer_hist_prog");
    ASSERT_TRUE(s.viewer);
    for (const std::string& f : folders)
        ASSERT_TRUE(ShowFolder(s.viewer, f));
    // Again: not added twice; a folder without images is not added at all.
    ASSERT_TRUE(ShowFolder(s.viewer, folders[3]));
    SelectTreePath(s.viewer, empty.c_str(), true);
    Pump();
    ASSERT_TRUE(WaitForLoad(s.viewer));
    // The folder before stays shown, and stays the one the operations act on.
    EXPECT_EQ(Items(s.viewer).size(), 1u);
    EXPECT_EQ(s.viewer->currentFolder, folders[3]);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(std::string(gSettings.folderHistory[i]), folders[size_t(5 - i)]) << i;
    EXPECT_EQ(SendMessageA(s.viewer->history, CB_GETCOUNT, 0, 0), 5);

    // The history message carries an entry's index: entry 4 is shown.
    PostMessageA(s.viewer->window, kMsgViewerHistory, 4, 0);
    Pump();
    ASSERT_TRUE(WaitForLoad(s.viewer));
    EXPECT_EQ(s.viewer->currentFolder, folders[1]);
    PostMessageA(s.viewer->window, kMsgViewerHistory, 77, 0); // no such entry: nothing
    Pump();
    EXPECT_EQ(s.viewer->currentFolder, folders[1]);

    // Choosing an entry of the list on the toolbar: the list tells its
    // parent, the toolbar, which passes it on.
    const LRESULT row =
        SendMessageA(s.viewer->history, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(folders[3].c_str()));
    ASSERT_GE(row, 0);
    SendMessageA(s.viewer->history, CB_SETCURSEL, WPARAM(row), 0);
    SendMessageA(s.viewer->toolbar, WM_COMMAND, MAKEWPARAM(IDC_VIEWER_HISTORY, CBN_SELENDOK),
                 LPARAM(s.viewer->history));
    Pump();
    ASSERT_TRUE(WaitForLoad(s.viewer));
    EXPECT_EQ(s.viewer->currentFolder, folders[3]);

    ASSERT_EQ(WriteSettings(), 1);
    const std::vector<uint8_t> file =
        orvtest::ReadFileBytes(std::string(gUi.programDirectory) + "\\tessiv.cfg");
    ASSERT_EQ(file.size(), size_t(scan::kSettingsFileBytes));
    for (int i = 0; i < 5; ++i)
        EXPECT_STREQ(
            reinterpret_cast<const char*>(
                &file[size_t(scan::kOffFolderHistory) + size_t(i) * scan::kFolderHistoryBytes]),
            folders[size_t(5 - i)].c_str());
    Close(s);
}

TEST(ViewerOptions, SidesOutsideTheRangeKeepTheOldValueAndANewSizeReloads) {
    const std::string folder = NewFolder("viewer_options");
    ASSERT_TRUE(orvtest::WriteFileBytes(folder + "p.bmp", BmpFile(300, 200, 1)));
    Session s = Open("viewer_options_prog");
    ASSERT_TRUE(s.viewer);
    ASSERT_TRUE(ShowFolder(s.viewer, folder));
    orvtest::RunDialogScript(
        "IDD_VIEWER_OPTIONS", IDC_VOPT_WIDTH,
        [&] { return INT_PTR(SendMessageA(s.viewer->window, WM_COMMAND, IDV_OPTIONS, 0)); },
        [](HWND d) {
            EXPECT_EQ(orvtest::DialogText(d, IDC_VOPT_WIDTH), "100");
            orvtest::TypeInto(d, IDC_VOPT_WIDTH, "5");
            orvtest::TypeInto(d, IDC_VOPT_HEIGHT, "120");
            orvtest::PressButton(d, IDOK);
        });
    ASSERT_TRUE(WaitForLoad(s.viewer));
    EXPECT_EQ(gSettings.thumbWidth, 100);
    EXPECT_EQ(gSettings.thumbHeight, 120);
    HIMAGELIST list = reinterpret_cast<HIMAGELIST>(
        SendMessageA(s.viewer->list, LVM_GETIMAGELIST, LVSIL_NORMAL, 0));
    int w = 0, h = 0;
    ImageList_GetIconSize(list, &w, &h);
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 120);

    // Sorting on: the tree is built again and shows the same folder.
    orvtest::RunDialogScript(
        "IDD_VIEWER_OPTIONS", IDC_VOPT_WIDTH,
        [&] { return INT_PTR(SendMessageA(s.viewer->window, WM_COMMAND, IDV_OPTIONS, 0)); },
        [](HWND d) {
            orvtest::TypeInto(d, IDC_VOPT_WIDTH, "600");
            CheckDlgButton(d, IDC_VOPT_SORT, BST_CHECKED);
            orvtest::PressButton(d, IDOK);
        });
    Pump();
    ASSERT_TRUE(WaitForLoad(s.viewer));
    EXPECT_EQ(s.viewer->sortFolders, 1);
    EXPECT_EQ(gSettings.thumbWidth, 100);
    EXPECT_EQ(s.viewer->currentFolder, folder);
    EXPECT_EQ(Items(s.viewer).size(), 1u);
    Close(s);
}

} // namespace

// A folder and pictures named in Cyrillic, Greek and Chinese letters: the
// tree goes to the folder, each picture has its tile and its name shows as
// it is (read back in UTF-16, whatever the code page).
TEST(ViewerThumbnails, NamesInAnyScriptShowAsTheyAre) {
    const std::string folder =
        NewFolder("\xd0\xbf\xd0\xb0\xd0\xbf\xd0\xba\xd0\xb0-"
                  "\xcf\x86\xce\xac\xce\xba\xce\xb5\xce\xbb\xce\xbf\xcf\x82");
    struct Name {
        const char* utf8;
        const wchar_t* wide;
    };
    const Name kNames[] = {
        {"\xd0\xba\xd0\xbe\xd1\x82.bmp", L"\u043a\u043e\u0442.bmp"},
        {"\xce\xb3\xce\xac\xcf\x84\xce\xb1.bmp", L"\u03b3\u03ac\u03c4\u03b1.bmp"},
        {"\xe7\x8c\xab.bmp", L"\u732b.bmp"},
    };
    RgbImage picture(12, 8);
    for (size_t i = 0; i < picture.rgb.size(); ++i)
        picture.rgb[i] = uint8_t(i * 7);
    const std::string ppm = orvtest::TempPath("viewer-unicode.ppm");
    ASSERT_TRUE(orvtest::WritePpm(ppm, picture));
    for (const Name& n : kNames)
        ASSERT_EQ(orvtest::RunTool(orvtest::Magick() + " '" + orvtest::HostPath(ppm) + "' BMP3:'" +
                                   orvtest::HostPath(folder + n.utf8) + "'"),
                  0)
            << n.utf8;
    Session s = Open("viewer_unicode_prog");
    ASSERT_TRUE(s.viewer);
    ASSERT_TRUE(ShowFolder(s.viewer, folder));
    EXPECT_TRUE(orvtest::TakeMessageBoxes().empty());
    const int count = int(SendMessageW(s.viewer->list, LVM_GETITEMCOUNT, 0, 0));
    EXPECT_EQ(count, int(std::size(kNames)));
    for (const Name& n : kNames) {
        bool shown = false;
        for (int i = 0; i < count; ++i) {
            wchar_t text[MAX_PATH] = L"";
            LVITEMW it{};
            it.iSubItem = 0;
            it.pszText = text;
            it.cchTextMax = MAX_PATH;
            SendMessageW(s.viewer->list, LVM_GETITEMTEXTW, WPARAM(i), LPARAM(&it));
            if (std::wstring(text).find(n.wide) == 0) shown = true;
        }
        EXPECT_TRUE(shown) << n.utf8;
        const std::vector<Item> items = Items(s.viewer);
        const Item* item = Find(items, n.utf8);
        ASSERT_TRUE(item) << n.utf8;
        // The tile of the picture itself, as the sample model makes it.
        std::vector<uint8_t> model;
        ASSERT_TRUE(ModelTile(folder + n.utf8, 100, 100, &model)) << n.utf8;
        size_t at = 0;
        EXPECT_EQ(MaxDifference(TilePixels(s.viewer, item->image), model, &at), 0) << n.utf8;
    }
    Close(s);
}
