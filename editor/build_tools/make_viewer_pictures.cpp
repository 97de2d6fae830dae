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

namespace {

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

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "make_viewer_pictures: %s\n", what.c_str());
    std::exit(1);
}

int ColourIndex(char key) {
    for (int i = 0; i < kColourCount; ++i)
        if (kColours[i].key == key) return i;
    Fail(std::string("unknown colour '") + key + "'");
}

struct Bytes {
    std::vector<uint8_t> data;
    void U8(unsigned v) { data.push_back(uint8_t(v)); }
    void U16(unsigned v) {
        U8(v & 0xFF);
        U8(v >> 8 & 0xFF);
    }
    void U32(uint32_t v) {
        U16(v & 0xFFFF);
        U16(v >> 16);
    }
};

void Save(const std::string& path, const Bytes& b) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(b.data.data(), 1, b.data.size(), f) != b.data.size() ||
        std::fclose(f) != 0)
        Fail("cannot write " + path);
}

void InfoHeader(Bytes* b, int width, int height, int bits, uint32_t imageBytes, int colours) {
    b->U32(40);
    b->U32(uint32_t(width));
    b->U32(uint32_t(height));
    b->U16(1);
    b->U16(unsigned(bits));
    b->U32(0);
    b->U32(imageBytes);
    b->U32(0);
    b->U32(0);
    b->U32(uint32_t(colours));
    b->U32(0);
}

void ColourTable(Bytes* b) {
    for (int i = 0; i < 256; ++i) {
        const Colour c = i < kColourCount ? kColours[i] : Colour{' ', 0, 0, 0};
        b->U8(c.b);
        b->U8(c.g);
        b->U8(c.r);
        b->U8(0);
    }
}

// The strip: the images side by side, 8 bits, bottom-up rows.
void WriteToolbar(const std::string& path) {
    constexpr int kWidth = 16 * 6, kHeight = 16;
    const uint32_t imageBytes = kWidth * kHeight; // 96 is a multiple of 4
    Bytes b;
    b.U8('B');
    b.U8('M');
    b.U32(14 + 40 + 1024 + imageBytes);
    b.U32(0);
    b.U32(14 + 40 + 1024);
    InfoHeader(&b, kWidth, kHeight, 8, imageBytes, 256);
    ColourTable(&b);
    for (int y = kHeight - 1; y >= 0; --y)
        for (int x = 0; x < kWidth; ++x)
            b.U8(unsigned(ColourIndex(kToolbar[x / 16][y][x % 16])));
    Save(path, b);
}

// An icon of one 16 x 16 image: 8-bit colours and a mask in which '.' is
// transparent.
void WriteIcon(const std::string& path, const Image& image) {
    constexpr uint32_t kColourBytes = 16 * 16, kMaskBytes = 4 * 16; // mask rows padded to 4
    const uint32_t bytes = 40 + 1024 + kColourBytes + kMaskBytes;
    Bytes b;
    b.U16(0);
    b.U16(1); // icon
    b.U16(1); // one image
    b.U8(16);
    b.U8(16);
    b.U8(0); // 256 colours
    b.U8(0);
    b.U16(1);
    b.U16(8);
    b.U32(bytes);
    b.U32(6 + 16);
    InfoHeader(&b, 16, 32, 8, kColourBytes + kMaskBytes, 256); // colours and mask
    ColourTable(&b);
    for (int y = 15; y >= 0; --y)
        for (int x = 0; x < 16; ++x)
            b.U8(image[y][x] == '.' ? 0u : unsigned(ColourIndex(image[y][x])));
    for (int y = 15; y >= 0; --y) {
        unsigned mask = 0;
        for (int x = 0; x < 16; ++x)
            if (image[y][x] == '.') mask |= 0x8000u >> x;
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
