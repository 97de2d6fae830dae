// Opening and saving through the editor's own load and save dispatch, the
// file commands, the save prompt and the first image at start, checked
// against the reference tools.
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document/document.h"
#include "view/imagewin.h"
#include "view/selection.h"
#include "document/undo.h"
#include "editor_test_util.h"
#include "fileio_test_util.h"
#include "fileio/fileio.h"
#include "fileio/prefs.h"
#include "pickers/pickers.h"
#include "imageio/save_prefs.h"
#include "image_util.h"
#include "msgbox_hook.h"
#include "oracle.h"
#include "orv/bytes.h"
#include "resource.h"
#include "shell/mainwin.h"
#include "shell/command_list.h"
#include "document/settings.h"
#include "shell/shell.h"
#include "ui/ui.h"
#include "win_dib_fixture.h"

using orvtest::RgbImage;

namespace {

constexpr char kLoadFailed[] = "Error was ocured while reading/loading a image";
constexpr char kReadError[] = "Error, while reading from file";
constexpr char kSaveError[] = "Error, while saving a file";

using fiotest::Make;
using fiotest::Picture;

std::string SourcePpm() {
    static std::string path = [] {
        std::string p = orvtest::TempPath("fileio-src.ppm");
        orvtest::WritePpm(p, Picture(37, 21));
        return p;
    }();
    return path;
}

RgbImage DocumentPicture() {
    orv::InfoBlock b = orvtest::Read(gDocument.image.info);
    return orvtest::FromDib(b, gDocument.image.pixels);
}

int LoadPath(const std::string& path, int code) {
    lstrcpynA(gDocument.filePath, path.c_str(), sizeof gDocument.filePath);
    return OpenImageFile(gDocument.filePath, code);
}

// Largest difference of any sample; -1 when the sizes differ.
int MaxDifference(const RgbImage& a, const RgbImage& b) {
    if (a.width != b.width || a.height != b.height) return -1;
    int worst = 0;
    for (size_t i = 0; i < a.rgb.size(); ++i)
        worst = std::max(worst, std::abs(int(a.rgb[i]) - int(b.rgb[i])));
    return worst;
}

// Expects n message boxes during f; those that did not come are used up by
// boxes of our own, so no expectation leaks. Returns the boxes shown by f.
std::vector<orvtest::MessageBoxRecord> WithBoxes(int n, const std::function<void()>& f) {
    orvtest::TakeMessageBoxes();
    for (int i = 0; i < n; ++i)
        orvtest::ExpectMessageBox(IDOK);
    f();
    std::vector<orvtest::MessageBoxRecord> shown = orvtest::TakeMessageBoxes();
    for (size_t i = shown.size(); i < size_t(n); ++i)
        MessageBoxA(nullptr, "spare", "spare", MB_OK);
    orvtest::TakeMessageBoxes();
    return shown;
}

// The settings file as it would be written now.
std::vector<uint8_t> SettingsBytes() {
    std::vector<uint8_t> b(scan::kSettingsFileBytes);
    scan::SerializeSettings(gSettings, b.data());
    return b;
}

// A file command as the main window routes it.
void Command(HWND main, WORD id) {
    DispatchMainCommand(main, id, 0);
}

// Mean absolute difference of the samples, for lossy formats.
double MeanDifference(const RgbImage& a, const RgbImage& b) {
    if (a.width != b.width || a.height != b.height || a.rgb.empty()) return 1e9;
    double sum = 0;
    for (size_t i = 0; i < a.rgb.size(); ++i)
        sum += std::abs(int(a.rgb[i]) - int(b.rgb[i]));
    return sum / double(a.rgb.size());
}

void ResetFileTestDocument() {
    edtest::ResetEditorState();
}

struct StandIn {
    HWND main;
    StandIn() {
        scan::DefaultSettings(&gSettings);
        edtest::UseFreshProgramDirectory("fileio");
        LoadStringA(GetModuleHandleA(nullptr), IDS_RESOURCE_NAME, gUi.resourceName,
                    sizeof gUi.resourceName);
        main = edtest::CreateStandInMainWindow();
        gUi.mainWindow = main;
        gUi.imageWindow = nullptr;
        gRunFileDialog = nullptr;
        // A stand-in is not the program's window: the JPEG grey question
        // would wait for a user.
        gTestSeamJpegGreyQuestion = nullptr;
        ResetFileTestDocument();
    }
    ~StandIn() {
        gTestSeamJpegGreyQuestion = OpenGrayScaleDialog;
        ResetFileTestDocument();
        gUi.mainWindow = nullptr;
        DestroyWindow(main);
    }
};

} // namespace

// Files of the reference tools open with the pixels the tools decode.
TEST(Open, FilesOfTheReferenceToolsOpenWithTheirPixels) {
    StandIn standIn;
    struct Row {
        const char* make;
        const char* ext;
        int code;
        const char* oracle; // decoder writing PNM; "" = ImageMagick at 8 bits
        int tolerance;
        int depth; // expected logical depth
    };
    static const Row kRows[] = {
        {"%M %I BMP3:%O", "bmp", 1, "bmptopnm", 0, 24},
        {"%M %I %O", "bmp", 1, "", 0, 24},
        {"%M %I -compress none -colors 200 -type palette BMP3:%O", "bmp", 1, "bmptopnm", 0, 8},
        {"%M %I -compress none -colors 12 BMP3:%O", "bmp", 1, "bmptopnm", 0, 4},
        {"%M %I -type bilevel BMP3:%O", "bmp", 1, "bmptopnm", 0, 1},
        {"%M %I -define bmp:subtype=RGB565 %O", "bmp", 1, "", 7, 24},
        {"ppmtobmp -os2 -bpp 24 %I > %O", "bmp", 1, "bmptopnm", 0, 24},
        {"%M %I -colors 64 %O", "gif", 2, "giftopnm", 0, 8},
        {"pnmquant 16 %I | pamtogif > %O", "gif", 2, "giftopnm", 0, 4},
        {"%M %I -interlace GIF -colors 200 %O", "gif", 2, "giftopnm", 0, 8},
        {"ppmtotga -rgb %I > %O", "tga", 6, "tgatoppm", 0, 24},
        {"%M %I -compress RLE %O", "tga", 6, "tgatoppm", 0, 24},
        {"ppmtopcx -24bit %I > %O", "pcx", 8, "pcxtoppm", 0, 24},
        {"pnmquant 200 %I | ppmtopcx -8bit > %O", "pcx", 8, "pcxtoppm", 0, 8},
        {"pnmquant 16 %I | ppmtopcx > %O", "pcx", 8, "pcxtoppm", 0, 8},
        {"cp %I %O", "ppm", 4, "pamtopnm", 0, 24},
        {"pnmtoplainpnm %I > %O", "ppm", 4, "pamtopnm", 0, 24},
        {"pnmtopng %I > %O", "png", 7, "pngtopnm", 0, 24},
        {"pnmtopng -interlace %I > %O", "png", 7, "pngtopnm", 0, 24},
        {"pnmquant 16 %I | pnmtopng > %O", "png", 7, "pngtopnm", 0, 4},
        {"pnmquant 200 %I | pnmtopng > %O", "png", 7, "pngtopnm", 0, 8},
        {"ppmtopgm %I | pnmtopng > %O", "png", 7, "pngtopnm", 0, 8},
        {"%M %I -depth 16 PNG48:%O", "png", 7, "", 0, 24},
        {"cjpeg -quality 90 %I > %O", "jpg", 3, "djpeg", 2, 24},
        {"cjpeg -progressive %I > %O", "jpg", 3, "djpeg", 2, 24},
        {"ppmtopgm %I | cjpeg > %O", "jpg", 3, "djpeg", 2, 8},
        {"pnmtotiff -lzw %I > %O", "tif", 5, "tifftopnm", 0, 24},
        {"pnmtotiff -packbits %I > %O", "tif", 5, "tifftopnm", 0, 24},
        {"ppmtopgm %I | pnmtotiff > %O", "tif", 5, "tifftopnm", 0, 8},
        {"ppmtopgm %I | pamthreshold | pamtopnm | pnmtotiff -g4 > %O", "tif", 5, "tifftopnm", 0, 1},
    };
    for (size_t i = 0; i < sizeof kRows / sizeof kRows[0]; ++i) {
        const Row& r = kRows[i];
        std::string file = orvtest::TempPath("open" + std::to_string(i) + "." + r.ext);
        ASSERT_TRUE(Make(r.make, SourcePpm(), file)) << "row " << i << ": " << r.make;
        RgbImage expected;
        if (*r.oracle)
            ASSERT_TRUE(orvtest::DecodeWith(r.oracle, file, &expected)) << "row " << i;
        else
            ASSERT_TRUE(orvtest::DecodeWith(orvtest::Magick(), file, &expected, "-depth 8 ppm:-"))
                << "row " << i;
        ASSERT_EQ(LoadPath(file, r.code), 1) << "row " << i << ": " << r.make;
        EXPECT_EQ(gDocument.fileType, r.code - 1) << "row " << i;
        EXPECT_EQ(gDocument.image.logicalDepth, r.depth) << "row " << i << ": " << r.make;
        EXPECT_EQ(gDocument.modified, 0) << "row " << i;
        orv::InfoBlock b = orvtest::Read(gDocument.image.info);
        EXPECT_EQ(b.h.biBitCount, r.depth == 24 ? 24 : 8) << "row " << i;
        EXPECT_EQ(b.h.biCompression, 0u) << "row " << i;
        EXPECT_EQ(b.h.biClrUsed, r.depth == 1 ? 2u : r.depth == 4 ? 16u : 256u) << "row " << i;
        EXPECT_EQ(b.h.biSizeImage, RowBytes(b.h.biWidth, b.h.biBitCount) * b.h.biHeight)
            << "row " << i;
        EXPECT_EQ(gDocument.image.width, expected.width) << "row " << i;
        EXPECT_EQ(gDocument.image.height, expected.height) << "row " << i;
        RgbImage got = DocumentPicture();
        int diff = MaxDifference(got, expected);
        EXPECT_GE(diff, 0) << "row " << i;
        EXPECT_LE(diff, r.tolerance)
            << "row " << i << ": " << r.make << " " << orvtest::FirstDifference(got, expected);
        ResetFileTestDocument();
    }
}

