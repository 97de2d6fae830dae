// The graphics format preferences: compression tables, the ranges the
// writers get and the checks of the dialog's OK button.
#include <gtest/gtest.h>

#include <climits>

#include "imageio/prefs_core.h"
#include "orv/bytes.h"
#include "document/settings_core.h"

// Checks the number handling behind the graphics format preferences without opening a window: how
// a choice becomes a compression number, how values are brought into range, how typed text is read
// and which fault OK reports. The last test plants values in the settings bytes and sends them
// through parsing and back. Two policies stand side by side: the clamp functions move a bad number
// to the nearest limit, while a bad quality read from a settings file goes back to 100. Where a
// test walks rows, a failure names its row.
TEST(Preferences, CompressionTables) {
    static const int kPng[] = {9, 1, -1, 0};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(scan::PngCompressionOf(i), kPng[i]) << "choice " << i;
    static const int kTiff[] = {1, 5, 32773, 2, 32771, 3, 4};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(scan::TiffCompressionOf(i), kTiff[i]) << "choice " << i;
    // A choice from a damaged record never indexes past a table.
    EXPECT_EQ(scan::PngCompressionOf(-1), 9);
    // One past the last choice gives the last entry, 0, just as -1 gives the first, 9: a bad
    // choice lands on the nearer end of the table.
    EXPECT_EQ(scan::PngCompressionOf(4), 0);
    EXPECT_EQ(scan::TiffCompressionOf(INT_MAX), 4);
    EXPECT_EQ(scan::TiffCompressionOf(INT_MIN), 1);
    EXPECT_EQ(scan::kPngCompressionAtStart, 9);
    // The start value 5 is choice 1 of the table, not choice 0, so it disagrees with a stored
    // choice of 0 until that choice is turned into a number.
    EXPECT_EQ(scan::kTiffCompressionAtStart, 5);
}

// One input goes through three clamps with different limits: 5 to 100, 1 to 100 and 0 to 255. So 4
// becomes quality 5 but stays 4 as smoothing and as index, and 101 becomes 100 twice but stays 101
// as index.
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
        EXPECT_EQ(scan::ClampQuality(kRows[i].in), kRows[i].quality) << "row " << i;
        EXPECT_EQ(scan::ClampSmoothing(kRows[i].in), kRows[i].smoothing) << "row " << i;
        EXPECT_EQ(scan::ClampGifIndex(kRows[i].in), kRows[i].gifIndex) << "row " << i;
    }
}

// The number comes from the leading digits and ends at the first other character, so "12ab" gives
// 12 and "ab" gives 0. Too large a number stops at 4294967295; wrapping would turn 4294967296 into
// 0, which is a valid GIF index.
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
        EXPECT_EQ(scan::EditNumber(kRows[i].text), kRows[i].value) << "row " << i;
    // A null text counts as 0, the same as an empty one.
    EXPECT_EQ(scan::EditNumber(nullptr), 0u);
}

TEST(Preferences, OkChecks) {
    using scan::CheckPreferences;
    struct Row {
        int page;
        // Unsigned like the result of EditNumber, so a value below the range is a small number and
        // not a negative one.
        uint32_t quality, smoothing, gifIndex;
        scan::PrefsFault fault;
    };
    static const Row kRows[] = {
        {scan::kPageJpeg, 95, 1, 0, scan::kPrefsOk},
        {scan::kPageJpeg, 100, 100, 255, scan::kPrefsOk},
        {scan::kPageJpeg, 5, 50, 0, scan::kPrefsOk},
        {scan::kPageJpeg, 4, 1, 0, scan::kPrefsBadQuality},
        {scan::kPageJpeg, 101, 1, 0, scan::kPrefsBadQuality},
        {scan::kPageJpeg, 0, 1, 0, scan::kPrefsBadQuality},
        {scan::kPageJpeg, 50, 0, 0, scan::kPrefsBadSmoothing},
        {scan::kPageJpeg, 50, 101, 0, scan::kPrefsBadSmoothing},
        // Quality is checked before smoothing, both before the GIF index.
        {scan::kPageJpeg, 4, 0, 300, scan::kPrefsBadQuality},
        {scan::kPageJpeg, 50, 0, 300, scan::kPrefsBadSmoothing},
        {scan::kPageJpeg, 50, 1, 256, scan::kPrefsBadGifIndex},
        // Other pages do not look at quality and smoothing...
        {scan::kPagePng, 200, 0, 0, scan::kPrefsOk},
        {scan::kPageTiff, 4, 101, 255, scan::kPrefsOk},
        // ...but the GIF index is checked on every page.
        {scan::kPagePng, 50, 1, 256, scan::kPrefsBadGifIndex},
        {scan::kPageTiff, 50, 1, 1000, scan::kPrefsBadGifIndex},
        {scan::kPageGif, 200, 0, 256, scan::kPrefsBadGifIndex},
        {scan::kPageGif, 200, 0, 255, scan::kPrefsOk},
    };
    for (size_t i = 0; i < sizeof kRows / sizeof kRows[0]; ++i)
        EXPECT_EQ(CheckPreferences(kRows[i].page, kRows[i].quality, kRows[i].smoothing,
                                   kRows[i].gifIndex),
                  kRows[i].fault)
            << "row " << i;
}

