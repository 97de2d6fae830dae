// Image helpers for tests: a plain top-down RGB picture, PNM files (the
// common language of the independent tools), and views of info blocks.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "orv/dibtypes.h"

namespace orvtest {

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb; // top row first, 3 bytes per pixel

    RgbImage() = default;
    RgbImage(int w, int h) : width(w), height(h), rgb(size_t(w) * h * 3) {}
    uint8_t* at(int x, int y) { return &rgb[(size_t(y) * width + x) * 3]; }
    const uint8_t* at(int x, int y) const { return &rgb[(size_t(y) * width + x) * 3]; }
    bool operator==(const RgbImage& o) const {
        return width == o.width && height == o.height && rgb == o.rgb;
    }
};

// Reads P1-P6 (plain and raw, maxval up to 65535); samples are scaled to 0-255
// as netpbm does: (v * 255 + max / 2) / max.
bool ReadPnm(const std::string& path, RgbImage* out);
bool WritePpm(const std::string& path, const RgbImage& image);

// A fresh path in the build's test folder, unique to this process.
std::string TempPath(const std::string& name);
std::string SourcePath(const std::string& relative); // a file of the source tree

// A new folder under `base` (created, as are the folders between) whose
// path is exactly `length` characters long; empty when it cannot be made.
std::string FolderOfLength(const std::string& base, size_t length);
// The names in a folder, without "." and "..", sorted.
std::vector<std::string> FolderEntries(const std::string& folder);

std::vector<uint8_t> ReadFileBytes(const std::string& path);
bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);

// The picture of a bottom-up 8- or 24-bit DIB (8-bit through its colour
// table; a negative height means top-down rows).
RgbImage FromDib(const orv::InfoBlock& info, const uint8_t* pixels);

// An image as the editor holds it: info block and bottom-up rows.
struct Dib {
    orv::InfoBlock info{};
    std::vector<uint8_t> pixels;
};

// Fills a 40-byte header of a w x ht image at the given depth, its image size
// included; the other fields stay as they are.
void SetHeader(orv::DibHeader* h, int w, int ht, int bits, uint32_t clrUsed);

// The picture as a 24-bit image with a 256-entry (zero) table count.
Dib ToDib24(const RgbImage& img);

// The value of pixel x in a row of 1, 4 or 8 bits per pixel, first pixel in
// the high bits.
unsigned PixelAt(const uint8_t* row, int x, int bits);

// The picture of rows of rowBits (1, 4, 8 or 24) bits per pixel, top row first
// or last, indexed ones through the info block's table.
RgbImage Picture(const orv::InfoBlock& info, const uint8_t* pixels, int rowBits, bool topDown);
RgbImage Picture(const Dib& d);

// First differing pixel as "x,y: (r,g,b) != (r,g,b)", or "" when equal.
std::string FirstDifference(const RgbImage& a, const RgbImage& b);

} // namespace orvtest