// Saving in every format and decoding with the independent tool gives the
// image's pixels back; 1- and 4-bit images are narrowed on a copy, so the
// document is untouched.
TEST(Save, EveryFormatDecodesWithTheReferenceTools) {
    StandIn standIn;
    struct Source {
        const char* make; // a BMP the document is loaded from
        int depth;
    };
    static const Source kSources[] = {
        {"%M %I BMP3:%O", 24},
        {"%M %I -compress none -colors 200 -type palette BMP3:%O", 8},
        {"%M %I -compress none -colors 12 BMP3:%O", 4},
        {"%M %I -type bilevel BMP3:%O", 1},
    };
    struct Format {
        int code;
        const char* ext;
        const char* oracle;
        int tolerance; // largest sample difference; for JPEG the mean one
    };
    static const Format kFormats[] = {
        {1, "bmp", "bmptopnm", 0},  {2, "gif", "giftopnm", 0}, {4, "ppm", "pamtopnm", 0},
        {6, "tga", "tgatoppm", 0},  {8, "pcx", "pcxtoppm", 0}, {7, "png", "pngtopnm", 0},
        {5, "tif", "tifftopnm", 0}, {3, "jpg", "djpeg", 1},
    };
    for (size_t s = 0; s < sizeof kSources / sizeof kSources[0]; ++s) {
        std::string bmp = orvtest::TempPath("savesrc" + std::to_string(s) + ".bmp");
        ASSERT_TRUE(Make(kSources[s].make, SourcePpm(), bmp)) << "source " << s;
        for (size_t f = 0; f < sizeof kFormats / sizeof kFormats[0]; ++f) {
            const Format& fm = kFormats[f];
            ASSERT_EQ(LoadPath(bmp, 1), 1) << "source " << s;
            ASSERT_EQ(gDocument.image.logicalDepth, kSources[s].depth) << "source " << s;
            // A true-colour image saved as GIF is reduced (a test of its own).
            if (fm.code == 2 && kSources[s].depth == 24) {
                ResetFileTestDocument();
                continue;
            }
            RgbImage before = DocumentPicture();
            orv::InfoBlock infoBefore = orvtest::Read(gDocument.image.info);
            std::vector<uint8_t> pixelsBefore(gDocument.image.pixels,
                                              gDocument.image.pixels + infoBefore.h.biSizeImage);
            gSettings.formatCode = fm.code;
            gSettings.jpegQuality = 100;
            std::string out = orvtest::TempPath("saved" + std::to_string(s) + "-" +
                                                std::to_string(f) + "." + fm.ext);
            EXPECT_TRUE(SaveDocumentTo(out.c_str())) << "source " << s << " format " << fm.ext;
            RgbImage decoded;
            ASSERT_TRUE(orvtest::DecodeWith(fm.oracle, out, &decoded))
                << "source " << s << " format " << fm.ext;
            if (fm.code == 3 && kSources[s].depth <= 8) {
                // A palette image goes out grey: every pixel has equal
                // samples (the document keeps its colours, checked below).
                EXPECT_EQ(decoded.width, before.width) << "source " << s;
                for (size_t k = 0; k + 2 < decoded.rgb.size(); k += 3)
                    ASSERT_TRUE(decoded.rgb[k] == decoded.rgb[k + 1] &&
                                decoded.rgb[k] == decoded.rgb[k + 2])
                        << "source " << s << " sample " << k;
            } else if (fm.code == 3) {
                // Against libjpeg's own encoding at the same quality: the
                // picture's fine colour detail is lossy at any quality.
                std::string ppm = orvtest::TempPath("jpegref.ppm");
                std::string ref = orvtest::TempPath("jpegref.jpg");
                orvtest::WritePpm(ppm, before);
                ASSERT_TRUE(Make("cjpeg -quality 100 %I > %O", ppm, ref));
                RgbImage expected;
                ASSERT_TRUE(orvtest::DecodeWith("djpeg", ref, &expected));
                EXPECT_LE(MeanDifference(decoded, expected), fm.tolerance)
                    << "source " << s << " format " << fm.ext;
                std::string quality = orvtest::TempPath("quality.txt");
                ASSERT_TRUE(Make("identify -format %Q %I > %O", out, quality));
                std::vector<uint8_t> q = orvtest::ReadFileBytes(quality);
                EXPECT_EQ(std::string(q.begin(), q.end()), "100");
            } else {
                int diff = MaxDifference(decoded, before);
                EXPECT_GE(diff, 0) << "source " << s << " format " << fm.ext;
                EXPECT_LE(diff, fm.tolerance) << "source " << s << " format " << fm.ext << " "
                                              << orvtest::FirstDifference(decoded, before);
            }
            // The document is as it was: same depth, header and pixels.
            orv::InfoBlock infoAfter = orvtest::Read(gDocument.image.info);
            EXPECT_EQ(gDocument.image.logicalDepth, kSources[s].depth) << "source " << s;
            EXPECT_EQ(0, std::memcmp(&infoAfter, &infoBefore, sizeof infoAfter))
                << "source " << s << " format " << fm.ext;
            EXPECT_EQ(0,
                      std::memcmp(gDocument.image.pixels, pixelsBefore.data(), pixelsBefore.size()))
                << "source " << s << " format " << fm.ext;
            ResetFileTestDocument();
        }
    }
}

