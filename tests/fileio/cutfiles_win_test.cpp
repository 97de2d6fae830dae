// Files cut off in the middle of their picture data, as an interrupted copy
// or download leaves them: the editor refuses them with its message and is
// left without an image. The PPM, PCX, TGA and GIF readers keep the part
// they could read by their own rules (missing PPM and PCX bytes read as end
// of file, TGA and GIF with a warning), so they are not in the table.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document/document.h"
#include "fileio/fileio.h"
#include "image_util.h"
#include "msgbox_hook.h"
#include "oracle.h"
#include "document/settings.h"
#include "shell/shell.h"
#include "ui/ui.h"

namespace {

constexpr char kLoadFailed[] = "Error was ocured while reading/loading a image";
// Enough boxes for a reader's own message and the editor's.
constexpr int kBoxesAllowed = 3;

// A picture with detail everywhere, so no coder can squeeze the rows cut
// off into the part that is kept.
std::string MakeSource() {
    orvtest::RgbImage img(96, 64);
    uint32_t s = 12345;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            s = s * 1103515245u + 12345u;
            uint8_t* p = img.at(x, y);
            p[0] = uint8_t(x * 2 + (s >> 28));
            p[1] = uint8_t(y * 3 + (s >> 26));
            p[2] = uint8_t((x ^ y) * 5);
        }
    const std::string path = orvtest::TempPath("trunc_src.ppm");
    return orvtest::WritePpm(path, img) ? path : "";
}

bool Make(std::string command, const std::string& in, const std::string& out) {
    const std::string hostIn = orvtest::HostPath(in), hostOut = orvtest::HostPath(out);
    for (size_t at; (at = command.find("%I")) != std::string::npos;)
        command.replace(at, 2, "'" + hostIn + "'");
    for (size_t at; (at = command.find("%O")) != std::string::npos;)
        command.replace(at, 2, "'" + hostOut + "'");
    return orvtest::RunTool(command) == 0;
}

} // namespace

TEST(CutFiles, RefusedWhenCutInThePictureData) {
    const std::string source = MakeSource();
    ASSERT_FALSE(source.empty());
    // The messages get an owner, as in the program, so no box is the first
    // window of the test program.
    HWND owner = CreateWindowExA(0, "STATIC", "owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
    ASSERT_TRUE(owner);
    HWND oldMain = gUi.mainWindow;
    char oldPath[sizeof gDocument.filePath];
    lstrcpynA(oldPath, gDocument.filePath, sizeof oldPath);
    gUi.mainWindow = owner;
    struct Row {
        const char* name;
        std::string make;
        const char* ext;
        int code;
    };
    const Row kRows[] = {
        {"BMP 24-bit", orvtest::Magick() + " %I BMP3:%O", "bmp", 1},
        {"BMP 8-bit", orvtest::Magick() + " %I -colors 200 -type Palette BMP3:%O", "bmp", 1},
        {"JPEG baseline", "cjpeg %I > %O", "jpg", 3},
        {"JPEG progressive", "cjpeg -progressive %I > %O", "jpg", 3},
        {"TIFF uncompressed", "pnmtotiff -none %I > %O", "tif", 5},
        {"TIFF LZW", "pnmtotiff -lzw %I > %O", "tif", 5},
        {"PNG", "pnmtopng %I > %O", "png", 7},
        {"PNG interlaced", "pnmtopng -interlace %I > %O", "png", 7},
    };
    for (size_t i = 0; i < sizeof kRows / sizeof kRows[0]; ++i) {
        const Row& r = kRows[i];
        const std::string good = orvtest::TempPath("trunc_good." + std::string(r.ext));
        ASSERT_TRUE(Make(r.make, source, good)) << r.name;
        std::vector<uint8_t> bytes = orvtest::ReadFileBytes(good);
        ASSERT_GT(bytes.size(), 200u) << r.name;
        // Past every header and table, well before the end of the pixels.
        bytes.resize(bytes.size() * 3 / 5);
        const std::string cut = orvtest::TempPath("trunc_cut." + std::string(r.ext));
        ASSERT_TRUE(orvtest::WriteFileBytes(cut, bytes)) << r.name;

        lstrcpynA(gDocument.filePath, cut.c_str(), sizeof gDocument.filePath);
        orvtest::TakeMessageBoxes();
        for (int b = 0; b < kBoxesAllowed; ++b)
            orvtest::ExpectMessageBox(IDOK);
        const HGLOBAL before = gDocument.image.info;
        const int result = OpenImageFile(gDocument.filePath, r.code);
        std::vector<orvtest::MessageBoxRecord> boxes = orvtest::TakeMessageBoxes();
        // Use up the boxes that were allowed but not shown.
        for (size_t b = boxes.size(); b < size_t(kBoxesAllowed); ++b)
            MessageBoxA(nullptr, "spare", "spare", MB_OK);
        orvtest::TakeMessageBoxes();

        EXPECT_EQ(result, 0) << r.name;
        EXPECT_EQ(gDocument.image.info, before) << r.name; // nothing replaced
        ASSERT_FALSE(boxes.empty()) << r.name;
        EXPECT_EQ(boxes.back().text, kLoadFailed) << r.name;
        FreeImage(1);
    }
    gUi.mainWindow = oldMain;
    lstrcpynA(gDocument.filePath, oldPath, sizeof gDocument.filePath);
    DestroyWindow(owner);
}
