// Counting the colours a picture really uses, and the texts of the image
// description. No window system here.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace scan {

// Counts the distinct colours of 24-bit rows, one row at a time, so that the
// caller can report progress and stop between rows. One bit per possible
// colour (2^24 bits, 2 MiB): each pixel costs one table look-up, whatever
// the number of colours found so far.
struct TrueColourCounter {
    std::vector<uint64_t> seen; // empty until Start
    uint32_t count = 0;
};

// Clears the table (allocating it the first time); false when memory is
// short.
bool StartCounting(TrueColourCounter* counter);
// Adds the width pixels of one row (blue, green, red bytes).
void CountRow(TrueColourCounter* counter, const uint8_t* row, int width);

// The colours of an 8-bit picture: how many of the first tableEntries
// palette entries (0 means 256) the pixels use. Counts one row at a time
// like the counter above.
struct IndexedCounter {
    uint32_t uses[256] = {};
    int tableEntries = 256;
};
void CountIndexedRow(IndexedCounter* counter, const uint8_t* row, int width);
int IndexedColours(const IndexedCounter& counter);

// "File Type:" and "Img Type:" of a document file type (format code - 1);
// "" for an unknown one. imageType writes into out (size bytes), which
// names a GIF's transparent colour when it has one.
const char* FileTypeText(int fileType);
void ImageTypeText(int fileType, bool gifTransparency, int transparentIndex, char* out,
                   size_t size);

} // namespace scan
