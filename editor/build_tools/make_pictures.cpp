// Build tool: makes the editor's pictures from text descriptions in
// editor/art: the toolbar strip, the program icon and the tool cursors for
// the resource compiler, and the first-run picture "firsth.kbm", the splash
// picture "blazer.kbm" and the image viewer's picture for unreadable files
// "stop.kbm" that ship beside the program. Everything is
// drawn here, so the files are the same on every build.
//
//   make_pictures <art folder> <resource output folder> <data output folder>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "host_bytes.h"

namespace {

using host::Bytes;
using host::DibRowBytes;
using host::Rgb;

// One drawing of an art file: its rows of colour characters.
struct Art {
    std::string kind; // "image", "cursor" or "glyph"
    std::string name;
    int id = 0;
    int hotX = 0, hotY = 0;
    std::vector<std::string> rows;
};

struct ArtFile {
    std::vector<char> colourChars; // in order of appearance: the colour table
    std::map<char, Rgb> colours;
    std::vector<Art> arts;
};

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "make_pictures: %s\n", what.c_str());
    std::exit(1);
}

std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t')
            ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

// Reads an art file. Each drawing has rowCount rows of rowChars characters,
// all of them named colours (the font uses "#" and "." without a table).
ArtFile ReadArt(const std::string& path, int rowChars, int rowCount) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) Fail("cannot open " + path);
    ArtFile art;
    char buffer[512];
    int lineNumber = 0;
    while (std::fgets(buffer, sizeof buffer, f)) {
        ++lineNumber;
        std::string line(buffer);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        std::string where = path + ":" + std::to_string(lineNumber) + ": ";
        std::vector<std::string> w = Words(line);
        // A comment is "#" followed by a space (the font's rows start with "#").
        if (w.empty() || (line[0] == '#' && (line.size() == 1 || line[1] == ' '))) continue;
        Art* open = art.arts.empty() ? nullptr : &art.arts.back();
        bool rowsWanted = open && int(open->rows.size()) < rowCount;
        if (rowsWanted && w.size() == 1) {
            if (int(line.size()) != rowChars)
                Fail(where + "row of " + std::to_string(line.size()) + " characters, not " +
                     std::to_string(rowChars));
            for (char c : line)
                if (open->kind != "glyph" && !art.colours.count(c))
                    Fail(where + "colour '" + std::string(1, c) + "' is not named");
            open->rows.push_back(line);
            continue;
        }
        if (w[0] == "hotspot" && w.size() == 3 && open && open->rows.empty()) {
            open->hotX = std::atoi(w[1].c_str());
            open->hotY = std::atoi(w[2].c_str());
            continue;
        }
        if (open && int(open->rows.size()) != rowCount)
            Fail(where + open->name + " has " + std::to_string(open->rows.size()) + " rows");
        if (w[0] == "colour" && w.size() == 5 && w[1].size() == 1) {
            Rgb c{uint8_t(std::atoi(w[2].c_str())), uint8_t(std::atoi(w[3].c_str())),
                  uint8_t(std::atoi(w[4].c_str()))};
            if (!art.colours.count(w[1][0])) art.colourChars.push_back(w[1][0]);
            art.colours[w[1][0]] = c;
        } else if (w[0] == "image" && w.size() == 2) {
            art.arts.push_back(Art{"image", w[1], 0, 0, 0, {}});
        } else if (w[0] == "glyph" && w.size() == 2) {
            art.arts.push_back(Art{"glyph", w[1], 0, 0, 0, {}});
        } else if (w[0] == "cursor" && w.size() == 3) {
            art.arts.push_back(Art{"cursor", w[2], std::atoi(w[1].c_str()), 0, 0, {}});
        } else {
            Fail(where + "not understood: " + line);
        }
    }
    std::fclose(f);
    if (!art.arts.empty() && int(art.arts.back().rows.size()) != rowCount)
        Fail(path + ": the last drawing is incomplete");
    return art;
}

void WriteFile(const std::string& path, const Bytes& bytes) {
    if (!host::SaveBytes(path, bytes)) Fail("cannot write " + path);
}

// An indexed picture (8 bits, or 4 with at most 16 colours when asked) or a
// true-colour one, rows top-down in memory.
struct Picture {
    int width = 0, height = 0;
    bool fourBits = false;
    std::vector<Rgb> table;       // empty: 24 bits per pixel
    std::vector<uint8_t> indexes; // 8-bit pictures
    std::vector<Rgb> colours;     // 24-bit pictures
};