// A 24-bit image with at most 255 colours keeps them exactly in a GIF; one
// with more is mapped to its palette, keeps the reduced colours and the
// user is told.
TEST(Save, GifOfATrueColourImage) {
    StandIn standIn;
    struct Row {
        const char* make;
        bool reduced;
    };
    static const Row kRows[] = {
        {"pnmquant 200 %I | ppmtobmp -bpp 24 > %O", false},
        {"ppmtobmp -bpp 24 %I > %O", true},
    };
    for (size_t i = 0; i < sizeof kRows / sizeof kRows[0]; ++i) {
        std::string bmp = orvtest::TempPath("gif24src" + std::to_string(i) + ".bmp");
        ASSERT_TRUE(Make(kRows[i].make, SourcePpm(), bmp)) << "row " << i;
        ASSERT_EQ(LoadPath(bmp, 1), 1) << "row " << i;
        ASSERT_EQ(gDocument.image.logicalDepth, 24);
        RgbImage before = DocumentPicture();
        gSettings.formatCode = 2;
        std::string out = orvtest::TempPath("gif24-" + std::to_string(i) + ".gif");
        int saved = 0;
        // While the box is up its message loop may paint the window: the
        // document must already hold its new, complete pixels.
        RgbImage atBox;
        orvtest::WhenMessageBoxShows([&] { atBox = DocumentPicture(); });
        auto boxes = WithBoxes(1, [&] { saved = SaveDocumentTo(out.c_str()) ? 1 : 0; });
        EXPECT_EQ(saved, 1) << "row " << i;
        ASSERT_EQ(boxes.size(), 1u) << "row " << i;
        EXPECT_EQ(boxes[0].caption, "Information");
        EXPECT_EQ(orvtest::FirstDifference(atBox, DocumentPicture()), "") << "row " << i;
        RgbImage decoded;
        ASSERT_TRUE(orvtest::DecodeWith("giftopnm", out, &decoded)) << "row " << i;
        RgbImage after = DocumentPicture();
        EXPECT_EQ(orvtest::FirstDifference(decoded, after), "") << "row " << i;
        if (kRows[i].reduced)
            EXPECT_NE(orvtest::FirstDifference(after, before), "") << "row " << i;
        else
            EXPECT_EQ(orvtest::FirstDifference(after, before), "") << "row " << i;
        orv::InfoBlock b = orvtest::Read(gDocument.image.info);
        EXPECT_EQ(b.h.biBitCount, 24) << "row " << i;
        EXPECT_EQ(b.h.biSizeImage, RowBytes(b.h.biWidth, 24) * b.h.biHeight) << "row " << i;
        ResetFileTestDocument();
    }
}

// Damaged files of every format are refused with a message: no image, the
// settings as they were.
TEST(Open, DamagedFilesAreRefused) {
    StandIn standIn;
    struct Format {
        const char* make;
        const char* ext;
        int code;
        const char* lastText;
    };
    static const Format kFormats[] = {
        {"%M %I BMP3:%O", "bmp", 1, kLoadFailed},
        {"%M %I -colors 64 %O", "gif", 2, kReadError},
        {"cjpeg %I > %O", "jpg", 3, kLoadFailed},
        {"cp %I %O", "ppm", 4, kLoadFailed},
        {"pnmtotiff %I > %O", "tif", 5, kLoadFailed},
        {"ppmtotga -rgb %I > %O", "tga", 6, kLoadFailed},
        {"pnmtopng %I > %O", "png", 7, kLoadFailed},
        {"ppmtopcx -24bit %I > %O", "pcx", 8, kLoadFailed},
    };
    struct Damage {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> apply;
    };
    const Damage kDamages[] = {
        {"cut to 10 bytes", [](std::vector<uint8_t>& b) { b.resize(10); }},
        {"empty", [](std::vector<uint8_t>& b) { b.clear(); }},
        {"text",
         [](std::vector<uint8_t>& b) {
             const char t[] = "this is not a picture at all, only some words of text";
             b.assign(t, t + sizeof t);
         }},
    };
    for (size_t f = 0; f < sizeof kFormats / sizeof kFormats[0]; ++f) {
        std::string good = orvtest::TempPath("good." + std::string(kFormats[f].ext));
        ASSERT_TRUE(Make(kFormats[f].make, SourcePpm(), good)) << kFormats[f].ext;
        for (size_t d = 0; d < sizeof kDamages / sizeof kDamages[0]; ++d) {
            std::vector<uint8_t> bytes = orvtest::ReadFileBytes(good);
            kDamages[d].apply(bytes);
            std::string bad = orvtest::TempPath("bad" + std::to_string(d) + "." + kFormats[f].ext);
            ASSERT_TRUE(orvtest::WriteFileBytes(bad, bytes));
            // The image open before the failed open stays, pixel for pixel.
            ASSERT_EQ(LoadPath(good, kFormats[f].code), 1) << kFormats[f].ext;
            const RgbImage before = DocumentPicture();
            const HGLOBAL info = gDocument.image.info;
            std::vector<uint8_t> settings = SettingsBytes();
            int result = -1;
            auto boxes = WithBoxes(3, [&] { result = LoadPath(bad, kFormats[f].code); });
            EXPECT_EQ(result, 0) << kFormats[f].ext << " " << kDamages[d].name;
            ASSERT_EQ(gDocument.image.info, info) << kFormats[f].ext << " " << kDamages[d].name;
            EXPECT_EQ(orvtest::FirstDifference(DocumentPicture(), before), "")
                << kFormats[f].ext << " " << kDamages[d].name;
            ASSERT_FALSE(boxes.empty()) << kFormats[f].ext << " " << kDamages[d].name;
            EXPECT_EQ(boxes.back().text, kFormats[f].lastText)
                << kFormats[f].ext << " " << kDamages[d].name;
            EXPECT_TRUE(SettingsBytes() == settings) << kFormats[f].ext << " " << kDamages[d].name;
        }
    }
    ResetFileTestDocument();
}

