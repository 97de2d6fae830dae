/*
 * Runs the two header queries over a table of bit depths and header kinds. Both take an untyped
 * pointer, so the leading size field has to be set for the kinds to be told apart. A colour takes
 * 4 bytes after an info header and 3 after a core header, so 256 colours need 1024 or 768 bytes.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include "orvlib.h"

TEST(DibHeader, ColourCountsAndTableSizes) {
    struct Case {
        WORD bits;
        bool core;
        WORD colors;
        WORD table;
    } cases[] = {
        {1, false, 2, 8},  {4, false, 16, 64}, {8, false, 256, 1024}, {24, false, 256, 1024},
        {16, false, 0, 0}, {32, false, 0, 0},  {2, false, 0, 0},      {0, false, 0, 0},
        {1, true, 2, 6},   {4, true, 16, 48},  {8, true, 256, 768},   {24, true, 256, 768},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        BITMAPINFOHEADER info{};
        BITMAPCOREHEADER core{};
        const void* header;
        if (c.core) {
            core.bcSize = sizeof core;
            core.bcBitCount = c.bits;
            header = &core;
        } else {
            info.biSize = sizeof info;
            info.biBitCount = c.bits;
            info.biClrUsed = 7; // never consulted
            header = &info;
        }
        EXPECT_EQ(DIBNumColors(header), c.colors) << "row " << i;
        EXPECT_EQ(PaletteSize(header), c.table) << "row " << i;
    }
}