// A BMP file: bottom-up rows, 4 or 8 bits with its colour table or 24 bits.
void WriteBmp(const std::string& path, const Picture& p) {
    int bits = p.table.empty() ? 24 : p.fourBits ? 4 : 8;
    if (bits == 4 && p.table.size() > 16) Fail(path + ": more than 16 colours at 4 bits");
    uint32_t row = DibRowBytes(p.width, bits);
    uint32_t tableBytes = uint32_t(p.table.size()) * 4;
    uint32_t imageBytes = row * uint32_t(p.height);
    Bytes b;
    host::BmpFileHeader(&b, tableBytes, imageBytes);
    host::DibInfoHeader(&b, p.width, p.height, bits, imageBytes, uint32_t(p.table.size()),
                        host::k72Dpi);
    host::ColourTable(&b, p.table);
    for (int y = p.height - 1; y >= 0; --y) {
        size_t start = b.data.size();
        for (int x = 0; x < p.width; ++x) {
            size_t i = size_t(y) * size_t(p.width) + size_t(x);
            if (bits == 4) {
                // Two pixels a byte, the left one in the high half.
                uint8_t high = p.indexes[i];
                uint8_t low = x + 1 < p.width ? p.indexes[i + 1] : 0;
                b.U8(unsigned(high << 4 | low));
                ++x;
            } else if (bits == 8) {
                b.U8(p.indexes[i]);
            } else {
                b.U8(p.colours[i].b);
                b.U8(p.colours[i].g);
                b.U8(p.colours[i].r);
            }
        }
        b.PadFrom(start, row);
    }
    WriteFile(path, b);
}

// The toolbar strip: the images side by side, indexed by the art's colours.
void MakeToolbar(const ArtFile& art, const std::string& out) {
    Picture p;
    p.width = int(art.arts.size()) * 16;
    p.height = 16;
    std::map<char, uint8_t> index;
    for (char c : art.colourChars) {
        index[c] = uint8_t(p.table.size());
        p.table.push_back(art.colours.at(c));
    }
    p.indexes.assign(size_t(p.width) * 16, 0);
    for (size_t n = 0; n < art.arts.size(); ++n)
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                p.indexes[size_t(y) * size_t(p.width) + n * 16 + size_t(x)] =
                    index.at(art.arts[n].rows[size_t(y)][size_t(x)]);
    WriteBmp(out, p);
}

// A monochrome 32 x 32 cursor file with the 16 x 16 drawing in its top-left
// corner: "." transparent, "K" black, "W" white.
void MakeCursor(const Art& a, const std::string& out) {
    constexpr int kSide = 32;
    const uint32_t row = DibRowBytes(kSide, 1);
    const uint32_t imageBytes = 40 + 8 + 2 * row * kSide;
    Bytes b;
    b.U16(0);
    b.U16(2); // cursor
    b.U16(1);
    b.U8(kSide);
    b.U8(kSide);
    b.U8(2);
    b.U8(0);
    b.U16(unsigned(a.hotX));
    b.U16(unsigned(a.hotY));
    b.U32(imageBytes);
    b.U32(6 + 16);
    host::DibInfoHeader(&b, kSide, 2 * kSide, 1, 2 * row * kSide, 2, 0);
    b.U32(0x000000);                       // black
    b.U32(0xFFFFFF);                       // white
    for (int mask = 0; mask < 2; ++mask) { // the XOR (colour) mask, then the AND mask
        for (int y = kSide - 1; y >= 0; --y) {
            uint32_t bits = 0;
            for (int x = 0; x < kSide; ++x) {
                char c = x < 16 && y < 16 ? a.rows[size_t(y)][size_t(x)] : '.';
                bool set = mask == 0 ? c == 'W' : c == '.';
                if (set) bits |= 1u << (31 - x);
            }
            b.U8(bits >> 24);
            b.U8((bits >> 16) & 0xFF);
            b.U8((bits >> 8) & 0xFF);
            b.U8(bits & 0xFF);
        }
    }
    WriteFile(out, b);
}

