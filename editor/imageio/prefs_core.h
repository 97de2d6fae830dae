// The rules of the graphics format preferences that need no window system:
// the compression tables, the ranges the writers accept and the checks of
// the preferences dialog's OK button. Tested natively.
#pragma once
#include <cstdint>

namespace scan {

constexpr int kPngChoiceCount = 4;
constexpr int kTiffChoiceCount = 7;
constexpr int kGifChoiceCount = 3;

// Compression values before the dialog has derived any from the choices:
// best compression for PNG, LZW for TIFF.
constexpr int kPngCompressionAtStart = 9;
constexpr int kTiffCompressionAtStart = 5;

// PNG choice -> zlib level passed to PNGSave (-1 is zlib's default level).
int PngCompressionOf(int32_t choice);
// TIFF choice -> TIFF compression tag value passed to _TIFFSave.
int TiffCompressionOf(int32_t choice);

// The JPEG library takes quality 1-100 and smoothing 0-100; the dialog's
// ranges are 5-100 and 1-100. A value kept out of range (the dialog keeps
// what was typed while another page is shown) is brought into range where
// it is used.
constexpr int32_t kQualityMin = 5, kQualityMax = 100;
constexpr int32_t kSmoothingMin = 1, kSmoothingMax = 100;
int32_t ClampQuality(int32_t v);
int32_t ClampSmoothing(int32_t v);
// A GIF colour index addresses a 256-entry table.
int32_t ClampGifIndex(int32_t v);
// Choices index the tables above and the radio buttons.
int32_t ClampChoice(int32_t v, int count);

// The number an edit of the dialog holds: empty text is 0, otherwise the
// leading decimal digits as an unsigned number (saturating, so an endless
// string of digits never wraps into range); no digits at all is 0.
uint32_t EditNumber(const char* text);

// Pages of the dialog in tab order.
enum PrefsPage { kPageJpeg = 0, kPagePng = 1, kPageTiff = 2, kPageGif = 3 };

// What OK refuses, in the order it checks.
enum PrefsFault {
    kPrefsOk = 0,
    kPrefsBadQuality,   // only checked with the JPEG page shown
    kPrefsBadSmoothing, // only checked with the JPEG page shown
    kPrefsBadGifIndex,  // checked on every page
};
PrefsFault CheckPreferences(int shownPage, uint32_t quality, uint32_t smoothing, uint32_t gifIndex);

// The message of a refusal, as the user sees it; null for kPrefsOk.
const char* PrefsFaultText(PrefsFault fault);

} // namespace scan
