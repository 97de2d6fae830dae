/*
 * Counts the distinct colours of rows handed in one by one, and supplies the texts that describe a
 * file type. For 24-bit rows StartCounting must have succeeded first, because CountRow indexes the
 * table without checking its size. Indexed rows need no start: CountIndexedRow tallies every
 * index, and IndexedColours decides at the end which of them count.
 */
#include "commands/image_info_core.h"

#include <cstdio>
#include <new>

namespace scan {

bool StartCounting(TrueColourCounter* counter) {
    // 2^24 colours at 64 to a word make 262144 words.
    constexpr size_t kWords = (size_t(1) << 24) / 64;
    try {
        counter->seen.assign(kWords, 0);
    } catch (const std::bad_alloc&) {
        counter->seen.clear();
        return false;
    }
    counter->count = 0;
    return true;
}

void CountRow(TrueColourCounter* counter, const uint8_t* row, int width) {
    uint64_t* seen = counter->seen.data();
    uint32_t count = counter->count;
    for (int x = 0; x < width; ++x, row += 3) {
        const uint32_t colour = uint32_t(row[0]) | uint32_t(row[1]) << 8 | uint32_t(row[2]) << 16;
        const uint64_t bit = uint64_t(1) << (colour & 63);
        // The upper 18 bits of the colour choose the word and the lower 6 the bit: bytes 1, 2, 0
        // give colour 513, which is bit 1 of word 8.
        uint64_t& word = seen[colour >> 6];
        // The bit is tested before it is set, so a colour adds 1 only at its first pixel.
        count += (word & bit) == 0;
        word |= bit;
    }
    counter->count = count;
}

void CountIndexedRow(IndexedCounter* counter, const uint8_t* row, int width) {
    for (int x = 0; x < width; ++x)
        ++counter->uses[row[x]];
}

int IndexedColours(const IndexedCounter& counter) {
    // Indices past the table are left out: with 16 entries, pixels of index 20 add nothing.
    const int entries =
        counter.tableEntries <= 0 || counter.tableEntries > 256 ? 256 : counter.tableEntries;
    int used = 0;
    for (int i = 0; i < entries; ++i)
        used += counter.uses[i] != 0;
    return used;
}

namespace {

struct TypeTexts {
    const char* file;
    const char* image;
};
// Indexed by file type, so the order of the rows matters; kGifFileType must match the GIF row.
const TypeTexts kTypeTexts[] = {
    {"BMP", "Windows - Bitmap"},
    {"GIF", "Comuserve - Gif"},
    {"JPG", "Compliant - JPEG-JFIF"},
    {"PPM", "Portable Pixelmap"},
    {"TIF", "Tagget image"},
    {"TGA", "True Vision Targa"},
    {"PNG", "Portable Network Graphics"},
    {"PCX", "ZSoft Paintbrush"},
};
constexpr int kGifFileType = 1;

} // namespace

const char* FileTypeText(int fileType) {
    if (fileType < 0 || fileType >= int(sizeof kTypeTexts / sizeof kTypeTexts[0])) return "";
    return kTypeTexts[fileType].file;
}

void ImageTypeText(int fileType, bool gifTransparency, int transparentIndex, char* out,
                   size_t size) {
    if (!size) return;
    out[0] = 0;
    if (fileType < 0 || fileType >= int(sizeof kTypeTexts / sizeof kTypeTexts[0])) return;
    if (fileType == kGifFileType && gifTransparency)
        std::snprintf(out, size, "Comuserve - Gif >> Transparent (%d)", transparentIndex);
    else
        std::snprintf(out, size, "%s", kTypeTexts[fileType].image);
}

} // namespace scan
