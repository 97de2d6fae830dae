// The GIF transparency rules through the editor's load and save dispatch:
// what a file's transparent colour leaves in the document, and what each
// choice of the preferences ("Save original", "Don't save", "Set a new
// transparency") writes, read back with giflib's giftext.
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document/document.h"
#include "fileio/fileio.h"
#include "orv/lockedblock.h"
#include "fileio/prefs.h"
#include "imageio/save_prefs.h"
#include "image_util.h"
#include "msgbox_hook.h"
#include "oracle.h"
#include "document/settings.h"

namespace {

// The defaults stand for a file in which giftext reports no transparency: on stays false and index
// stays -1 when the matching text is not found.
struct GifTransparency {
    bool on = false;
    int index = -1;
};

// giftext's account of the file's graphic control extension.
bool ReadTransparency(const std::string& gif, GifTransparency* out) {
    // The same scratch file is rewritten on each call, so its text is read into memory here before
    // another call can replace it.
    const std::string text = orvtest::TempPath("giftext.txt");
    if (orvtest::RunTool("giftext '" + orvtest::HostPath(gif) + "' > '" + orvtest::HostPath(text) +
                         "'") != 0)
        return false;
    const std::vector<uint8_t> bytes = orvtest::ReadFileBytes(text);
    const std::string s(bytes.begin(), bytes.end());
    *out = GifTransparency{};
    out->on = s.find("Transparency on: yes") != std::string::npos;
    // The first match wins, so a file with several control extensions would report the index of
    // the first one.
    const size_t at = s.find("Transparent Index: ");
    // 19 is the length of "Transparent Index: " with its trailing space, so atoi starts on the
    // digits: "Transparent Index: 3" gives 3.
    if (at != std::string::npos) out->index = std::atoi(s.c_str() + at + 19);
    return true;
}

// A six-colour picture; pure red is the colour made transparent.
std::string MakeGif(const std::string& name, bool transparent) {
    const std::string ppm = orvtest::TempPath("giftr_src.ppm");
    // Eight pixels with red and green used twice, which leaves six distinct colours.
    const char kPpm[] = "P3\n4 2\n255\n255 0 0  0 255 0  0 0 255  255 255 255\n"
                        "0 0 0  255 0 0  10 20 30  0 255 0\n";
    // The - 1 drops the string's terminating NUL, so only the PPM text reaches the file.
    if (!orvtest::WriteFileBytes(ppm, std::vector<uint8_t>(kPpm, kPpm + sizeof kPpm - 1)))
        return "";
    const std::string gif = orvtest::TempPath(name);
    std::string command = "pamtogif ";
    // ff/00/00 is the 255 0 0 pixel above. The palette slot it lands in is pamtogif's choice, so
    // the test reads the index back instead of assuming one.
    if (transparent) command += "-transparent=rgb:ff/00/00 ";
    command += "'" + orvtest::HostPath(ppm) + "' > '" + orvtest::HostPath(gif) + "' 2>/dev/null";
    // An empty name signals failure, either of the PPM write or of the tool, and the caller
    // asserts on it.
    return orvtest::RunTool(command) == 0 ? gif : "";
}

} // namespace

TEST(GifTransparency, LoadKeepsTheIndexAndEachChoiceWritesItsRule) {
    struct Row {
        const char* name;
        bool sourceTransparent;
        int choice;
        int newIndex;
        bool writtenOn;
        int writtenIndex; // -1: the source file's own index
    };
    // Choice 0 keeps the source's state, 1 writes none and 2 writes newIndex even when the source
    // was opaque. Where writtenOn is false, writtenIndex is not compared.
    static const Row kRows[] = {
        {"original, transparent file", true, 0, 0, true, -1},
        {"don't save, transparent file", true, 1, 0, false, 0},
        {"new index, transparent file", true, 2, 3, true, 3},
        {"original, opaque file", false, 0, 0, false, 0},
        {"new index, opaque file", false, 2, 5, true, 5},
    };
    // The globals this test sets are put back, so later tests start alike.
    const int savedNewIndex = gFormatPreferences.gifNewTransparentIndex;
    for (size_t i = 0; i < sizeof kRows / sizeof kRows[0]; ++i) {
        const Row& r = kRows[i];
        const std::string source =
            MakeGif(std::string("giftr_in") + std::to_string(i) + ".gif", r.sourceTransparent);
        ASSERT_FALSE(source.empty()) << r.name;
        GifTransparency inFile;
        ASSERT_TRUE(ReadTransparency(source, &inFile)) << r.name;
        // Checks the generated file itself first, so a bad fixture is not mistaken for a loader
        // error.
        ASSERT_EQ(inFile.on, r.sourceTransparent) << r.name;

        // lstrcpynA copies at most the buffer size less one and adds the terminator, so a longer
        // path would be cut short.
        lstrcpynA(gDocument.filePath, source.c_str(), sizeof gDocument.filePath);
        ASSERT_EQ(OpenImageFile(gDocument.filePath, 2), 1) << r.name;
        EXPECT_EQ(gDocument.gifTransparencyPresent, r.sourceTransparent ? 1 : 0) << r.name;
        if (r.sourceTransparent) {
            EXPECT_EQ(gDocument.gifTransparentIndex, inFile.index) << r.name;
        }
        {
            // The reader's transparency fields are taken out of the header.
            orv::LockedInfo lock(gDocument.image.info);
            ASSERT_TRUE(lock.data) << r.name;
            EXPECT_EQ(lock.data->h.biXPelsPerMeter, 0) << r.name;
            EXPECT_EQ(lock.data->h.biYPelsPerMeter, 0) << r.name;
            EXPECT_EQ(lock.data->h.biBitCount, 8) << r.name;
        }

        // The choices are set after the open, so nothing done while loading can replace them
        // before the save.
        gSettings.formatCode = 2;
        gSettings.gifTransparencyChoice = r.choice;
        gFormatPreferences.gifNewTransparentIndex = r.newIndex;
        const std::string out =
            orvtest::TempPath(std::string("giftr_out") + std::to_string(i) + ".gif");
        EXPECT_TRUE(SaveDocumentTo(out.c_str())) << r.name;
        GifTransparency written;
        ASSERT_TRUE(ReadTransparency(out, &written)) << r.name;
        EXPECT_EQ(written.on, r.writtenOn) << r.name;
        if (r.writtenOn) {
            // The first row's -1 resolves to the index read from its source; the third row expects
            // 3 whatever the source held.
            const int expected = r.writtenIndex < 0 ? inFile.index : r.writtenIndex;
            EXPECT_EQ(written.index, expected) << r.name;
            // Saving also updates the document: in the last row an opaque picture ends with index
            // 5.
            EXPECT_EQ(gDocument.gifTransparentIndex, expected) << r.name;
        }
        // Releases this row's picture before the next row opens its own.
        FreeImage(1);
    }
    ResetSettings();
    ResetDocument();
    // This index lives in gFormatPreferences, apart from the settings and document reset above, so
    // it is put back from its saved copy.
    gFormatPreferences.gifNewTransparentIndex = savedNewIndex;
}
