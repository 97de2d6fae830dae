// The editor's lasting settings and their file "tessiv.cfg": a 2164-byte
// little-endian record with no header, read at start and written at exit.
// The byte layout lives here, free of any window header, so the format can
// be checked natively and the default file produced by a host tool.
#pragma once
#include <cstddef>
#include <cstdint>

namespace scan {

constexpr size_t kSettingsFileBytes = 2164;
constexpr size_t kLastDirectoryBytes = 256;
constexpr size_t kLastFileBytes = 512;
constexpr size_t kFolderHistoryBytes = 256;
constexpr int kFolderHistoryCount = 5;
constexpr int kAssociationCount = 8;

// Field offsets in the file. Each field is written on its own, so the file
// layout never depends on how a compiler lays out the record below.
enum SettingsOffset : size_t {
    kOffBackgroundOption = 0,
    kOffTransparentOption = 4,
    kOffTransparentIndex = 8,
    kOffBackgroundIndex = 12,
    kOffReserved = 16,
    kOffCaptureDelay = 20,
    kOffAssociations = 24,
    kOffGifTransparentIndex = 56,
    kOffJpegQuality = 60,
    kOffJpegSmoothing = 64,
    kOffPngChoice = 68,
    kOffTiffChoice = 72,
    kOffGifTransparencyChoice = 76,
    kOffPreferencesTab = 80,
    kOffMaximised = 84,
    kOffFormatCode = 88,
    kOffLastDirectory = 92,
    kOffLastFile = 348,
    kOffWindowRect = 860,
    kOffThumbWidth = 876,
    kOffThumbHeight = 880,
    kOffFolderHistory = 884,
};
static_assert(kOffAssociations + 4 * kAssociationCount == kOffGifTransparentIndex, "layout");
static_assert(kOffLastDirectory + kLastDirectoryBytes == kOffLastFile, "layout");
static_assert(kOffLastFile + kLastFileBytes == kOffWindowRect, "layout");
static_assert(kOffWindowRect + 16 == kOffThumbWidth, "layout");
static_assert(kOffFolderHistory + kFolderHistoryCount * kFolderHistoryBytes == kSettingsFileBytes,
              "layout");

// The settings in memory. Text fields are the program's own fixed buffers:
// always NUL-terminated inside the field; the bytes after the terminator are
// kept as they were read so that writing the file back changes nothing the
// program did not change.
struct Settings {
    int32_t backgroundOption;  // 1: a lifted selection leaves the background colour
    int32_t transparentOption; // 1: transparent-colour pixels of a placed selection are skipped
    int32_t transparentIndex;  // only the low byte is meaningful
    int32_t backgroundIndex;   // only the low byte is meaningful
    int32_t reserved;          // kept and written back unchanged
    int32_t captureDelay;      // milliseconds
    int32_t associations[kAssociationCount]; // 0/1 per extension check box
    int32_t gifTransparentIndex;             // 0-255
    int32_t jpegQuality;                     // 5-100
    int32_t jpegSmoothing;                   // 1-100
    int32_t pngChoice;                       // 0-3
    int32_t tiffChoice;                      // 0-6
    int32_t gifTransparencyChoice;           // 0-2
    int32_t preferencesTab;                  // 0 JPEG, 1 PNG, 2 TIFF, 3 GIF
    int32_t maximised;                       // 1: the main window was maximised at exit
    int32_t formatCode;                      // 1-8, filter index of the file dialogs
    char lastDirectory[kLastDirectoryBytes];
    char lastFile[kLastFileBytes]; // start-up file: the title name at the last exit
    int32_t windowRect[4];         // left, top, right, bottom
    int32_t thumbWidth;            // 10-500
    int32_t thumbHeight;           // 10-500
    char folderHistory[kFolderHistoryCount][kFolderHistoryBytes];
};

// Valid ranges of the fields that later index a table (radio buttons, tabs,
// filter lists, palettes) or size a buffer (thumbnails), with the reasons
// given where the values are used.
constexpr int32_t kCaptureDelayMin = 0, kCaptureDelayMax = 30000; // the capture dialog's range
constexpr int32_t kJpegQualityMin = 5, kJpegQualityMax = 100;
constexpr int32_t kJpegSmoothingMin = 1, kJpegSmoothingMax = 100;
constexpr int32_t kPngChoiceMax = 3, kTiffChoiceMax = 6, kGifTransparencyChoiceMax = 2;
constexpr int32_t kPreferencesTabMax = 3;
constexpr int32_t kFormatCodeMin = 1, kFormatCodeMax = 8;
constexpr int32_t kThumbMin = 10, kThumbMax = 500; // the viewer options dialog's range
// Window coordinates beyond this are not a placement any screen can show;
// the limit also keeps width and height arithmetic far from overflow.
constexpr int32_t kWindowCoordLimit = 100000;

// The values of the shipped default file. The last directory and last file
// name the default program folder; a missing last file simply leads to the
// first-run picture at start.
void DefaultSettings(Settings* s);

// Takes every field the data fully covers, in file order, and leaves the
// fields it does not reach as they were (a short file keeps them). Fields
// that are out of range are replaced by their defaults and text fields are
// terminated inside their field. Returns the number of fields taken.
int ParseSettings(const uint8_t* data, size_t size, Settings* s);

// Makes the record safe to use: the range checks of ParseSettings, for
// records changed in memory.
void SanitizeSettings(Settings* s);

// The 2164 bytes of the file.
void SerializeSettings(const Settings& s, uint8_t out[kSettingsFileBytes]);

// Sets a text field with a bounded copy: at most fieldBytes - 1 characters
// and a terminator. When the text is unchanged the field is left untouched
// (its bytes after the terminator included); otherwise the rest of the field
// is cleared, so no tail of an older, longer text is written out.
void SetSettingsText(char* field, size_t fieldBytes, const char* text);

} // namespace scan