// A save that cannot replace the file says the file is in use, leaves the
// old file as it was and the image modified.
TEST(Save, FailedSaveKeepsTheOldFileAndTheModifiedFlag) {
    StandIn standIn;
    static const int kCodes[] = {1, 2, 3, 4, 5, 6, 7, 8};
    static const char* const kExts[] = {"", "bmp", "gif", "jpg", "ppm", "tif", "tga", "png", "pcx"};
    std::string bmp = orvtest::TempPath("failsrc.bmp");
    ASSERT_TRUE(Make("%M %I BMP3:%O", SourcePpm(), bmp));
    for (int code : kCodes) {
        ASSERT_EQ(LoadPath(bmp, 1), 1);
        std::string target = orvtest::TempPath(std::string("locked.") + kExts[code]);
        const std::vector<uint8_t> old = {'o', 'l', 'd', ' ', 'f', 'i', 'l', 'e'};
        ASSERT_TRUE(orvtest::WriteFileBytes(target, old));
        // Held open without sharing: the finished file cannot replace it.
        HANDLE hold =
            CreateFileA(target.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(hold, INVALID_HANDLE_VALUE);
        lstrcpynA(gDocument.filePath, target.c_str(), sizeof gDocument.filePath);
        gSettings.formatCode = code;
        gDocument.modified = 1;
        orvtest::TakeMessageBoxes();
        orvtest::ExpectMessageBox(IDYES); // "Do you want to save ...?"
        auto boxes = WithBoxes(1, [&] { Command(standIn.main, IDM_SAVE); });
        CloseHandle(hold);
        ASSERT_GE(boxes.size(), 2u) << kExts[code];
        EXPECT_NE(boxes.back().text.find("is in use by another program"), std::string::npos)
            << kExts[code] << ": " << boxes.back().text;
        EXPECT_EQ(gDocument.modified, 1) << kExts[code];
        EXPECT_TRUE(orvtest::ReadFileBytes(target) == old) << kExts[code];
        ResetFileTestDocument();
    }
}

// Save on a document with a name asks first and clears the modified flag
// only after a successful save.
TEST(Save, SaveCommandAsksAndClearsTheModifiedFlag) {
    StandIn standIn;
    std::string bmp = orvtest::TempPath("savecmd.bmp");
    ASSERT_TRUE(Make("%M %I BMP3:%O", SourcePpm(), bmp));
    ASSERT_EQ(LoadPath(bmp, 1), 1);
    std::string target = orvtest::TempPath("savecmd-out.pcx");
    DeleteFileA(target.c_str()); // Wine reuses process ids across runs
    lstrcpynA(gDocument.filePath, target.c_str(), sizeof gDocument.filePath);
    gSettings.formatCode = 8;
    gDocument.modified = 1;
    orvtest::TakeMessageBoxes();
    orvtest::ExpectMessageBox(IDNO);
    Command(standIn.main, IDM_SAVE);
    EXPECT_EQ(gDocument.modified, 1);
    EXPECT_EQ(GetFileAttributesA(target.c_str()), INVALID_FILE_ATTRIBUTES);
    orvtest::ExpectMessageBox(IDYES);
    Command(standIn.main, IDM_SAVE);
    auto shown = orvtest::TakeMessageBoxes();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_NE(shown[1].text.find(target.substr(target.size() - 12)), std::string::npos);
    EXPECT_EQ(gDocument.modified, 0);
    RgbImage decoded;
    ASSERT_TRUE(orvtest::DecodeWith("pcxtoppm", target, &decoded));
    EXPECT_EQ(orvtest::FirstDifference(decoded, DocumentPicture()), "");
    // A path of 7 characters or fewer: nothing happens.
    lstrcpynA(gDocument.filePath, "c:\\a.bm", sizeof gDocument.filePath);
    gDocument.modified = 1;
    Command(standIn.main, IDM_SAVE);
    EXPECT_TRUE(orvtest::TakeMessageBoxes().empty());
    EXPECT_EQ(gDocument.modified, 1);
    ResetFileTestDocument();
}

namespace {

// The file dialog as a test answers it.
struct DialogAnswer {
    bool ok = false;
    std::string name;
    int filter = 1;
    int calls = 0;
    int lastMode = -1;
    DWORD lastFlags = 0;
    DWORD lastStructSize = 0;
};
DialogAnswer gAnswer;

BOOL AnswerDialog(OPENFILENAMEA* ofn, int mode) {
    ++gAnswer.calls;
    gAnswer.lastMode = mode;
    gAnswer.lastFlags = ofn->Flags;
    gAnswer.lastStructSize = ofn->lStructSize;
    if (!gAnswer.ok) return FALSE;
    lstrcpynA(ofn->lpstrFile, gAnswer.name.c_str(), int(ofn->nMaxFile));
    const char* slash = std::strrchr(gAnswer.name.c_str(), '\\');
    if (ofn->lpstrFileTitle)
        lstrcpynA(ofn->lpstrFileTitle, slash ? slash + 1 : gAnswer.name.c_str(),
                  int(ofn->nMaxFileTitle));
    ofn->nFilterIndex = DWORD(gAnswer.filter);
    return TRUE;
}

std::string Backslashed(std::string s) {
    for (char& c : s)
        if (c == '/') c = '\\';
    return s;
}

} // namespace

// Save As forces the chosen format's extension and asks about the file
// really written when the dialog asked about another name.
TEST(SaveAs, ForcedExtensionAsksForTheNameWritten) {
    StandIn standIn;
    gRunFileDialog = AnswerDialog;
    std::string typed = Backslashed(orvtest::TempPath("forced.jpeg"));
    std::string written = typed.substr(0, typed.size() - 4) + "png";
    ASSERT_TRUE(orvtest::WriteFileBytes(written, {'x'}));
    gAnswer = DialogAnswer{};
    gAnswer.ok = true;
    gAnswer.name = typed;
    gAnswer.filter = 7;
    orvtest::ExpectMessageBox(IDNO);
    EXPECT_EQ(edtest::ChooseAndAdopt(standIn.main, 1), 0);
    auto boxes = orvtest::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Save As");
    EXPECT_NE(boxes[0].text.find(written), std::string::npos);
    EXPECT_EQ(gAnswer.lastStructSize, sizeof(OPENFILENAMEA));
    EXPECT_EQ(gAnswer.lastFlags & OFN_OVERWRITEPROMPT, DWORD(OFN_OVERWRITEPROMPT));

    orvtest::ExpectMessageBox(IDYES);
    EXPECT_EQ(edtest::ChooseAndAdopt(standIn.main, 1), 1);
    EXPECT_STREQ(gDocument.filePath, written.c_str());
    EXPECT_EQ(gSettings.formatCode, 7);
    EXPECT_STREQ(gSettings.lastDirectory, written.substr(0, written.rfind('\\')).c_str());

    // No file under the written name: no question.
    orvtest::TakeMessageBoxes();
    EXPECT_TRUE(DeleteFileA(written.c_str()));
    EXPECT_EQ(edtest::ChooseAndAdopt(standIn.main, 1), 1);
    for (const auto& box : orvtest::TakeMessageBoxes())
        ADD_FAILURE() << "box " << box.caption << ": " << box.text;
    // ".tiff" with the TIFF filter becomes ".tif"; a title starting with
    // "Untiled" moves the counter on.
    int counter = gDocument.untitledCounter;
    gAnswer.name = written.substr(0, written.rfind('\\')) + "\\Untiled9.tiff";
    DeleteFileA((gAnswer.name.substr(0, gAnswer.name.size() - 1)).c_str());
    gAnswer.filter = 5;
    EXPECT_EQ(edtest::ChooseAndAdopt(standIn.main, 1), 1);
    std::string path = gDocument.filePath;
    EXPECT_EQ(path.substr(path.size() - 4), ".tif");
    EXPECT_EQ(gDocument.untitledCounter, counter + 1);
    // Cancel changes nothing.
    gAnswer.ok = false;
    gSettings.formatCode = 3;
    EXPECT_EQ(edtest::ChooseAndAdopt(standIn.main, 0), 0);
    EXPECT_EQ(gSettings.formatCode, 3);
    EXPECT_STREQ(gDocument.filePath, path.c_str());
    gRunFileDialog = nullptr;
}

// Open reads with the reader of the filter chosen, not by the extension.
TEST(Open, OpenCommandUsesTheChosenFilter) {
    StandIn standIn;
    gRunFileDialog = AnswerDialog;
    std::string gif = Backslashed(orvtest::TempPath("named-wrongly.bmp"));
    ASSERT_TRUE(Make("%M %I -colors 64 GIF:%O", SourcePpm(), gif));
    gAnswer = DialogAnswer{};
    gAnswer.ok = true;
    gAnswer.name = gif;
    gAnswer.filter = 2;
    Command(standIn.main, IDM_OPEN);
    EXPECT_EQ(gAnswer.lastMode, 0);
    ASSERT_NE(gDocument.image.info, nullptr);
    EXPECT_EQ(gDocument.fileType, 1);
    EXPECT_STREQ(gDocument.titleName, gif.c_str());
    // The BMP filter on another file that is a GIF: refused. The GIF stays
    // open under its own name and format, so Save writes the GIF again
    // rather than over the refused file.
    const HGLOBAL info = gDocument.image.info;
    std::string other = Backslashed(orvtest::TempPath("also-a-gif.bmp"));
    ASSERT_TRUE(Make("%M %I -colors 16 GIF:%O", SourcePpm(), other));
    const std::vector<uint8_t> otherBytes = orvtest::ReadFileBytes(other);
    gAnswer.name = other;
    gAnswer.filter = 1;
    auto boxes = WithBoxes(1, [&] { Command(standIn.main, IDM_OPEN); });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, kLoadFailed);
    EXPECT_EQ(gDocument.image.info, info);
    EXPECT_STREQ(gDocument.filePath, gif.c_str());
    EXPECT_STREQ(gDocument.titleName, gif.c_str());
    EXPECT_EQ(gSettings.formatCode, 2);
    gDocument.modified = 1;
    orvtest::ExpectMessageBox(IDYES);
    Command(standIn.main, IDM_SAVE);
    orvtest::TakeMessageBoxes();
    EXPECT_EQ(gDocument.modified, 0);
    EXPECT_TRUE(orvtest::ReadFileBytes(other) == otherBytes);
    RgbImage saved;
    ASSERT_TRUE(orvtest::DecodeWith("giftopnm", gif, &saved));
    EXPECT_EQ(orvtest::FirstDifference(saved, DocumentPicture()), "");
    gRunFileDialog = nullptr;
}