// The program icon at 16 x 16 and doubled to 32 x 32, 32 bits with alpha
// and the AND mask for older displays; "." is transparent.
void MakeIcon(const ArtFile& art, const std::string& out) {
    const Art& a = art.arts.at(0);
    Bytes b;
    host::IconDirectory(&b,
                        {{16, 0, 32, host::Icon32Bytes(16)}, {32, 0, 32, host::Icon32Bytes(32)}});
    for (int side : {16, 32}) {
        int scale = side / 16;
        host::Icon32Image(&b, side, [&](int x, int y, Rgb* rgb) {
            char c = a.rows[size_t(y / scale)][size_t(x / scale)];
            *rgb = art.colours.at(c);
            return c != '.';
        });
    }
    WriteFile(out, b);
}

// Text in the 5 x 7 font, scaled, with a shadow one scaled pixel down-right.
struct Font {
    std::map<char, const Art*> glyphs;
    explicit Font(const ArtFile& art) {
        for (const Art& a : art.arts)
            glyphs[a.name == "space" ? ' ' : a.name[0]] = &a;
    }
    int Width(const char* text, int scale) const { return int(std::strlen(text)) * 6 * scale; }
    template <typename Plot> void Draw(const char* text, int x, int y, int scale, Plot plot) const {
        for (; *text; ++text, x += 6 * scale) {
            auto g = glyphs.find(*text);
            if (g == glyphs.end()) Fail(std::string("no glyph for '") + *text + "'");
            for (int gy = 0; gy < 7; ++gy)
                for (int gx = 0; gx < 5; ++gx)
                    if (g->second->rows[size_t(gy)][size_t(gx)] == '#')
                        for (int sy = 0; sy < scale; ++sy)
                            for (int sx = 0; sx < scale; ++sx)
                                plot(x + gx * scale + sx, y + gy * scale + sy);
        }
    }
};

uint8_t Mix(int a, int b, int t, int range) {
    return uint8_t(a + (b - a) * t / range);
}

// The first-run picture: a landscape under a sky with the first steps
// written on it. True colour, so every reader of BMP files shows it.
void MakeFirstRun(const Font& font, const std::string& out) {
    Picture p;
    p.width = 480;
    p.height = 300;
    p.colours.resize(size_t(p.width) * size_t(p.height));
    auto at = [&](int x, int y) -> Rgb& {
        return p.colours[size_t(y) * size_t(p.width) + size_t(x)];
    };
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            Rgb sky{Mix(20, 110, y, p.height), Mix(40, 160, y, p.height),
                    Mix(110, 225, y, p.height)};
            // Two rolling hills along the bottom.
            int hill1 = 235 + (x - 120) * (x - 120) / 900;
            int hill2 = 255 + (x - 390) * (x - 390) / 1400;
            if (y > hill1 || y > hill2)
                sky = Rgb{Mix(40, 10, y - 200, 100), Mix(150, 80, y - 200, 100),
                          Mix(60, 20, y - 200, 100)};
            // The sun.
            int dx = x - 420, dy = y - 212;
            if (dx * dx + dy * dy < 22 * 22) sky = Rgb{255, 220, 60};
            at(x, y) = sky;
        }
    auto text = [&](const char* s, int y, int scale, Rgb ink) {
        int x = (p.width - font.Width(s, scale)) / 2;
        auto plot = [&](Rgb c) {
            return [&, c](int px, int py) {
                if (px >= 0 && py >= 0 && px < p.width && py < p.height) at(px, py) = c;
            };
        };
        font.Draw(s, x + 2, y + 2, scale, plot(Rgb{0, 0, 40}));
        font.Draw(s, x, y, scale, plot(ink));
    };
    text("WELCOME TO", 24, 3, Rgb{255, 255, 255});
    text("ORVANE SCANNER", 56, 4, Rgb{255, 230, 80});
    text("OPEN A PICTURE WITH FILE > OPEN,", 120, 2, Rgb{255, 255, 255});
    text("OR MAKE A NEW ONE WITH FILE > NEW.", 142, 2, Rgb{255, 255, 255});
    text("PAINT WITH THE TOOLS ON THE TOOLBAR.", 176, 2, Rgb{255, 255, 255});
    WriteBmp(out, p);
}

