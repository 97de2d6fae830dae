// Build tool: draws the image viewer's pictures for the resource compiler:
// the six toolbar images (copy, move, rename, delete, options, stop) as one
// 96 x 16 strip, and the 16 x 16 icons of the folder tree (open folder,
// closed folder, drive). Drawn from the character pictures below, so the
// files are the same on every build.
//
//   make_viewer_pictures <resource output folder>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host_bytes.h"

namespace {

using host::Bytes;

// One palette entry. The drawings name colours by key, and the entry's position in kColours
// becomes the pixel value in the output, so reordering the table changes the pixel bytes and the
// written palette together.
struct Colour {
    char key;
    uint8_t r, g, b;
};

// '.' is the button face (light grey), which the toolbar maps to the
// system's; in the icons it is transparent.
const Colour kColours[] = {
    {'.', 192, 192, 192}, {'K', 0, 0, 0},     {'W', 255, 255, 255}, {'G', 128, 128, 128},
    {'Y', 255, 224, 64},  {'y', 200, 160, 0}, {'R', 200, 0, 0},     {'B', 0, 0, 200},
    {'g', 0, 150, 0},     {'s', 160, 96, 32}, {'C', 0, 160, 160},
};
// Follows the table's length, now 11. It must not exceed 256, because pixels are single bytes and
// ColourTable writes exactly 256 entries.
constexpr int kColourCount = int(sizeof kColours / sizeof kColours[0]);

using Image = const char* [16];

// Toolbar: copy, replace (move), rename, delete, options, stop.
const Image kToolbar[6] = {
    {"................", ".KKKKKK.........", ".KWWWWKK........", ".KWWWWWK........",
     ".KWWKKKKKK......", ".KWWKWWWWKK.....", ".KWWKWWWWWK.....", ".KWWKWWWWWK.....",
     ".KKKKWWWWWK.....", "....KWWWWWK.....", "....KWWWWWK.....", "....KKKKKKK.....",
     "................", "................", "................", "................"},
    {"................", ".KKKKKK.........", ".KWWWWKK........", ".KWWWWWK...g....",
     ".KWWWWWK...gg...", ".KWWWWWKgggggg..", ".KWWWWWKgggggg..", ".KWWWWWK...gg...",
     ".KKKKKKK...g....", "........KKKKKK..", "........KWWWWK..", "........KWWWWK..",
     "........KWWWWK..", "........KKKKKK..", "................", "................"},
    {"................", "................", "................", ".KKKKKKKKKKKKK..",
     ".KWWWWWWWWWWWK..", ".KWBBWBWWBWWWK..", ".KWBWWBBWBWWWK..", ".KWBWWBWBBWWWK..",
     ".KWBWWBWWBWWWK..", ".KWWWWWWWWWWWK..", ".KKKKKKKKKKKKK..", "................",
     "...........K....", "..........KKK...", "...........K....", "................"},
    {"................", "................", "..R........R....", "..RR......RR....",
     "...RR....RR.....", "....RR..RR......", ".....RRRR.......", "......RR........",
     ".....RRRR.......", "....RR..RR......", "...RR....RR.....", "..RR......RR....",
     "..R........R....", "................", "................", "................"},
    {"................", ".......GG.......", "...GG.GWWG.GG...", "...GWGWWWWGWG...",
     "....GWWWWWWG....", "..GGWWWGGWWWGG..", ".GWWWWG..GWWWWG.", ".GWWWWG..GWWWWG.",
     "..GGWWWGGWWWGG..", "....GWWWWWWG....", "...GWGWWWWGWG...", "...GG.GWWG.GG...",
     ".......GG.......", "................", "................", "................"},
    {"................", ".....RRRRRR.....", "....RRRRRRRR....", "...RRRRRRRRRR...",
     "..RRRRRRRRRRRR..", "..RRWWWWWWWWRR..", "..RRWWWWWWWWRR..", "..RRWWWWWWWWRR..",
     "..RRRRRRRRRRRR..", "..RRRRRRRRRRRR..", "...RRRRRRRRRR...", "....RRRRRRRR....",
     ".....RRRRRR.....", "................", "................", "................"},
};

// WriteIcon reads 16 characters from each of the 16 rows, so a redrawn row has to keep that
// length.
const Image kFolderOpen = {
    "................", "................", ".KKKK...........", "KYYYYK..........",
    "KYYYYKKKKKKKK...", "KYKKKKKKKKKKKK..", "KYKyyyyyyyyyyyK.", "KKyyyyyyyyyyyK..",
    "KKyyyyyyyyyyyK..", "KyyyyyyyyyyyK...", "KyyyyyyyyyyyK...", "KKKKKKKKKKKK....",
    "................", "................", "................", "................"};
const Image kFolderClosed = {
    "................", "................", ".KKKK...........", "KYYYYK..........",
    "KYYYYYKKKKKKKK..", "KYYYYYYYYYYYYYK.", "KYYYYYYYYYYYYYK.", "KYYYYYYYYYYYYYK.",
    "KYYYYYYYYYYYYYK.", "KYYYYYYYYYYYYYK.", "KYYYYYYYYYYYYYK.", "KKKKKKKKKKKKKKK.",
    "................", "................", "................", "................"};
const Image kDrive = {
    "................", "................", "................", "................",
    "................", "..KKKKKKKKKKKK..", ".KWWWWWWWWWWWGK.", ".KWGGGGGGGGGWGK.",
    ".KWWWWWWWWWWgGK.", ".KGGGGGGGGGGGGK.", "..KKKKKKKKKKKK..", "................",
    "................", "................", "................", "................"};

// Ends the program with status 1, so callers need no error path of their own.
[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "make_viewer_pictures: %s\n", what.c_str());
    std::exit(1);
}

