/*
 * Converts the settings record to and from its fixed byte layout. A single field table drives both
 * directions: parsing copies the covered fields over what the record already holds and then
 * repairs bad values, while serializing clears the output and stores the fields at their offsets.
 * The caller must therefore fill the record, normally with the defaults, before parsing into it.
 * No state is kept here; the functions work only on the records and buffers passed to them.
 */
#include "document/settings_core.h"

#include <cstring>

#include "orv/bytes.h"

namespace scan {
namespace {

// The default program folder and its first-run picture.
const char kDefaultLastDirectory[] = "C:\\";
const char kDefaultLastFile[] = "C:\\Program files\\Orvane Scanner\\firsth.kbm";
const int32_t kDefaultWindowRect[4] = {102, 82, 716, 520};

// An out-of-range value takes the fallback, not the nearest bound: a JPEG quality of 3 becomes
// 100, not 5.
int32_t InRange(int32_t v, int32_t lo, int32_t hi, int32_t fallback) {
    return v < lo || v > hi ? fallback : v;
}

// Only a field with no NUL at all loses its last byte. A terminated field is not touched, so the
// bytes after its terminator survive a read and write.
void TerminateText(char* field, size_t bytes) {
    if (!std::memchr(field, 0, bytes)) field[bytes - 1] = 0;
}

// Reads and writes go through one table so that the two directions cannot
// disagree about an offset or a size.
enum class FieldKind { Int, Ints, Text };

// Place and size of a field in the file. For Ints the element count is bytes / 4, so the 16 bytes
// of the window rectangle are four values.
struct Field {
    size_t offset;
    size_t bytes;
    FieldKind kind;
};

// Calls fn once per field in ascending offset order, which ParseSettings relies on for short
// files. A member left out here would be neither read nor written. A complete file yields 26
// calls: 21 here and 5 for the folder history.
template <typename Fn> void ForEachField(Settings* s, Fn fn) {
    fn(Field{kOffBackgroundOption, 4, FieldKind::Int}, &s->backgroundOption);
    fn(Field{kOffTransparentOption, 4, FieldKind::Int}, &s->transparentOption);
    fn(Field{kOffTransparentIndex, 4, FieldKind::Int}, &s->transparentIndex);
    fn(Field{kOffBackgroundIndex, 4, FieldKind::Int}, &s->backgroundIndex);
    fn(Field{kOffReserved, 4, FieldKind::Int}, &s->reserved);
    fn(Field{kOffCaptureDelay, 4, FieldKind::Int}, &s->captureDelay);
    fn(Field{kOffAssociations, 4 * kAssociationCount, FieldKind::Ints}, s->associations);
    fn(Field{kOffGifTransparentIndex, 4, FieldKind::Int}, &s->gifTransparentIndex);
    fn(Field{kOffJpegQuality, 4, FieldKind::Int}, &s->jpegQuality);
    fn(Field{kOffJpegSmoothing, 4, FieldKind::Int}, &s->jpegSmoothing);
    fn(Field{kOffPngChoice, 4, FieldKind::Int}, &s->pngChoice);
    fn(Field{kOffTiffChoice, 4, FieldKind::Int}, &s->tiffChoice);
    fn(Field{kOffGifTransparencyChoice, 4, FieldKind::Int}, &s->gifTransparencyChoice);
    fn(Field{kOffPreferencesTab, 4, FieldKind::Int}, &s->preferencesTab);
    fn(Field{kOffMaximised, 4, FieldKind::Int}, &s->maximised);
    fn(Field{kOffFormatCode, 4, FieldKind::Int}, &s->formatCode);
    fn(Field{kOffLastDirectory, kLastDirectoryBytes, FieldKind::Text}, s->lastDirectory);
    fn(Field{kOffLastFile, kLastFileBytes, FieldKind::Text}, s->lastFile);
    fn(Field{kOffWindowRect, 16, FieldKind::Ints}, s->windowRect);
    fn(Field{kOffThumbWidth, 4, FieldKind::Int}, &s->thumbWidth);
    fn(Field{kOffThumbHeight, 4, FieldKind::Int}, &s->thumbHeight);
    // Each history entry is a field of its own, so a file cut between entries still delivers the
    // earlier ones. Entry 2 starts at 884 + 2 * 256 = 1396.
    for (int i = 0; i < kFolderHistoryCount; ++i)
        fn(Field{kOffFolderHistory + size_t(i) * kFolderHistoryBytes, kFolderHistoryBytes,
                 FieldKind::Text},
           s->folderHistory[i]);
}

void ReadField(const Field& f, const uint8_t* data, void* target) {
    if (f.kind == FieldKind::Text) {
        // Copies the full width, bytes after the NUL included. The text may be unterminated until
        // SanitizeSettings has run.
        std::memcpy(target, data + f.offset, f.bytes);
        return;
    }
    int32_t* ints = static_cast<int32_t*>(target);
    for (size_t i = 0; i < f.bytes / 4; ++i)
        ints[i] = int32_t(orv::LoadLE32(data + f.offset + 4 * i));
}

void WriteField(const Field& f, const void* source, uint8_t* out) {
    if (f.kind == FieldKind::Text) {
        std::memcpy(out + f.offset, source, f.bytes);
        return;
    }
    const int32_t* ints = static_cast<const int32_t*>(source);
    for (size_t i = 0; i < f.bytes / 4; ++i)
        orv::StoreLE32(out + f.offset + 4 * i, uint32_t(ints[i]));
}

} // namespace

void DefaultSettings(Settings* s) {
    // Fields not set below, such as the association boxes and the PNG and TIFF choices, start at
    // 0, and so does the rest of each text field.
    std::memset(s, 0, sizeof *s);
    s->backgroundOption = 1;
    s->transparentOption = 1;
    s->captureDelay = 100;
    s->jpegQuality = 100;
    s->jpegSmoothing = 1;
    s->preferencesTab = 3;
    s->maximised = 1;
    s->formatCode = 1;
    std::memcpy(s->lastDirectory, kDefaultLastDirectory, sizeof kDefaultLastDirectory);
    std::memcpy(s->lastFile, kDefaultLastFile, sizeof kDefaultLastFile);
    std::memcpy(s->windowRect, kDefaultWindowRect, sizeof kDefaultWindowRect);
    s->thumbWidth = 100;
    s->thumbHeight = 100;
}

void SanitizeSettings(Settings* s) {
    // Palette indices: only the low byte is meaningful, and the colour map
    // indexes a 256-entry table with them.
    s->transparentIndex &= 0xFF;
    // The mask wraps where the range checks fall back: 300 becomes 44 and -1 becomes 255.
    s->backgroundIndex &= 0xFF;
    s->gifTransparentIndex = InRange(s->gifTransparentIndex, 0, 255, 0);
    // A negative delay would become an endless sleep.
    s->captureDelay = InRange(s->captureDelay, kCaptureDelayMin, kCaptureDelayMax, 100);
    s->jpegQuality = InRange(s->jpegQuality, kJpegQualityMin, kJpegQualityMax, 100);
    s->jpegSmoothing = InRange(s->jpegSmoothing, kJpegSmoothingMin, kJpegSmoothingMax, 1);
    s->pngChoice = InRange(s->pngChoice, 0, kPngChoiceMax, 0);
    s->tiffChoice = InRange(s->tiffChoice, 0, kTiffChoiceMax, 0);
    s->gifTransparencyChoice = InRange(s->gifTransparencyChoice, 0, kGifTransparencyChoiceMax, 0);
    s->preferencesTab = InRange(s->preferencesTab, 0, kPreferencesTabMax, 3);
    s->formatCode = InRange(s->formatCode, kFormatCodeMin, kFormatCodeMax, 1);
    s->thumbWidth = InRange(s->thumbWidth, kThumbMin, kThumbMax, 100);
    s->thumbHeight = InRange(s->thumbHeight, kThumbMin, kThumbMax, 100);
    // One bad coordinate replaces all four, because a rectangle mixing file values with defaults
    // would describe no real placement.
    for (int32_t v : s->windowRect) {
        if (v < -kWindowCoordLimit || v > kWindowCoordLimit) {
            std::memcpy(s->windowRect, kDefaultWindowRect, sizeof kDefaultWindowRect);
            break;
        }
    }
    TerminateText(s->lastDirectory, sizeof s->lastDirectory);
    TerminateText(s->lastFile, sizeof s->lastFile);
    for (auto& text : s->folderHistory)
        TerminateText(text, sizeof text);
}

// With null data no field is taken, but the record is still sanitized. A file of 100 bytes gives
// 16: the format code ends at 92, while the last directory would need 348 bytes.
int ParseSettings(const uint8_t* data, size_t size, Settings* s) {
    int taken = 0;
    // The return inside the lambda skips one field only; the later ones are refused by the same
    // test because their ends lie further on.
    ForEachField(s, [&](const Field& f, void* target) {
        // A field the file ends inside keeps its value, as do all after it.
        if (!data || f.offset + f.bytes > size) return;
        ReadField(f, data, target);
        ++taken;
    });
    SanitizeSettings(s);
    return taken;
}

void SerializeSettings(const Settings& s, uint8_t out[kSettingsFileBytes]) {
    // The table covers the layout without gaps, so this clear only matters if a field is ever
    // dropped from it.
    std::memset(out, 0, kSettingsFileBytes);
    // ForEachField only reads through the pointers here.
    ForEachField(const_cast<Settings*>(&s),
                 [&](const Field& f, const void* source) { WriteField(f, source, out); });
}

void SetSettingsText(char* field, size_t fieldBytes, const char* text) {
    if (!field || fieldBytes == 0) return;
    if (!text) text = "";
    size_t n = 0;
    // Stops at the last byte, which is reserved for the terminator: a 4-byte field given "abcdef"
    // stores "abc".
    while (n < fieldBytes - 1 && text[n])
        ++n;
    // Compares the text as it would be stored, already cut to length, so setting the same overlong
    // text again also counts as unchanged.
    if (std::memcmp(field, text, n) == 0 && field[n] == 0) return;
    std::memcpy(field, text, n);
    // Writes the terminator too; n is at most fieldBytes - 1, so at least one byte is cleared.
    std::memset(field + n, 0, fieldBytes - n);
}

} // namespace scan
