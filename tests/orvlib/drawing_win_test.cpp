/*
 * Creates fonts through the export and reads each one back from GDI, so the checks see the record
 * behind the handle and not merely the arguments. Each table row is one call, and a failed
 * creation stops the test before the handle is used.
 */
#include <windows.h>

#include <string>

#include <gtest/gtest.h>

#include "orvlib.h"

namespace {

// The font record carries exactly the caller's numbers, the fixed stroke
// precisions and draft quality, and a face name cut to the field.
TEST(CreateKovFont, BuildsTheRecordFromItsArguments) {
    // 40 characters do not fit the face field, which holds LF_FACESIZE - 1 of them and a
    // terminator. The string must outlive the table, which keeps a pointer into it; a null
    // expectedFace marks this row.
    const std::string longName(40, 'x');
    struct Case {
        int weight, width, height, charSet;
        const char* face;
        const char* expectedFace;
    } cases[] = {
        {400, 0, 11, 1, "Small Fonts", "Small Fonts"},
        {700, 5, 13, 0, "MS Sans Serif", "MS Sans Serif"},
        {400, 0, -20, 1, nullptr, ""},
        {400, 0, 12, 1, longName.c_str(), nullptr},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        HFONT font = CreateKovFont(c.weight, c.width, c.height, c.charSet, c.face);
        ASSERT_NE(font, nullptr) << "row " << i;
        LOGFONTA record{};
        // GetObjectA returns the number of bytes it stored, so a match with the structure size
        // shows the record was filled completely.
        ASSERT_EQ(GetObjectA(font, sizeof record, &record), int(sizeof record)) << "row " << i;
        EXPECT_EQ(record.lfWeight, c.weight) << "row " << i;
        EXPECT_EQ(record.lfWidth, c.width) << "row " << i;
        EXPECT_EQ(record.lfHeight, c.height) << "row " << i;
        EXPECT_EQ(record.lfCharSet, c.charSet) << "row " << i;
        EXPECT_EQ(record.lfEscapement, 0) << "row " << i;
        EXPECT_FALSE(record.lfItalic || record.lfUnderline || record.lfStrikeOut) << "row " << i;
        EXPECT_EQ(record.lfOutPrecision, OUT_STROKE_PRECIS) << "row " << i;
        EXPECT_EQ(record.lfClipPrecision, CLIP_STROKE_PRECIS) << "row " << i;
        EXPECT_EQ(record.lfQuality, DRAFT_QUALITY) << "row " << i;
        EXPECT_EQ(record.lfPitchAndFamily, VARIABLE_PITCH | FF_SWISS) << "row " << i;
        std::string face = record.lfFaceName;
        if (c.expectedFace)
            EXPECT_EQ(face, c.expectedFace) << "row " << i;
        else
            EXPECT_EQ(face, longName.substr(0, LF_FACESIZE - 1)) << "row " << i;
        DeleteObject(font);
    }
}

} // namespace