TEST(Preferences, FaultTexts) {
    EXPECT_STREQ(scan::PrefsFaultText(scan::kPrefsBadQuality),
                 "This is a incorrect range for Quality[5-95]");
    EXPECT_STREQ(scan::PrefsFaultText(scan::kPrefsBadSmoothing),
                 "This is a incorrect range for Smoothing[1-100]");
    EXPECT_STREQ(scan::PrefsFaultText(scan::kPrefsBadGifIndex),
                 "Gif transparent color must be in range[0-255]");
    // No fault gives null and not an empty string, so this compares the pointer, where the checks
    // above compare characters.
    EXPECT_EQ(scan::PrefsFaultText(scan::kPrefsOk), nullptr);
}

// Preference fields of a hand-edited settings file are brought back to their
// defaults when read, so no choice indexes past a table and no quality or
// smoothing outside the library's range reaches a writer.
TEST(Preferences, SettingsFileValuesAreCheckedWhenRead) {
    struct Row {
        // Byte position of the field in the serialized record, used both to plant the value and to
        // find the result.
        size_t offset;
        int32_t stored;
        int32_t read;
    };
    // A bad value is not moved to the nearest limit here: quality 4 reads as 100, not 5, and TIFF
    // choice 7 as 0, not 6.
    static const Row kRows[] = {
        {scan::kOffJpegQuality, 95, 95},
        {scan::kOffJpegQuality, 5, 5},
        {scan::kOffJpegQuality, 4, 100},
        {scan::kOffJpegQuality, 200, 100},
        {scan::kOffJpegSmoothing, 100, 100},
        {scan::kOffJpegSmoothing, 0, 1},
        {scan::kOffJpegSmoothing, 101, 1},
        {scan::kOffPngChoice, 3, 3},
        {scan::kOffPngChoice, 4, 0},
        {scan::kOffTiffChoice, 6, 6},
        {scan::kOffTiffChoice, 7, 0},
        {scan::kOffTiffChoice, -1, 0},
        {scan::kOffGifTransparencyChoice, 2, 2},
        {scan::kOffGifTransparencyChoice, 3, 0},
        {scan::kOffPreferencesTab, 0, 0},
        {scan::kOffPreferencesTab, 4, 3},
        {scan::kOffGifTransparentIndex, 255, 255},
        {scan::kOffGifTransparentIndex, 256, 0},
    };
    for (size_t i = 0; i < sizeof kRows / sizeof kRows[0]; ++i) {
        scan::Settings s;
        scan::DefaultSettings(&s);
        uint8_t bytes[scan::kSettingsFileBytes];
        // Serialized defaults keep the rest of the record well formed, so the planted field is the
        // one difference.
        scan::SerializeSettings(s, bytes);
        // A stored -1 becomes four FF bytes and has to come back as choice 0.
        orv::StoreLE32(bytes + kRows[i].offset, uint32_t(kRows[i].stored));
        scan::Settings read;
        // Parsing starts from defaults, so a field that ParseSettings leaves alone still holds a
        // defined value.
        scan::DefaultSettings(&read);
        scan::ParseSettings(bytes, sizeof bytes, &read);
        uint8_t again[scan::kSettingsFileBytes];
        // Writing the parsed settings out again lets the same offset find the result, with no
        // member access chosen per row.
        scan::SerializeSettings(read, again);
        EXPECT_EQ(int32_t(orv::LoadLE32(again + kRows[i].offset)), kRows[i].read) << "row " << i;
    }
}
