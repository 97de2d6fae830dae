// The graphics format preferences: compression tables, the ranges the
// writers get and the checks of the dialog's OK button.
#include <gtest/gtest.h>

#include <climits>

#include "fileio/prefs_core.h"
#include "orv/bytes.h"
#include "document/settings_core.h"

TEST(Preferences, CompressionTables) {
    static const int kPng[] = {9, 1, -1, 0};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(orv::PngCompressionOf(i), kPng[i]) << "choice " << i;
    static const int kTiff[] = {1, 5, 32773, 2, 32771, 3, 4};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(orv::TiffCompressionOf(i), kTiff[i]) << "choice " << i;
    // A choice from a damaged record never indexes past a table.
    EXPECT_EQ(orv::PngCompressionOf(-1), 9);
    EXPECT_EQ(orv::PngCompressionOf(4), 0);
    EXPECT_EQ(orv::TiffCompressionOf(INT_MAX), 4);
    EXPECT_EQ(orv::TiffCompressionOf(INT_MIN), 1);
    EXPECT_EQ(orv::kPngCompressionAtStart, 9);
    EXPECT_EQ(orv::kTiffCompressionAtStart, 5);
}

TEST(Preferences, ValuesForTheWriters) {
    struct Row {
        int32_t in, quality, smoothing, gifIndex;
    };
    static const Row kRows[] = {
        {0, 5, 1, 0},
        {4, 5, 4, 4},
        {5, 5, 5, 5},
        {95, 95, 95, 95},
        {100, 100, 100, 100},
        {101, 100, 100, 101},
        {200, 100, 100, 200},
        {255, 100, 100, 255},
        {256, 100, 100, 255},
        {-7, 5, 1, 0},
        {INT_MAX, 100, 100, 255},
    };
    for (size_t i = 0; i < sizeof kRows / sizeof kRows[0]; ++i) {
        EXPECT_EQ(orv::ClampQuality(kRows[i].in), kRows[i].quality) << "row " << i;
        EXPECT_EQ(orv::ClampSmoothing(kRows[i].in), kRows[i].smoothing) << "row " << i;
        EXPECT_EQ(orv::ClampGifIndex(kRows[i].in), kRows[i].gifIndex) << "row " << i;
    }
}

TEST(Preferences, EditNumbers) {
    struct Row {
        const char* text;
        uint32_t value;
    };
    static const Row kRows[] = {
        {"", 0},
        {"0", 0},
        {"95", 95},
        {"007", 7},
        {"12ab", 12},
        {"ab", 0},
        {"4294967295", 4294967295u},
        {"4294967296", 4294967295u},
        {"99999999999999999999999", 4294967295u},
    };
    for (size_t i = 0; i < sizeof kRows / sizeof kRows[0]; ++i)
        EXPECT_EQ(orv::EditNumber(kRows[i].text), kRows[i].value) << "row " << i;
    EXPECT_EQ(orv::EditNumber(nullptr), 0u);
}

