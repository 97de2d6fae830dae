// The Open and Save As dialogs as the editor prepares and reads them: the
// structure handed to the system (size, filter, index, buffers, flags,
// title, default extension) and what a chosen name does to the document's
// path, the format code, the last directory and the untitled counter.
#include <windows.h>

#include <commdlg.h>

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "document/document.h"
#include "editor_test_util.h"
#include "fileio/fileio.h"
#include "msgbox_hook.h"
#include "document/settings.h"
#include "shell/shell.h"
#include "ui/ui.h"

namespace {

// What the stand-in dialog saw and what it answers.
struct DialogScript {
    std::string chosen;    // the name the user "typed"
    const char* fileTitle; // the title part the dialog reports, null: none
    DWORD filterIndex;
    BOOL result;
    // Seen on the call.
    OPENFILENAMEA seen;
    std::string initialFile;
    std::string filter; // with its NULs, up to the double NUL
    int mode;
    int calls;
};
DialogScript gScript;

BOOL StandInDialog(OPENFILENAMEA* ofn, int mode) {
    DialogScript& s = gScript;
    ++s.calls;
    s.mode = mode;
    s.seen = *ofn;
    s.initialFile = ofn->lpstrFile;
    const char* f = ofn->lpstrFilter;
    size_t n = 0;
    while (f && (f[n] || f[n + 1]))
        ++n;
    s.filter.assign(f ? f : "", f ? n + 1 : 0);
    if (!s.result) return FALSE;
    lstrcpynA(ofn->lpstrFile, s.chosen.c_str(), int(ofn->nMaxFile));
    if (s.fileTitle && ofn->lpstrFileTitle)
        lstrcpynA(ofn->lpstrFileTitle, s.fileTitle, int(ofn->nMaxFileTitle));
    ofn->nFilterIndex = s.filterIndex;
    return TRUE;
}

struct DialogFixture {
    BOOL (*saved)(OPENFILENAMEA*, int);
    DialogFixture() : saved(gRunFileDialog) {
        gRunFileDialog = StandInDialog;
        gScript = DialogScript{};
        scan::DefaultSettings(&gSettings);
        scan::SetSettingsText(gSettings.lastDirectory, sizeof gSettings.lastDirectory, "C:\\start");
        gSettings.formatCode = 1;
        gDocument.untitledCounter = 1;
        lstrcpynA(gDocument.filePath, "C:\\start\\before.bmp", sizeof gDocument.filePath);
    }
    ~DialogFixture() { gRunFileDialog = saved; }
    DialogFixture(const DialogFixture&) = delete;
    DialogFixture& operator=(const DialogFixture&) = delete;
};

// The filter text of the string table with its separators made NULs.
const char kFilter[] = "Bitmaps(*.bmp;*.dib;*.rle)\0*.bmp;*.dib;*.rle\0"
                       "CompuServe-Gif files(*.gif)\0*.gif\0"
                       "JPEF-JFIF Compliant(*.jpg;*.jpeg;*.jif)\0*jpg;*.jpeg;*.jif\0"
                       "Portable Pixelmap(*.ppm)\0*.ppm\0"
                       "Tagget Image(*.tif;*.tiff)\0*.tif;*.tiff\0"
                       "TrueVision Targa(*.tga)\0*.tga\0"
                       "Portable Network Graphics(*.png)\0*.png\0"
                       "ZSoft Paintbrush (*.pcx)\0*.pcx\0";

} // namespace

TEST(FileDialog, StructureHandedToTheSystem) {
    struct Row {
        int mode;
        int formatCode;
        DWORD flags;
        const char* title;
        const char* defExt;
        const char* initialFile;
    };
    static const Row kRows[] = {
        {0, 1, OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST, "Open", "bmp", ""},
        {0, 7, OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST, "Open", "png", ""},
        // A save names a file that need not exist yet: no OFN_FILEMUSTEXIST.
        {1, 3, OFN_OVERWRITEPROMPT | OFN_EXTENSIONDIFFERENT | OFN_PATHMUSTEXIST, "Save As", "jpg",
         "Untiled4"},
        {1, 8, OFN_OVERWRITEPROMPT | OFN_EXTENSIONDIFFERENT | OFN_PATHMUSTEXIST, "Save As", "pcx",
         "Untiled4"},
        // A damaged format code falls back to BMP.
        {0, 99, OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST, "Open", "bmp", ""},
    };
    for (size_t i = 0; i < sizeof kRows / sizeof kRows[0]; ++i) {
        const Row& r = kRows[i];
        DialogFixture fixture;
        gSettings.formatCode = r.formatCode;
        gDocument.untitledCounter = 4;
        gScript.result = FALSE;
        EXPECT_EQ(edtest::ChooseAndAdopt(nullptr, r.mode), 0) << "row " << i;
        ASSERT_EQ(gScript.calls, 1) << "row " << i;
        const OPENFILENAMEA& o = gScript.seen;
        EXPECT_EQ(gScript.mode, r.mode) << "row " << i;
        EXPECT_EQ(o.lStructSize, sizeof(OPENFILENAMEA)) << "row " << i;
        EXPECT_EQ(o.nFilterIndex, DWORD(r.formatCode == 99 ? 1 : r.formatCode)) << "row " << i;
        EXPECT_EQ(o.Flags, r.flags) << "row " << i;
        EXPECT_STREQ(o.lpstrTitle, r.title) << "row " << i;
        EXPECT_STREQ(o.lpstrDefExt, r.defExt) << "row " << i;
        EXPECT_STREQ(o.lpstrInitialDir, "C:\\start") << "row " << i;
        EXPECT_EQ(gScript.initialFile, r.initialFile) << "row " << i;
        EXPECT_EQ(o.nMaxFile, 512u) << "row " << i;
        EXPECT_EQ(o.nMaxFileTitle, 512u) << "row " << i;
        EXPECT_EQ(gScript.filter, std::string(kFilter, sizeof kFilter - 1)) << "row " << i;
        // Cancel changes nothing.
        EXPECT_EQ(gSettings.formatCode, r.formatCode) << "row " << i;
        EXPECT_STREQ(gDocument.filePath, "C:\\start\\before.bmp") << "row " << i;
        EXPECT_STREQ(gSettings.lastDirectory, "C:\\start") << "row " << i;
        EXPECT_EQ(gDocument.untitledCounter, 4) << "row " << i;
    }
}