// An opened image starts fresh undo pages as page 0, unmodified: Undo Back
// steps back to the loaded pixels, never to pages of the image before.
TEST(Open, TheLoadedImageIsPageZero) {
    StandIn standIn;
    std::string first = orvtest::TempPath("pages-first.bmp");
    std::string second = orvtest::TempPath("pages-second.ppm");
    ASSERT_TRUE(Make("%M %I BMP3:%O", SourcePpm(), first));
    ASSERT_TRUE(Make("%M %I -negate %O", SourcePpm(), second));
    ASSERT_EQ(LoadPath(first, 1), 1);
    gDocument.image.pixels[0] ^= 0xFF;
    RecordPage();
    gDocument.image.pixels[0] ^= 0x0F;
    RecordPage();
    ASSERT_EQ(gUndo.newest, 2);
    ASSERT_EQ(LoadPath(second, 4), 1);
    EXPECT_EQ(gUndo.current, 0);
    EXPECT_EQ(gUndo.newest, 0);
    EXPECT_EQ(gDocument.modified, 0);
    const RgbImage loaded = DocumentPicture();
    gDocument.image.pixels[0] ^= 0xFF;
    RecordPage();
    EXPECT_EQ(gDocument.modified, 1);
    Command(standIn.main, IDM_UNDO_BACK);
    EXPECT_EQ(gUndo.current, 0);
    EXPECT_EQ(orvtest::FirstDifference(DocumentPicture(), loaded), "");
    Command(standIn.main, IDM_UNDO_BACK); // page 0: nothing further back
    EXPECT_EQ(orvtest::FirstDifference(DocumentPicture(), loaded), "");
    ResetFileTestDocument();
}

// The save prompt's Yes goes through Save As in the chosen format; Cancel in
// the dialog or a failed save keeps the image and answers Cancel.
TEST(SavePrompt, YesSavesInTheChosenFormat) {
    StandIn standIn;
    gRunFileDialog = AnswerDialog;
    std::string bmp = orvtest::TempPath("prompt.bmp");
    ASSERT_TRUE(Make("%M %I BMP3:%O", SourcePpm(), bmp));
    ASSERT_EQ(LoadPath(bmp, 1), 1);
    gDocument.modified = 1;

    gAnswer = DialogAnswer{};
    orvtest::ExpectMessageBox(IDYES);
    EXPECT_EQ(SavePrompt(), PromptResult::kCancelled);
    EXPECT_EQ(gAnswer.calls, 1);
    EXPECT_EQ(gAnswer.lastMode, 1);
    EXPECT_EQ(gDocument.modified, 1);

    std::string target = Backslashed(orvtest::TempPath("prompt-out.tga"));
    gAnswer.ok = true;
    gAnswer.name = target;
    gAnswer.filter = 6;
    orvtest::ExpectMessageBox(IDYES);
    EXPECT_EQ(SavePrompt(), PromptResult::kGoOn);
    EXPECT_EQ(gDocument.modified, 0);
    RgbImage decoded;
    ASSERT_TRUE(orvtest::DecodeWith("tgatoppm", target, &decoded));
    EXPECT_EQ(orvtest::FirstDifference(decoded, DocumentPicture()), "");

    // A failed save: Cancel.
    gDocument.modified = 1;
    HANDLE hold = CreateFileA(target.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    orvtest::ExpectMessageBox(IDYES);
    PromptResult result = PromptResult::kGoOn;
    auto boxes = WithBoxes(1, [&] { result = SavePrompt(); });
    CloseHandle(hold);
    EXPECT_EQ(result, PromptResult::kCancelled);
    EXPECT_EQ(gDocument.modified, 1);
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes.back().text.find("is in use by another program"), std::string::npos)
        << boxes.back().text;

    // No: nothing saved, go on.
    orvtest::ExpectMessageBox(IDNO);
    EXPECT_EQ(SavePrompt(), PromptResult::kGoOn);
    gRunFileDialog = nullptr;
    ResetFileTestDocument();
}