// The splash picture: 516 x 248 pixels with 256 colours, a gradient of 240
// blues and violets and the program's name.
void MakeSplash(const Font& font, const std::string& out) {
    constexpr int kGradient = 240;
    constexpr uint8_t kWhite = 240, kShadow = 241, kGold = 242;
    Picture p;
    p.width = 516;
    p.height = 248;
    for (int i = 0; i < kGradient; ++i)
        p.table.push_back(
            Rgb{Mix(10, 120, i, kGradient), Mix(20, 60, i, kGradient), Mix(90, 200, i, kGradient)});
    p.table.push_back(Rgb{255, 255, 255});
    p.table.push_back(Rgb{10, 10, 30});
    p.table.push_back(Rgb{255, 210, 60});
    while (p.table.size() < 256)
        p.table.push_back(Rgb{0, 0, 0});
    p.indexes.resize(size_t(p.width) * size_t(p.height));
    const int span = p.width + 2 * p.height;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            p.indexes[size_t(y) * size_t(p.width) + size_t(x)] =
                uint8_t((x + 2 * y) * (kGradient - 1) / span);
    auto text = [&](const char* s, int y, int scale, uint8_t ink) {
        int x = (p.width - font.Width(s, scale)) / 2;
        auto plot = [&](uint8_t c) {
            return [&, c](int px, int py) {
                if (px >= 0 && py >= 0 && px < p.width && py < p.height)
                    p.indexes[size_t(py) * size_t(p.width) + size_t(px)] = c;
            };
        };
        font.Draw(s, x + scale / 2 + 1, y + scale / 2 + 1, scale, plot(kShadow));
        font.Draw(s, x, y, scale, plot(ink));
    };
    text("ORVANE SCANNER", 70, 5, kGold);
    text("RASTER GRAPHICS EDITOR", 140, 2, kWhite);
    text("LOADING...", 190, 2, kWhite);
    WriteBmp(out, p);
}

// The image viewer's picture for a file it cannot read: a red octagon with
// a white rim and "STOP" on a light grey ground, 100 x 100 at 4 bits.
void MakeStop(const Font& font, const std::string& out) {
    constexpr uint8_t kGround = 0, kRim = 1, kRed = 2, kDarkRed = 3, kInk = 4, kShadow = 5;
    Picture p;
    p.width = 100;
    p.height = 100;
    p.fourBits = true;
    p.table = {Rgb{212, 208, 200}, Rgb{255, 255, 255}, Rgb{200, 16, 24},
               Rgb{120, 0, 8},     Rgb{255, 255, 255}, Rgb{60, 0, 0}};
    while (p.table.size() < 16)
        p.table.push_back(Rgb{0, 0, 0});
    p.indexes.assign(size_t(p.width) * size_t(p.height), kGround);
    auto inside = [](int x, int y, int half) {
        // Twice the distance from the centre, so the octagon is symmetric.
        int dx = x * 2 - 99, dy = y * 2 - 99;
        dx = dx < 0 ? -dx : dx;
        dy = dy < 0 ? -dy : dy;
        return dx <= 2 * half && dy <= 2 * half && dx + dy <= 2 * half * 29 / 20;
    };
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            uint8_t c = kGround;
            if (inside(x, y, 46)) c = kDarkRed;
            if (inside(x, y, 45)) c = kRim;
            if (inside(x, y, 41)) c = kRed;
            p.indexes[size_t(y) * size_t(p.width) + size_t(x)] = c;
        }
    const char* word = "STOP";
    constexpr int kScale = 3;
    int x = (p.width - font.Width(word, kScale) + kScale) / 2, y = (p.height - 7 * kScale) / 2;
    auto plot = [&](uint8_t c) {
        return [&, c](int px, int py) {
            if (px >= 0 && py >= 0 && px < p.width && py < p.height)
                p.indexes[size_t(py) * size_t(p.width) + size_t(px)] = c;
        };
    };
    font.Draw(word, x + 1, y + 1, kScale, plot(kShadow));
    font.Draw(word, x, y, kScale, plot(kInk));
    WriteBmp(out, p);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: make_pictures <art folder> <resource folder> <data folder>\n");
        return 2;
    }
    std::string art = argv[1], res = argv[2], data = argv[3];
    MakeToolbar(ReadArt(art + "/toolbar.txt", 16, 16), res + "/toolbar.bmp");
    MakeIcon(ReadArt(art + "/appicon.txt", 16, 16), res + "/appicon.ico");
    ArtFile cursors = ReadArt(art + "/cursors.txt", 16, 16);
    for (const Art& c : cursors.arts)
        MakeCursor(c, res + "/cursor" + std::to_string(c.id) + ".cur");
    ArtFile fontArt = ReadArt(art + "/font.txt", 5, 7);
    Font font(fontArt);
    MakeFirstRun(font, data + "/firsth.kbm");
    MakeSplash(font, data + "/blazer.kbm");
    MakeStop(font, data + "/stop.kbm");
    return 0;
}
