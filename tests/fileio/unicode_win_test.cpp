// File names in any script. The program's manifest makes UTF-8 its code
// page, so every path the ANSI calls take and give is UTF-8; this test
// program carries the same manifest (it compiles the program's resources).
// Files named in Cyrillic, Greek and Chinese letters are saved in every
// format through the editor's own save dispatch and the codec modules, found
// under their true names by the system's wide calls and by the host's tools,
// opened again, shown in the title and the file dialog, and remembered in
// the settings file.
#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#include <dlgs.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dialog_script.h"
#include "document/document.h"
#include "document/settings.h"
#include "document/undo.h"
#include "editor_test_util.h"
#include "fileio/fileio.h"
#include "fileio_test_util.h"
#include "image_util.h"
#include "imageio/file_dialog.h"
#include "msgbox_hook.h"
#include "oracle.h"
#include "resource.h"
#include "shell/mainwin.h"
#include "ui/ui.h"
#include "win_dib_fixture.h"

using orvtest::RgbImage;

namespace {

// A name in UTF-8 and, written out separately, the same name in UTF-16: the
// wide form checks what the system really made, whatever the code page.
struct Name {
    const char* label;
    const char* utf8;
    const wchar_t* wide;
};

// Only the first can be written in the old Western code page (1252); the
// others need letters it does not have.
const Name kNames[] = {
    {"western", "caf\xc3\xa9 r\xc3\xa9sum\xc3\xa9", L"caf\u00e9 r\u00e9sum\u00e9"},
    {"cyrillic", "\xd0\xba\xd0\xb0\xd1\x80\xd1\x82\xd0\xb8\xd0\xbd\xd0\xba\xd0\xb0",
     L"\u043a\u0430\u0440\u0442\u0438\u043d\u043a\u0430"},
    {"greek", "\xce\xb5\xce\xb9\xce\xba\xcf\x8c\xce\xbd\xce\xb1",
     L"\u03b5\u03b9\u03ba\u03cc\u03bd\u03b1"},
    {"chinese", "\xe5\x9b\xbe\xe7\x89\x87", L"\u56fe\u7247"},
};

// A folder named in Greek and Chinese letters holds the files, so that the
// folder part of a path is tested too.
const char kFolderUtf8[] =
    "\xce\xb1\xce\xbb\xce\xb2\xce\xbf\xcf\x85\xce\xbc-\xe7\x9b\xb8\xe5\x86\x8c";
const wchar_t kFolderWide[] = L"\u03b1\u03bb\u03b2\u03bf\u03c5\u03bc-\u76f8\u518c";

struct Format {
    int code;
    const char* ext;
    const char* oracle; // a host tool that decodes the file to PNM
    int depth;          // the source picture's depth
};
const Format kFormats[] = {
    {1, "bmp", "bmptopnm", 24}, {2, "gif", "giftopnm", 8},   {3, "jpg", "djpeg", 24},
    {4, "ppm", "pamtopnm", 24}, {5, "tif", "tifftopnm", 24}, {6, "tga", "tgatoppm", 24},
    {7, "png", "pngtopnm", 24}, {8, "pcx", "pcxtoppm", 24},
};

// The test folder in both forms; the ASCII part widens letter by letter.
std::string Backslashed(std::string s) {
    for (char& c : s)
        if (c == '/') c = '\\';
    return s;
}

std::wstring Widened(const std::string& ascii) {
    return std::wstring(ascii.begin(), ascii.end());
}

struct Folder {
    std::string utf8;
    std::wstring wide;
};

const Folder& TestFolder() {
    static Folder folder = [] {
        std::string base = Backslashed(orvtest::TempPath("unicode-"));
        Folder f{base + kFolderUtf8, Widened(base) + kFolderWide};
        CreateDirectoryW(f.wide.c_str(), nullptr);
        return f;
    }();
    return folder;
}

bool ExistsWide(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

RgbImage DocumentPicture() {
    orv::InfoBlock b = orvtest::Read(gDocument.image.info);
    return orvtest::FromDib(b, gDocument.image.pixels);
}

int MaxDifference(const RgbImage& a, const RgbImage& b) {
    if (a.width != b.width || a.height != b.height) return -1;
    int worst = 0;
    for (size_t i = 0; i < a.rgb.size(); ++i)
        worst = std::max(worst, std::abs(int(a.rgb[i]) - int(b.rgb[i])));
    return worst;
}

double MeanDifference(const RgbImage& a, const RgbImage& b) {
    if (a.width != b.width || a.height != b.height || a.rgb.empty()) return 1e9;
    double sum = 0;
    for (size_t i = 0; i < a.rgb.size(); ++i)
        sum += std::abs(int(a.rgb[i]) - int(b.rgb[i]));
    return sum / double(a.rgb.size());
}

int LoadPath(const std::string& path, int code) {
    lstrcpynA(gDocument.filePath, path.c_str(), sizeof gDocument.filePath);
    return OpenImageFile(gDocument.filePath, code);
}

// Source pictures with plain names, made by the host's tools.
std::string SourceBmp(int depth) {
    std::string ppm = orvtest::TempPath("unicode-src.ppm");
    orvtest::WritePpm(ppm, fiotest::Picture(29, 17));
    std::string bmp = orvtest::TempPath("unicode-src" + std::to_string(depth) + ".bmp");
    const char* make =
        depth == 24 ? "%M %I BMP3:%O" : "%M %I -compress none -colors 200 -type palette BMP3:%O";
    return fiotest::Make(make, ppm, bmp) ? bmp : std::string();
}

struct StandIn {
    HWND main;
    StandIn() {
        scan::DefaultSettings(&gSettings);
        edtest::UseFreshProgramDirectory("unicode");
        LoadStringA(GetModuleHandleA(nullptr), IDS_RESOURCE_NAME, gUi.resourceName,
                    sizeof gUi.resourceName);
        main = edtest::CreateStandInMainWindow();
        gUi.mainWindow = main;
        gUi.imageWindow = nullptr;
        edtest::ResetEditorState();
    }
    ~StandIn() {
        edtest::ResetEditorState();
        gUi.mainWindow = nullptr;
        DestroyWindow(main);
    }
};

// The system's own file dialog, before any test puts a stand-in there (the
// pointer is set before the program runs any code).
BOOL (*const kSystemFileDialog)(OPENFILENAMEA*, int) = gRunFileDialog;

// The first list view below a window: the file dialog's list of files.
BOOL CALLBACK FindListView(HWND w, LPARAM out) {
    char cls[32] = "";
    GetClassNameA(w, cls, sizeof cls);
    if (std::strcmp(cls, WC_LISTVIEWA) != 0) return TRUE;
    *reinterpret_cast<HWND*>(out) = w;
    return FALSE;
}

std::wstring WindowTextW(HWND window) {
    wchar_t text[600] = L"";
    GetWindowTextW(window, text, 600);
    return text;
}

} // namespace

// The manifest is in force: the ANSI calls speak UTF-8.
TEST(UnicodeNames, TheProgramRunsWithUtf8AsItsCodePage) {
    EXPECT_EQ(GetACP(), UINT(CP_UTF8));
}

// Every format, every name: the file is where its wide name says, the
// host's tool reads it under its true name, and it opens again with the
// pixels it was saved with.
TEST(UnicodeNames, EveryFormatSavesAndOpensUnderItsOwnName) {
    StandIn standIn;
    const std::string sources[2] = {SourceBmp(24), SourceBmp(8)};
    ASSERT_FALSE(sources[0].empty());
    ASSERT_FALSE(sources[1].empty());
    const Folder& folder = TestFolder();
    for (const Name& name : kNames) {
        for (const Format& fm : kFormats) {
            const std::string where = std::string(name.label) + " " + fm.ext;
            ASSERT_EQ(LoadPath(sources[fm.depth == 24 ? 0 : 1], 1), 1) << where;
            const RgbImage before = DocumentPicture();
            gSettings.formatCode = fm.code;
            gSettings.jpegQuality = 100;
            const std::string path = folder.utf8 + "\\" + name.utf8 + "." + fm.ext;
            const std::wstring wide = folder.wide + L"\\" + name.wide + L"." + Widened(fm.ext);
            EXPECT_TRUE(SaveDocumentTo(path.c_str())) << where;
            EXPECT_TRUE(ExistsWide(wide)) << where;

            RgbImage decoded;
            ASSERT_TRUE(orvtest::DecodeWith(fm.oracle, path, &decoded)) << where;
            // JPEG is lossy (its own tests measure how much): the file read
            // back must be the one the host's decoder sees.
            if (fm.code != 3) {
                EXPECT_EQ(MaxDifference(decoded, before), 0) << where;
            }

            edtest::ResetEditorState();
            ASSERT_EQ(LoadPath(path, fm.code), 1) << where;
            if (fm.code == 3)
                EXPECT_LE(MeanDifference(DocumentPicture(), decoded), 1.0) << where;
            else
                EXPECT_EQ(MaxDifference(DocumentPicture(), before), 0) << where;
            edtest::ResetEditorState();
        }
    }
}

// A file given on the command line opens and its name is the title; the
// settings file keeps it as the last file, byte for byte, and the next
// start opens it again from there.
TEST(UnicodeNames, TitleAndSettingsKeepTheName) {
    const Folder& folder = TestFolder();
    for (const Name& name : kNames) {
        std::string path = folder.utf8 + "\\" + name.utf8 + "-start.bmp";
        std::wstring wide = folder.wide + L"\\" + name.wide + L"-start.bmp";
        ASSERT_TRUE(CopyFileW(Widened(Backslashed(SourceBmp(24))).c_str(), wide.c_str(), FALSE))
            << name.label;
        HWND main = edtest::MakeMainWindow("unicode-start", 620, 530, [&] {
            edtest::ResetEditorState();
            lstrcpynA(gUi.commandPath, path.c_str(), sizeof gUi.commandPath);
        });
        ASSERT_TRUE(main) << name.label;
        ASSERT_NE(gDocument.image.info, nullptr) << name.label;
        EXPECT_EQ(gDocument.image.width, 29) << name.label;
        EXPECT_NE(WindowTextW(main).find(name.wide), std::wstring::npos) << name.label;

        ASSERT_EQ(WriteSettings(), 1) << name.label;
        scan::DefaultSettings(&gSettings);
        ASSERT_EQ(ReadSettings(), 1) << name.label;
        EXPECT_STREQ(gSettings.lastFile, gDocument.titleName) << name.label;
        EXPECT_NE(std::string(gSettings.lastFile).find(name.utf8), std::string::npos) << name.label;
        const std::string last = gSettings.lastFile;
        edtest::ResetEditorState();
        FreeAllPages();
        gUi.commandPath[0] = 0;
        DestroyWindow(main);
        edtest::DrainQuit();

        // The next start, with no argument, reopens the remembered file.
        main = edtest::MakeMainWindow("unicode-again", 620, 530, [&] {
            edtest::ResetEditorState();
            gUi.commandPath[0] = 0;
            scan::SetSettingsText(gSettings.lastFile, sizeof gSettings.lastFile, last.c_str());
        });
        ASSERT_TRUE(main) << name.label;
        EXPECT_NE(gDocument.image.info, nullptr) << name.label;
        EXPECT_NE(WindowTextW(main).find(name.wide), std::wstring::npos) << name.label;
        edtest::ResetEditorState();
        FreeAllPages();
        DestroyWindow(main);
        edtest::DrainQuit();
    }
}

// The system's Open dialog lists the file under its true name, and a name
// typed into it comes back as the UTF-8 path the program opens.
TEST(UnicodeNames, TheOpenDialogShowsAndReturnsTheName) {
    StandIn standIn;
    const Folder& folder = TestFolder();
    const Name& name = kNames[1];
    const std::string path = folder.utf8 + "\\" + name.utf8 + "-dialog.bmp";
    ASSERT_TRUE(CopyFileA(Backslashed(SourceBmp(24)).c_str(), path.c_str(), FALSE));
    scan::SetSettingsText(gSettings.lastDirectory, sizeof gSettings.lastDirectory,
                          folder.utf8.c_str());
    gSettings.formatCode = 1;
    BOOL (*const saved)(OPENFILENAMEA*, int) = gRunFileDialog;
    gRunFileDialog = kSystemFileDialog;
    bool listed = false;
    FileChoice choice{};
    INT_PTR chosen = orvtest::RunDialogScript(
        "Open", IDOK,
        [&] { return INT_PTR(ChooseImageFile(standIn.main, FileDialogMode(0), &choice)); },
        [&](HWND dialog) {
            // The file list: a list view somewhere below the dialog.
            HWND list = nullptr;
            EnumChildWindows(dialog, FindListView, reinterpret_cast<LPARAM>(&list));
            // The folder is read as the dialog opens; let it fill the list.
            for (int i = 0; i < 50 && list && !SendMessageW(list, LVM_GETITEMCOUNT, 0, 0); ++i) {
                MSG msg;
                while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
                    DispatchMessageW(&msg);
                Sleep(20);
            }
            const int count = list ? int(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)) : 0;
            for (int i = 0; i < count; ++i) {
                wchar_t text[MAX_PATH] = L"";
                LVITEMW item{};
                item.iSubItem = 0;
                item.pszText = text;
                item.cchTextMax = MAX_PATH;
                SendMessageW(list, LVM_GETITEMTEXTW, WPARAM(i), reinterpret_cast<LPARAM>(&item));
                if (std::wstring(text).find(name.wide) == 0) listed = true;
            }
            const std::wstring typed = std::wstring(name.wide) + L"-dialog.bmp";
            // The name box: an edit in some systems' dialogs, a combo box in others'.
            HWND box = GetDlgItem(dialog, edt1);
            if (!box) box = GetDlgItem(dialog, cmb13);
            ASSERT_TRUE(box);
            SetWindowTextW(box, typed.c_str());
            orvtest::PressButton(dialog, IDOK);
        });
    gRunFileDialog = saved;
    EXPECT_TRUE(listed);
    ASSERT_EQ(chosen, 1);
    EXPECT_STREQ(choice.path, path.c_str());
    EXPECT_EQ(choice.code, 1);
}
