// GIF reading and writing over byte ranges: the first image of a GIF87a or
// GIF89a file decoded into an 8-bit bottom-up pixel buffer of the logical
// screen, and a one-image GIF89a writer. No platform calls, so the codec can
// be tested and fuzzed natively and timed by the benchmark program.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "orv/dibtypes.h"
#include "progress.h"

namespace orv {
class SafeWriter;
}

namespace orvlib {

// The caller's progress meter; any of the three may be null.

// Largest logical screen side accepted: the editor's historical limit, which
// also keeps the largest 8-bit screen (about 1 GB) under the buffer cap.
constexpr int kGifMaxScreenSide = 32760;

// What the reader learns from the file before any pixel is decoded.
struct GifFile {
    int screenWidth = 0;
    int screenHeight = 0;
    int tableDepth = 8; // bits of the colour table that applies to the image (1-8)
    int bitCount = 8;   // tableDepth rounded up to 1, 4 or 8
    bool transparent = false;
    uint8_t transparentIndex = 0;
    uint8_t rgb[256 * 3] = {}; // colour table, red-green-blue; unused entries zero

    // First image, placed at (left, top) on the screen; the part outside the
    // screen is walked through in the code stream but never stored.
    int left = 0;
    int top = 0;
    int frameWidth = 0;
    int frameHeight = 0;
    bool interlaced = false;
    int codeSize = 8;      // LZW minimum code size, 1 to 11
    size_t dataOffset = 0; // first sub-block length byte of the image data
};

// Reads the screen descriptor, the colour tables and the blocks before the
// first image. False for anything that is not a readable GIF with an image,
// including a minimum code size too large for 12-bit codes.
bool GifParse(const uint8_t* data, size_t size, GifFile* out);

// Bytes of the 8-bit bottom-up pixel buffer for the screen (rows padded to 4).
uint64_t GifBufferBytes(const GifFile& gif);

enum GifReadResult {
    kGifReadFailed = 0,  // not a GIF, no image, or no memory: nothing allocated
    kGifReadOk = 1,      // every pixel decoded
    kGifReadCorrupt = 2, // pixel data corrupt or truncated: partial picture
};

// Decodes the first image into `pixels`, a zeroed screen-sized buffer of
// GifBufferBytes. kGifReadCorrupt when the data is corrupt or cut short:
// what was decoded stays in the buffer and the rest stays zero.
// kGifReadFailed only when no memory is left for the decoder.
GifReadResult GifDecodeImage(const uint8_t* data, size_t size, const GifFile& gif, uint8_t* pixels,
                             const Progress& progress);

// The info block fields of a decoded file: header, transparency in the two
// pels-per-meter fields, and the colour table (reserved bytes untouched).
void GifFillInfo(const GifFile& gif, orv::InfoBlock* info);

// Parse, allocate (PixAlloc, GifBufferBytes) and decode in one call. On
// success *pixels is the caller's to PixFree.
GifReadResult GifRead(const uint8_t* data, size_t size, const Progress& progress, GifFile* gif,
                      uint8_t** pixels);

// Results of the writer; the values are those gifout returns.
enum GifWriteResult {
    kGifWritten = 1,
    kGifCreateFailed = -1,     // file not created, header or table not written, or not replaced
    kGifDescriptorFailed = -2, // image descriptor not written
    kGifLockFailed = -4,       // info block not lockable (Win32 edge only)
    kGifBadDepth = -8,         // depth not 1, 4 or 8, or no memory for the hash table
    kGifClearFailed = -9,      // first clear code not written
    kGifRowFailed = -10,       // a row not compressed or written, or no pixels
    kGifBadSize = -11,         // width or height outside 1-65535: not storable in a GIF
};

struct GifWriteParams {
    int width = 0;
    int height = 0;
    int bits = 8;                         // depth written: 1, 4 or 8
    const orv::RgbQuad* colors = nullptr; // 2, 16 or 256 entries by depth
    uint8_t* pixels = nullptr;            // 8-bit bottom-up rows, padded to 4;
                                          // masked in place to the depth's bits
    bool transparent = false;
    uint8_t transparentIndex = 0;
};

// Checks the parameters alone; kGifWritten when they can be written.
GifWriteResult GifCheckParams(const GifWriteParams& params);

// Writes the image as a one-image GIF89a through the writer (opened by the
// caller; committed by the caller when the result is kGifWritten).
GifWriteResult GifWrite(const GifWriteParams& params, orv::SafeWriter* out,
                        const Progress& progress);

// The same stream into memory (tests, benchmark).
GifWriteResult GifWriteMemory(const GifWriteParams& params, std::vector<uint8_t>* out,
                              const Progress& progress);

// Writes to a new file that replaces `path` only when complete.
GifWriteResult GifWriteFile(const char* path, const GifWriteParams& params,
                            const Progress& progress);

} // namespace orvlib