// Linear search for the key's position in kColours: '.' gives 0, 'K' gives 1, 'W' gives 2. A key
// outside the table stops the build, so a typing slip in a drawing cannot become a wrong colour.
int ColourIndex(char key) {
    for (int i = 0; i < kColourCount; ++i)
        if (kColours[i].key == key) return i;
    // Fail does not return, which is why nothing follows for the case of no match.
    Fail(std::string("unknown colour '") + key + "'");
}

void Save(const std::string& path, const Bytes& b) {
    if (!host::SaveBytes(path, b)) Fail("cannot write " + path);
}

// Appends 256 entries of 4 bytes, the 1024 bytes that both writers count in their headers.
void ColourTable(Bytes* b) {
    for (int i = 0; i < 256; ++i) {
        // Entries past the named colours are black filler; ColourIndex never returns their
        // positions.
        const Colour c = i < kColourCount ? kColours[i] : Colour{' ', 0, 0, 0};
        // Palette entries are stored blue, green, red and then a reserved zero byte.
        b->U8(c.b);
        b->U8(c.g);
        b->U8(c.r);
        b->U8(0);
    }
}

// The strip: the images side by side, 8 bits, bottom-up rows.
void WriteToolbar(const std::string& path) {
    constexpr int kWidth = 16 * 6, kHeight = 16;
    // At one byte a pixel a row is already 96 bytes, so no padding is written and the image is 96
    // * 16 = 1536 bytes. A width that is not a multiple of 4 would need padding here and in the
    // loop.
    const uint32_t imageBytes = kWidth * kHeight; // 96 is a multiple of 4
    Bytes b;
    host::BmpFileHeader(&b, 1024, imageBytes);
    host::DibInfoHeader(&b, kWidth, kHeight, 8, imageBytes, 256, 0);
    ColourTable(&b);
    // x / 16 picks the image and x % 16 the column in it: x = 37 is column 5 of image 2, the
    // rename picture.
    for (int y = kHeight - 1; y >= 0; --y)
        for (int x = 0; x < kWidth; ++x)
            b.U8(unsigned(ColourIndex(kToolbar[x / 16][y][x % 16])));
    Save(path, b);
}

// An icon of one 16 x 16 image: 8-bit colours and a mask in which '.' is
// transparent.
void WriteIcon(const std::string& path, const Image& image) {
    constexpr uint32_t kColourBytes = 16 * 16, kMaskBytes = 4 * 16; // mask rows padded to 4
    // Header, palette, colours and mask: 40 + 1024 + 256 + 64 = 1384. The directory entry
    // announces this size, so it must match what is appended below.
    const uint32_t bytes = 40 + 1024 + kColourBytes + kMaskBytes;
    Bytes b;
    host::IconDirectory(&b, {{16, 0, 8, bytes}});                          // 256 colours
    // An icon's header gives twice the height, 32 for 16 rows, because it counts the colour rows
    // and the mask rows together.
    host::DibInfoHeader(&b, 16, 32, 8, kColourBytes + kMaskBytes, 256, 0); // colours and mask
    ColourTable(&b);
    for (int y = 15; y >= 0; --y)
        for (int x = 0; x < 16; ++x)
            b.U8(image[y][x] == '.' ? 0u : unsigned(ColourIndex(image[y][x])));
    // The mask has one bit a pixel, set where the icon is transparent, with the leftmost pixel in
    // bit 15. The row ".KKKK..........." has dots at 0 and 5 to 15, so it gives 0x8000 + 0x07FF =
    // 0x87FF.
    for (int y = 15; y >= 0; --y) {
        unsigned mask = 0;
        for (int x = 0; x < 16; ++x)
            if (image[y][x] == '.') mask |= 0x8000u >> x;
        // High byte first, so the left half of the row comes first in the file. The two zero bytes
        // after it fill the row to 4 bytes.
        b.U8(mask >> 8);
        b.U8(mask & 0xFF);
        b.U8(0);
        b.U8(0);
    }
    Save(path, b);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) Fail("usage: make_viewer_pictures <resource output folder>");
    // Checked before anything is written, because WriteToolbar indexes these rows up to column 15
    // without looking at their length.
    for (const Image& image : kToolbar)
        for (const char* row : image)
            if (std::strlen(row) != 16) Fail("a toolbar row is not 16 characters");
    const std::string out = argv[1];
    WriteToolbar(out + "/viewer_toolbar.bmp");
    WriteIcon(out + "/bfolder_on.ico", kFolderOpen);
    WriteIcon(out + "/bfolder_off.ico", kFolderClosed);
    WriteIcon(out + "/bdrive_c.ico", kDrive);
    return 0;
}
