/*
 * Turns stored preference values and typed text into numbers the writers can use. The clamping
 * functions silently pull a value into range, while CheckPreferences changes nothing and reports
 * the first fault it meets, which PrefsFaultText puts into words.
 */
#include "imageio/prefs_core.h"

namespace scan {
namespace {

const int kPngValues[kPngChoiceCount] = {9, 1, -1, 0};
const int kTiffValues[kTiffChoiceCount] = {1, 5, 32773, 2, 32771, 3, 4};

} // namespace

int32_t ClampChoice(int32_t v, int count) {
    // count must be at least 1; with 4 choices, -2 becomes 0 and 9 becomes 3, so a table lookup
    // stays in bounds.
    return v < 0 ? 0 : v >= count ? count - 1 : v;
}

int PngCompressionOf(int32_t choice) {
    return kPngValues[ClampChoice(choice, kPngChoiceCount)];
}

int TiffCompressionOf(int32_t choice) {
    return kTiffValues[ClampChoice(choice, kTiffChoiceCount)];
}

int32_t ClampQuality(int32_t v) {
    return v < kQualityMin ? kQualityMin : v > kQualityMax ? kQualityMax : v;
}

int32_t ClampSmoothing(int32_t v) {
    return v < kSmoothingMin ? kSmoothingMin : v > kSmoothingMax ? kSmoothingMax : v;
}

int32_t ClampGifIndex(int32_t v) {
    return v < 0 ? 0 : v > 255 ? 255 : v;
}

uint32_t EditNumber(const char* text) {
    if (!text) return 0;
    while (*text == ' ')
        ++text;
    uint64_t n = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        n = n * 10 + uint64_t(*text - '0');
        // Capping after each digit keeps n * 10 + 9 well within 64 bits: 5000000000 ends as
        // 4294967295, which the range checks still refuse.
        if (n > 0xFFFFFFFFu) n = 0xFFFFFFFFu;
    }
    return uint32_t(n);
}

PrefsFault CheckPreferences(int shownPage, uint32_t quality, uint32_t smoothing,
                            uint32_t gifIndex) {
    if (shownPage == kPageJpeg) {
        if (quality < uint32_t(kQualityMin) || quality > uint32_t(kQualityMax))
            return kPrefsBadQuality;
        if (smoothing < uint32_t(kSmoothingMin) || smoothing > uint32_t(kSmoothingMax))
            return kPrefsBadSmoothing;
    }
    // Unsigned values need no test below zero.
    if (gifIndex > 255) return kPrefsBadGifIndex;
    return kPrefsOk;
}

const char* PrefsFaultText(PrefsFault fault) {
    switch (fault) {
    case kPrefsBadQuality:
        return "This is a incorrect range for Quality[5-95]";
    case kPrefsBadSmoothing:
        return "This is a incorrect range for Smoothing[1-100]";
    case kPrefsBadGifIndex:
        return "Gif transparent color must be in range[0-255]";
    case kPrefsOk:
        break;
    }
    return nullptr;
}

} // namespace scan