TEST(FileDialog, ChosenNameSetsPathFormatDirectoryAndCounter) {
    struct Row {
        int mode;
        const char* chosen;
        const char* fileTitle;
        DWORD filter;
        const char* path;
        const char* directory;
        int counter; // untitled counter afterwards, starting from 1
    };
    static const Row kRows[] = {
        // Open takes the name as chosen and the filter, not the ending.
        {0, "C:\\pics\\photo.JPG", "photo.JPG", 1, "C:\\pics\\photo.JPG", "C:\\pics", 1},
        {0, "C:\\a\\b\\c.dat", "c.dat", 5, "C:\\a\\b\\c.dat", "C:\\a\\b", 1},
        // Save As forces the chosen format's three-letter extension.
        {1, "C:\\out\\name.jpeg", "name.jpeg", 7, "C:\\out\\name.png", "C:\\out", 1},
        {1, "C:\\out\\name.tiff", "name.tiff", 5, "C:\\out\\name.tif", "C:\\out", 1},
        {1, "C:\\out\\name.bmp", "name.bmp", 3, "C:\\out\\name.jpg", "C:\\out", 1},
        {1, "C:\\out\\noext", "noext", 2, "C:\\out\\noext", "C:\\out", 1},
        // A name beginning with "Untiled" moves the counter on.
        {1, "C:\\out\\Untiled1.bmp", "Untiled1.bmp", 1, "C:\\out\\Untiled1.bmp", "C:\\out", 2},
        {1, "C:\\out\\Untiled7.gif", nullptr, 8, "C:\\out\\Untiled7.pcx", "C:\\out", 2},
        {1, "C:\\out\\untiled.bmp", "untiled.bmp", 1, "C:\\out\\untiled.bmp", "C:\\out", 1},
    };
    for (size_t i = 0; i < sizeof kRows / sizeof kRows[0]; ++i) {
        const Row& r = kRows[i];
        DialogFixture fixture;
        gScript.chosen = r.chosen;
        gScript.fileTitle = r.fileTitle;
        gScript.filterIndex = r.filter;
        gScript.result = TRUE;
        EXPECT_EQ(edtest::ChooseAndAdopt(nullptr, r.mode), 1) << "row " << i;
        EXPECT_STREQ(gDocument.filePath, r.path) << "row " << i;
        EXPECT_EQ(gSettings.formatCode, int(r.filter)) << "row " << i;
        EXPECT_STREQ(gSettings.lastDirectory, r.directory) << "row " << i;
        EXPECT_EQ(gDocument.untitledCounter, r.counter) << "row " << i;
    }
}

// A path of 511 characters fills the document's path and is cut, never
// overrun, in the 256-byte last-directory field; the field after it stays.
TEST(FileDialog, LongestPathIsCutToTheLastDirectoryField) {
    for (int mode = 0; mode <= 1; ++mode) {
        DialogFixture fixture;
        std::string path = "C:\\" + std::string(400, 'd') + "\\";
        path += std::string(511 - path.size() - 4, 'f') + ".bmp";
        ASSERT_EQ(path.size(), 511u);
        scan::SetSettingsText(gSettings.lastFile, sizeof gSettings.lastFile, "C:\\kept.bmp");
        gScript.chosen = path;
        gScript.fileTitle = nullptr;
        gScript.filterIndex = 1;
        gScript.result = TRUE;
        EXPECT_EQ(edtest::ChooseAndAdopt(nullptr, mode), 1) << "mode " << mode;
        EXPECT_EQ(std::string(gDocument.filePath), path) << "mode " << mode;
        EXPECT_EQ(std::strlen(gSettings.lastDirectory), sizeof gSettings.lastDirectory - 1)
            << "mode " << mode;
        EXPECT_EQ(std::string(gSettings.lastDirectory),
                  path.substr(0, sizeof gSettings.lastDirectory - 1))
            << "mode " << mode;
        EXPECT_STREQ(gSettings.lastFile, "C:\\kept.bmp") << "mode " << mode;
    }
}