namespace {

// The real main window, created the way the program starts, with the
// command line and settings set up by the caller first.
HWND StartMainWindow(const char* dirName, const std::function<void()>& setUp) {
    return edtest::MakeMainWindow(dirName, 620, 530, [&] {
        gUi.commandPath[0] = 0;
        ResetFileTestDocument();
        setUp();
    });
}

void CloseMainWindow(HWND main) {
    ResetFileTestDocument();
    FreeAllPages();
    gUi.commandPath[0] = 0;
    DestroyWindow(main);
    edtest::DrainQuit();
    gRunFileDialog = nullptr;
}

std::string MakeStartPicture(const char* name, int w, int h) {
    std::string ppm = orvtest::TempPath(std::string(name) + ".ppm");
    orvtest::WritePpm(ppm, Picture(w, h));
    std::string bmp = Backslashed(orvtest::TempPath(name));
    Make("%M %I BMP3:%O", ppm, bmp);
    return bmp;
}

std::string Lower(std::string s) {
    for (char& c : s)
        c = char(tolower(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

// Start with a file argument: the picture, its name as the title, zoom 1:1
// and the window fitted to the picture.
TEST(Start, FileArgumentOpensTheFileFittedAtOneToOne) {
    std::string file = MakeStartPicture("Start-Arg.BMP", 120, 70);
    HWND main = StartMainWindow(
        "startarg", [&] { lstrcpynA(gUi.commandPath, file.c_str(), sizeof gUi.commandPath); });
    ASSERT_TRUE(main);
    ASSERT_NE(gDocument.image.info, nullptr);
    EXPECT_EQ(gDocument.image.width, 120);
    EXPECT_EQ(gDocument.image.height, 70);
    EXPECT_STREQ(gDocument.titleName, Lower(file).c_str());
    EXPECT_EQ(gSettings.formatCode, 1);
    EXPECT_EQ(gView.level, 15);
    // Fitted: the picture and a 2-pixel margin across; the bars take their
    // share of the height.
    RECT client;
    GetClientRect(main, &client);
    EXPECT_EQ(client.right - client.left, 122);
    EXPECT_GE(client.bottom - client.top, 72);
    char title[600];
    GetWindowTextA(main, title, sizeof title);
    EXPECT_NE(std::string(title).find("[120x70]"), std::string::npos) << title;
    EXPECT_NE(std::string(title).find("View[1:1]"), std::string::npos) << title;
    CloseMainWindow(main);
}

// A short argument is ignored: the settings' last file, else the first-run
// picture, else no image and no message. An unknown name opens the Open
// dialog.
TEST(Start, ShortOrUnknownArgument) {
    std::string last = MakeStartPicture("start-last.bmp", 30, 20);
    HWND main = StartMainWindow("startshort", [&] {
        lstrcpynA(gUi.commandPath, "x.bmp", sizeof gUi.commandPath);
        scan::SetSettingsText(gSettings.lastFile, sizeof gSettings.lastFile, last.c_str());
    });
    ASSERT_TRUE(main);
    ASSERT_NE(gDocument.image.info, nullptr);
    EXPECT_EQ(gDocument.image.width, 30);
    EXPECT_STREQ(gDocument.titleName, last.c_str());
    CloseMainWindow(main);

    // The last file is gone: the first-run picture of the program folder.
    main = StartMainWindow("startfirst", [&] {
        lstrcpynA(gUi.commandPath, "\"a.b\"", sizeof gUi.commandPath);
        scan::SetSettingsText(gSettings.lastFile, sizeof gSettings.lastFile, "c:\\gone\\away.bmp");
        std::string first = std::string(gUi.programDirectory) + "\\firsth.kbm";
        CopyFileA(last.c_str(), first.c_str(), FALSE);
    });
    ASSERT_TRUE(main);
    ASSERT_NE(gDocument.image.info, nullptr);
    EXPECT_EQ(gDocument.image.width, 30);
    EXPECT_STREQ(gDocument.titleName, "STARTING - HELP ");
    CloseMainWindow(main);

    // Without the first-run picture: no image, no message.
    main = StartMainWindow("startnone", [&] {
        scan::SetSettingsText(gSettings.lastFile, sizeof gSettings.lastFile, "c:\\gone\\away.bmp");
    });
    ASSERT_TRUE(main);
    EXPECT_EQ(gDocument.image.info, nullptr);
    EXPECT_TRUE(orvtest::TakeMessageBoxes().empty());
    CloseMainWindow(main);

    // An unknown extension: the Open dialog.
    gAnswer = DialogAnswer{};
    main = StartMainWindow("startunknown", [&] {
        gRunFileDialog = AnswerDialog;
        lstrcpynA(gUi.commandPath, "c:\\pictures\\notes.txt", sizeof gUi.commandPath);
    });
    ASSERT_TRUE(main);
    EXPECT_EQ(gAnswer.calls, 1);
    EXPECT_EQ(gAnswer.lastMode, 0);
    EXPECT_EQ(gDocument.image.info, nullptr);
    CloseMainWindow(main);

    // A named file that does not exist: the loader's message, no image.
    auto boxes = WithBoxes(2, [&] {
        main = StartMainWindow("startmissing", [&] {
            lstrcpynA(gUi.commandPath, "c:\\pictures\\missing.png", sizeof gUi.commandPath);
        });
    });
    ASSERT_TRUE(main);
    EXPECT_EQ(gDocument.image.info, nullptr);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, kLoadFailed);
    CloseMainWindow(main);
}

// Each TIFF compression value reaches the file; CCITT values need a 1-bit
// image and otherwise write nothing.
TEST(Save, TiffCompressionValues) {
    StandIn standIn;
    struct Row {
        int value;
        const char* scheme; // as tiffinfo names it
    };
    static const Row kRows[] = {
        {1, "None"},
        {5, "LZW"},
        {32773, "PackBits"},
        {2, "CCITT RLE"},
        {32771, "CCITT RLE/W"},
        {3, "CCITT Group 3"},
        {4, "CCITT Group 4"},
    };
    std::string bmp = orvtest::TempPath("tiffsrc.bmp");
    ASSERT_TRUE(Make("%M %I -type bilevel BMP3:%O", SourcePpm(), bmp));
    const int saved = gFormatPreferences.tiffCompression;
    gSettings.formatCode = 5;
    for (size_t i = 0; i < sizeof kRows / sizeof kRows[0]; ++i) {
        ASSERT_EQ(LoadPath(bmp, 1), 1);
        ASSERT_EQ(gDocument.image.logicalDepth, 1);
        RgbImage before = DocumentPicture();
        gFormatPreferences.tiffCompression = kRows[i].value;
        std::string out = orvtest::TempPath("comp" + std::to_string(i) + ".tif");
        int ok = 0;
        ok = SaveDocumentTo(out.c_str()) ? 1 : 0;
        EXPECT_EQ(ok, 1) << "row " << i;
        std::string info = orvtest::TempPath("tiffinfo.txt");
        ASSERT_TRUE(Make("tiffinfo %I | grep 'Compression Scheme' > %O", out, info)) << "row " << i;
        std::vector<uint8_t> text = orvtest::ReadFileBytes(info);
        EXPECT_EQ(std::string(text.begin(), text.end()),
                  std::string("  Compression Scheme: ") + kRows[i].scheme + "\n")
            << "row " << i;
        RgbImage decoded;
        ASSERT_TRUE(orvtest::DecodeWith("tifftopnm", out, &decoded)) << "row " << i;
        EXPECT_EQ(orvtest::FirstDifference(decoded, before), "") << "row " << i;
        ResetFileTestDocument();
    }
    // A 24-bit image with a CCITT value: the message, no file.
    std::string bmp24 = orvtest::TempPath("tiffsrc24.bmp");
    ASSERT_TRUE(Make("%M %I BMP3:%O", SourcePpm(), bmp24));
    ASSERT_EQ(LoadPath(bmp24, 1), 1);
    gFormatPreferences.tiffCompression = 4;
    std::string out = orvtest::TempPath("ccitt24.tif");
    DeleteFileA(out.c_str()); // Wine reuses process ids across runs
    int ok = 1;
    auto boxes = WithBoxes(1, [&] { ok = SaveDocumentTo(out.c_str()) ? 1 : 0; });
    EXPECT_EQ(ok, 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "CCITT TIFF types of TIFF compression can save only 1 BPP (Black "
                             "and White) image.");
    EXPECT_EQ(GetFileAttributesA(out.c_str()), INVALID_FILE_ATTRIBUTES);
    gFormatPreferences.tiffCompression = saved;
    ResetFileTestDocument();
}

// Save Selected writes the floating selection alone; a true-colour one saved
// as GIF keeps its reduced pixels under its own header, and the document's
// header and pixels stay as they were.
TEST(Save, SaveSelectedAsGifKeepsTheSelectionsOwnHeader) {
    gAnswer = DialogAnswer{};
    HWND main = StartMainWindow("saveselected", [] {});
    ASSERT_TRUE(main);
    gRunFileDialog = AnswerDialog;
    std::string bmp = orvtest::TempPath("selsrc.bmp");
    ASSERT_TRUE(Make("ppmtobmp -bpp 24 %I > %O", SourcePpm(), bmp));
    ASSERT_EQ(LoadPath(bmp, 1), 1);
    orv::InfoBlock docBefore = orvtest::Read(gDocument.image.info);
    ASSERT_EQ(LiftSelection(gUi.imageWindow, gDocument.image.info, gDocument.image.pixels, 3, 2, 33,
                            19, 0),
              1);
    HGLOBAL selInfo = nullptr;
    BYTE* selPixels = nullptr;
    ASSERT_TRUE(FloatingSelection(&selInfo, &selPixels));
    std::vector<BYTE> docPixels(gDocument.image.pixels,
                                gDocument.image.pixels + docBefore.h.biSizeImage);
    std::string target = Backslashed(orvtest::TempPath("selection.gif"));
    gAnswer.ok = true;
    gAnswer.name = target;
    gAnswer.filter = 2;
    auto boxes = WithBoxes(1, [&] { Command(main, IDM_SAVE_SELECTED); });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Information");
    ASSERT_TRUE(FloatingSelection(&selInfo, &selPixels));
    orv::InfoBlock sel = orvtest::Read(selInfo);
    EXPECT_EQ(sel.h.biWidth, 30);
    EXPECT_EQ(sel.h.biHeight, 17);
    EXPECT_EQ(sel.h.biBitCount, 24);
    EXPECT_EQ(sel.h.biSizeImage, RowBytes(30, 24) * 17);
    RgbImage decoded;
    ASSERT_TRUE(orvtest::DecodeWith("giftopnm", target, &decoded));
    EXPECT_EQ(orvtest::FirstDifference(decoded, orvtest::FromDib(sel, selPixels)), "");
    orv::InfoBlock docAfter = orvtest::Read(gDocument.image.info);
    EXPECT_EQ(0, std::memcmp(&docAfter.h, &docBefore.h, sizeof docAfter.h));
    EXPECT_EQ(0, std::memcmp(gDocument.image.pixels, docPixels.data(), docPixels.size()));
    // The chosen name is the document's path now, for a later Save.
    EXPECT_STREQ(gDocument.filePath, target.c_str());
    CloseMainWindow(main);
}

// Save As and Save Selected into a folder that does not exist fail with a
// message; the document keeps its old name and format, and the
// window its title, so that a later Save names the file that exists.
TEST(SaveAs, AFailedSaveKeepsTheOldNameFormatAndTitle) {
    gAnswer = DialogAnswer{};
    HWND main = StartMainWindow("saveas_failed", [] {});
    ASSERT_TRUE(main);
    gRunFileDialog = AnswerDialog;
    const std::string bmp = Backslashed(orvtest::TempPath("saveas-failed.bmp"));
    ASSERT_TRUE(Make("ppmtobmp -bpp 24 %I > %O", SourcePpm(), bmp));
    ASSERT_EQ(LoadPath(bmp, 1), 1);
    const std::string path = gDocument.filePath;
    const int code = gSettings.formatCode;
    char title[600];
    GetWindowTextA(main, title, sizeof title);
    const std::string oldTitle = title;
    gAnswer.ok = true;
    gAnswer.name = Backslashed(orvtest::TempPath("no-such-folder")) + "\\out.png";
    gAnswer.filter = 7;
    for (WORD command : {WORD(IDM_SAVE_AS), WORD(IDM_SAVE_SELECTED)}) {
        if (command == IDM_SAVE_SELECTED) {
            ASSERT_EQ(LiftSelection(gUi.imageWindow, gDocument.image.info, gDocument.image.pixels,
                                    1, 1, 9, 7, 0),
                      1);
        }
        auto boxes = WithBoxes(1, [&] { Command(main, command); });
        EXPECT_FALSE(boxes.empty()) << command;
        EXPECT_EQ(std::string(gDocument.filePath), path) << command;
        EXPECT_EQ(gSettings.formatCode, code) << command;
        GetWindowTextA(main, title, sizeof title);
        EXPECT_EQ(std::string(title), oldTitle) << command;
    }
    CloseMainWindow(main);
}

// The viewer's loader gives 24-bit bottom-up pictures of every format for
// its own info block, silently, and leaves the document alone.
TEST(Thumbnail, EveryFormatAsTrueColour) {
    StandIn standIn;
    struct Row {
        const char* make;
        const char* ext;
        int code;
        const char* oracle;
        int tolerance;
    };
    static const Row kRows[] = {
        {"%M %I BMP3:%O", "bmp", 1, "bmptopnm", 0},
        {"%M %I -compress none -colors 12 BMP3:%O", "bmp", 1, "bmptopnm", 0},
        {"%M %I -type bilevel BMP3:%O", "bmp", 1, "bmptopnm", 0},
        {"%M %I -compress none -colors 200 -type palette BMP3:%O", "bmp", 1, "bmptopnm", 0},
        {"%M %I -colors 64 %O", "gif", 2, "giftopnm", 0},
        {"ppmtotga -rgb %I > %O", "tga", 6, "tgatoppm", 0},
        {"pnmquant 16 %I | ppmtopcx > %O", "pcx", 8, "pcxtoppm", 0},
        {"ppmtopcx -24bit %I > %O", "pcx", 8, "pcxtoppm", 0},
        {"cp %I %O", "ppm", 4, "pamtopnm", 0},
        {"pnmquant 16 %I | pnmtopng > %O", "png", 7, "pngtopnm", 0},
        {"pnmtopng %I > %O", "png", 7, "pngtopnm", 0},
        {"cjpeg %I > %O", "jpg", 3, "djpeg", 2},
        {"ppmtopgm %I | pamthreshold | pamtopnm | pnmtotiff -g4 > %O", "tif", 5, "tifftopnm", 0},
    };
    for (size_t i = 0; i < sizeof kRows / sizeof kRows[0]; ++i) {
        const Row& r = kRows[i];
        std::string file = orvtest::TempPath("thumb" + std::to_string(i) + "." + r.ext);
        ASSERT_TRUE(Make(r.make, SourcePpm(), file)) << "row " << i;
        RgbImage expected;
        ASSERT_TRUE(orvtest::DecodeWith(r.oracle, file, &expected)) << "row " << i;
        HGLOBAL info = GlobalAlloc(GHND, sizeof(orv::InfoBlock));
        BYTE* pixels = LoadThumbnailImage(file.c_str(), info, r.code);
        ASSERT_NE(pixels, nullptr) << "row " << i << ": " << r.make;
        orv::InfoBlock b = orvtest::Read(info);
        EXPECT_EQ(b.h.biBitCount, 24) << "row " << i;
        EXPECT_EQ(b.h.biSizeImage, RowBytes(b.h.biWidth, 24) * b.h.biHeight) << "row " << i;
        RgbImage got = orvtest::FromDib(b, pixels);
        int diff = MaxDifference(got, expected);
        EXPECT_GE(diff, 0) << "row " << i;
        EXPECT_LE(diff, r.tolerance)
            << "row " << i << ": " << r.make << " " << orvtest::FirstDifference(got, expected);
        VirtualFree(pixels, 0, MEM_RELEASE);
        GlobalFree(info);
        EXPECT_EQ(gDocument.image.info, nullptr) << "row " << i;
    }
    // Damaged files: null, no message.
    std::string bad = orvtest::TempPath("thumbbad.png");
    ASSERT_TRUE(orvtest::WriteFileBytes(bad, {'n', 'o', 't'}));
    for (int code = 1; code <= 8; ++code) {
        HGLOBAL info = GlobalAlloc(GHND, sizeof(orv::InfoBlock));
        EXPECT_EQ(LoadThumbnailImage(bad.c_str(), info, code), nullptr) << "code " << code;
        GlobalFree(info);
    }
    EXPECT_TRUE(orvtest::TakeMessageBoxes().empty());
}

// The viewer's thumbnails of photographs stand upright as ImageMagick's
// -auto-orient turns them (the orientation set by exiftool and tiffset), and
// run-length BMP files show their pixels.
TEST(Thumbnail, PhotosUprightAndRunLengthBitmaps) {
    StandIn standIn;
    struct Row {
        const char* make; // %M ImageMagick, %I the PPM source, %O the file
        const char* ext;
        int code;
        const char* oracle; // a command writing the expected PPM; %O the file
        int tolerance;
    };
    static const Row kRows[] = {
        {"cjpeg %I > %O && exiftool -q -overwrite_original -n -Orientation=6 %O", "jpg", 3,
         "%M %O -auto-orient -depth 8 ppm:-", 2},
        {"pnmtopng %I > %O && exiftool -q -overwrite_original -n -Orientation=8 %O", "png", 7,
         "pngtopnm %O | %M - -orient left-bottom -auto-orient -depth 8 ppm:-", 0},
        {"%M %I -compress lzw %O && tiffset -s 274 5 %O", "tif", 5,
         "%M %O -auto-orient -depth 8 ppm:-", 0},
        // ImageMagick reads its own run-length files of odd widths, which
        // encode the row padding too; bmptopnm refuses them.
        {"%M %I -colors 100 -compress RLE BMP3:%O", "bmp", 1, "%M %O -depth 8 ppm:-", 0},
    };
    for (size_t i = 0; i < sizeof kRows / sizeof kRows[0]; ++i) {
        const Row& r = kRows[i];
        std::string file = orvtest::TempPath("upright" + std::to_string(i) + "." + r.ext);
        ASSERT_TRUE(Make(r.make, SourcePpm(), file)) << "row " << i;
        std::string ppm = orvtest::TempPath("upright-expected.ppm");
        ASSERT_EQ(orvtest::RunTool(fiotest::ToolLine(r.oracle, SourcePpm(), file) + " > " +
                                   fiotest::Q(ppm) + " 2>/dev/null"),
                  0)
            << "row " << i;
        RgbImage expected;
        ASSERT_TRUE(orvtest::ReadPnm(ppm, &expected)) << "row " << i;
        HGLOBAL info = GlobalAlloc(GHND, sizeof(orv::InfoBlock));
        BYTE* pixels = LoadThumbnailImage(file.c_str(), info, r.code);
        ASSERT_NE(pixels, nullptr) << "row " << i << ": " << r.make;
        orv::InfoBlock b = orvtest::Read(info);
        RgbImage got = orvtest::FromDib(b, pixels);
        EXPECT_EQ(got.width, expected.width) << "row " << i;
        EXPECT_EQ(got.height, expected.height) << "row " << i;
        int diff = MaxDifference(got, expected);
        EXPECT_GE(diff, 0) << "row " << i;
        EXPECT_LE(diff, r.tolerance)
            << "row " << i << ": " << r.make << " " << orvtest::FirstDifference(got, expected);
        VirtualFree(pixels, 0, MEM_RELEASE);
        GlobalFree(info);
    }
    EXPECT_TRUE(orvtest::TakeMessageBoxes().empty());
}

// BMP details through the editor: irregular bit-field masks load with the
// information box, run-length files load with ImageMagick's pixels (a
// damaged one is refused with the message), and a 4-bit image is written
// back as a 4-bit file.
TEST(Open, BmpMasksRunLengthAndDepthKept) {
    StandIn standIn;
    auto bmp16 = [](uint32_t blueMask) {
        std::vector<uint8_t> f(14 + 40 + 12 + 4, 0);
        f[0] = 'B', f[1] = 'M';
        orv::StoreLE32(&f[2], uint32_t(f.size()));
        orv::StoreLE32(&f[10], 14 + 40 + 12);
        orv::StoreLE32(&f[14], 40);
        orv::StoreLE32(&f[18], 1);
        orv::StoreLE32(&f[22], 1);
        orv::StoreLE16(&f[26], 1);
        orv::StoreLE16(&f[28], 16);
        orv::StoreLE32(&f[30], 3);
        orv::StoreLE32(&f[54], 0x7C00);
        orv::StoreLE32(&f[58], 0x03E0);
        orv::StoreLE32(&f[62], blueMask);
        orv::StoreLE16(&f[66], 0x7FFF);
        return f;
    };
    std::string odd = orvtest::TempPath("oddmasks.bmp");
    ASSERT_TRUE(orvtest::WriteFileBytes(odd, bmp16(0x0011)));
    int result = 0;
    auto boxes = WithBoxes(1, [&] { result = LoadPath(odd, 1); });
    EXPECT_EQ(result, 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Invalid Color Masks on 16/32 bit per pixel bitmap!!!");
    EXPECT_EQ(boxes[0].caption, "ORVSCAN");
    std::string good = orvtest::TempPath("goodmasks.bmp");
    ASSERT_TRUE(orvtest::WriteFileBytes(good, bmp16(0x001F)));
    EXPECT_EQ(LoadPath(good, 1), 1);
    EXPECT_TRUE(orvtest::TakeMessageBoxes().empty());
    EXPECT_EQ(gDocument.image.logicalDepth, 24);
    EXPECT_EQ(gDocument.image.pixels[0], 248);
    EXPECT_EQ(gDocument.image.pixels[1], 248);
    EXPECT_EQ(gDocument.image.pixels[2], 248);

    std::string rle = orvtest::TempPath("runlength.bmp");
    ASSERT_TRUE(Make("%M %I -colors 100 -compress RLE BMP3:%O", SourcePpm(), rle));
    boxes = WithBoxes(1, [&] { result = LoadPath(rle, 1); });
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(gDocument.image.logicalDepth, 8);
    RgbImage rleExpected;
    ASSERT_TRUE(orvtest::DecodeWith(orvtest::Magick(), rle, &rleExpected, "-depth 8 ppm:-"));
    EXPECT_EQ(orvtest::FirstDifference(DocumentPicture(), rleExpected), "");
    // A damaged stream (its first code a delta far above the top row) is
    // refused with the message.
    std::vector<uint8_t> damaged = orvtest::ReadFileBytes(rle);
    const uint32_t runs = orv::LoadLE32(&damaged[10]);
    damaged[runs] = 0, damaged[runs + 1] = 2, damaged[runs + 2] = 0, damaged[runs + 3] = 0xFF;
    orvtest::WriteFileBytes(rle, damaged);
    const HGLOBAL kept = gDocument.image.info;
    boxes = WithBoxes(1, [&] { result = LoadPath(rle, 1); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(gDocument.image.info, kept);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, kLoadFailed);

    std::string four = orvtest::TempPath("four.bmp");
    ASSERT_TRUE(Make("%M %I -compress none -colors 12 BMP3:%O", SourcePpm(), four));
    ASSERT_EQ(LoadPath(four, 1), 1);
    ASSERT_EQ(gDocument.image.logicalDepth, 4);
    orv::InfoBlock b = orvtest::Read(gDocument.image.info);
    EXPECT_EQ(b.h.biBitCount, 8);
    EXPECT_EQ(b.h.biClrUsed, 16u);
    gSettings.formatCode = 1;
    std::string out = orvtest::TempPath("four-out.bmp");
    int saved = 0;
    saved = SaveDocumentTo(out.c_str()) ? 1 : 0;
    EXPECT_EQ(saved, 1);
    std::vector<uint8_t> bytes = orvtest::ReadFileBytes(out);
    ASSERT_GE(bytes.size(), 54u);
    EXPECT_EQ(orv::LoadLE16(&bytes[28]), 4);
    EXPECT_EQ(orv::LoadLE32(&bytes[10]), 118u);
    ResetFileTestDocument();
}