TEST(Preferences, OkChecks) {
    using orv::CheckPreferences;
    struct Row {
        int page;
        uint32_t quality, smoothing, gifIndex;
        orv::PrefsFault fault;
    };
    static const Row kRows[] = {
        {orv::kPageJpeg, 95, 1, 0, orv::kPrefsOk},
        {orv::kPageJpeg, 100, 100, 255, orv::kPrefsOk},
        {orv::kPageJpeg, 5, 50, 0, orv::kPrefsOk},
        {orv::kPageJpeg, 4, 1, 0, orv::kPrefsBadQuality},
        {orv::kPageJpeg, 101, 1, 0, orv::kPrefsBadQuality},
        {orv::kPageJpeg, 0, 1, 0, orv::kPrefsBadQuality},
        {orv::kPageJpeg, 50, 0, 0, orv::kPrefsBadSmoothing},
        {orv::kPageJpeg, 50, 101, 0, orv::kPrefsBadSmoothing},
        // Quality is checked before smoothing, both before the GIF index.
        {orv::kPageJpeg, 4, 0, 300, orv::kPrefsBadQuality},
        {orv::kPageJpeg, 50, 0, 300, orv::kPrefsBadSmoothing},
        {orv::kPageJpeg, 50, 1, 256, orv::kPrefsBadGifIndex},
        // Other pages do not look at quality and smoothing...
        {orv::kPagePng, 200, 0, 0, orv::kPrefsOk},
        {orv::kPageTiff, 4, 101, 255, orv::kPrefsOk},
        // ...but the GIF index is checked on every page.
        {orv::kPagePng, 50, 1, 256, orv::kPrefsBadGifIndex},
        {orv::kPageTiff, 50, 1, 1000, orv::kPrefsBadGifIndex},
        {orv::kPageGif, 200, 0, 256, orv::kPrefsBadGifIndex},
        {orv::kPageGif, 200, 0, 255, orv::kPrefsOk},
    };
    for (size_t i = 0; i < sizeof kRows / sizeof kRows[0]; ++i)
        EXPECT_EQ(CheckPreferences(kRows[i].page, kRows[i].quality, kRows[i].smoothing,
                                   kRows[i].gifIndex),
                  kRows[i].fault)
            << "row " << i;
}

TEST(Preferences, FaultTexts) {
    EXPECT_STREQ(orv::PrefsFaultText(orv::kPrefsBadQuality),
                 "This is a incorrect range for Quality[5-95]");
    EXPECT_STREQ(orv::PrefsFaultText(orv::kPrefsBadSmoothing),
                 "This is a incorrect range for Smoothing[1-100]");
    EXPECT_STREQ(orv::PrefsFaultText(orv::kPrefsBadGifIndex),
                 "Gif transparent color must be in range[0-255]");
    EXPECT_EQ(orv::PrefsFaultText(orv::kPrefsOk), nullptr);
}

// Preference fields of a hand-edited settings file are brought back to their
// defaults when read, so no choice indexes past a table and no quality or
// smoothing outside the library's range reaches a writer.
TEST(Preferences, SettingsFileValuesAreCheckedWhenRead) {
    struct Row {
        size_t offset;
        int32_t stored;
        int32_t read;
    };
    static const Row kRows[] = {
        {orv::kOffJpegQuality, 95, 95},
        {orv::kOffJpegQuality, 5, 5},
        {orv::kOffJpegQuality, 4, 100},
        {orv::kOffJpegQuality, 200, 100},
        {orv::kOffJpegSmoothing, 100, 100},
        {orv::kOffJpegSmoothing, 0, 1},
        {orv::kOffJpegSmoothing, 101, 1},
        {orv::kOffPngChoice, 3, 3},
        {orv::kOffPngChoice, 4, 0},
        {orv::kOffTiffChoice, 6, 6},
        {orv::kOffTiffChoice, 7, 0},
        {orv::kOffTiffChoice, -1, 0},
        {orv::kOffGifTransparencyChoice, 2, 2},
        {orv::kOffGifTransparencyChoice, 3, 0},
        {orv::kOffPreferencesTab, 0, 0},
        {orv::kOffPreferencesTab, 4, 3},
        {orv::kOffGifTransparentIndex, 255, 255},
        {orv::kOffGifTransparentIndex, 256, 0},
    };
    for (size_t i = 0; i < sizeof kRows / sizeof kRows[0]; ++i) {
        orv::Settings s;
        orv::DefaultSettings(&s);
        uint8_t bytes[orv::kSettingsFileBytes];
        orv::SerializeSettings(s, bytes);
        orv::StoreLE32(bytes + kRows[i].offset, uint32_t(kRows[i].stored));
        orv::Settings read;
        orv::DefaultSettings(&read);
        orv::ParseSettings(bytes, sizeof bytes, &read);
        uint8_t again[orv::kSettingsFileBytes];
        orv::SerializeSettings(read, again);
        EXPECT_EQ(int32_t(orv::LoadLE32(again + kRows[i].offset)), kRows[i].read) << "row " << i;
    }
}
