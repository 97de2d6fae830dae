// Build tool: draws the installer's and uninstaller's pictures: the icons
// from setup/art/icons.txt and the page picture IDB_ORVANE (556 x 384, 256
// colours) with its title in the editor's picture font. Everything is drawn
// here, so the files are the same on every build.
//
//   make_setup_pictures <icons.txt> <font.txt> <output folder>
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
using host::Rgb;

struct Drawing {
    std::string name;
    std::vector<std::string> rows;
};

struct ArtFile {
    std::map<char, Rgb> colours;
    std::vector<Drawing> drawings;
};

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "make_setup_pictures: %s\n", what.c_str());
    std::exit(1);
}

// Reads "colour c r g b" lines and drawings introduced by "<keyword> <name>"
// with rowCount rows of rowChars characters. "# " starts a comment.
ArtFile ReadArt(const std::string& path, const char* keyword, int rowChars, int rowCount) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) Fail("cannot open " + path);
    ArtFile art;
    char buffer[512];
    int lineNumber = 0;
    const std::string prefix = std::string(keyword) + " ";
    while (std::fgets(buffer, sizeof buffer, f)) {
        ++lineNumber;
        std::string line(buffer);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        std::string where = path + ":" + std::to_string(lineNumber) + ": ";
        if (line.empty() || (line[0] == '#' && (line.size() == 1 || line[1] == ' '))) continue;
        Drawing* open = art.drawings.empty() ? nullptr : &art.drawings.back();
        if (open && int(open->rows.size()) < rowCount) {
            if (int(line.size()) != rowChars) Fail(where + "row of the wrong length");
            open->rows.push_back(line);
            continue;
        }
        char c;
        int r, g, b;
        if (std::sscanf(line.c_str(), "colour %c %d %d %d", &c, &r, &g, &b) == 4) {
            art.colours[c] = Rgb{uint8_t(r), uint8_t(g), uint8_t(b)};
        } else if (line.compare(0, prefix.size(), prefix) == 0) {
            art.drawings.push_back(Drawing{line.substr(prefix.size()), {}});
        } else {
            Fail(where + "not understood: " + line);
        }
    }
    std::fclose(f);
    if (!art.drawings.empty() && int(art.drawings.back().rows.size()) != rowCount)
        Fail(path + ": the last drawing is incomplete");
    return art;
}

void WriteFile(const std::string& path, const Bytes& bytes) {
    if (!host::SaveBytes(path, bytes)) Fail("cannot write " + path);
}

// An icon file with the drawing at 16 x 16 and, when doubled, at 32 x 32
// too: 32 bits with alpha plus the AND mask for older displays.
void MakeIcon(const ArtFile& art, const Drawing& d, bool doubled, const std::string& out) {
    std::vector<host::IconEntry> entries = {{16, 0, 32, host::Icon32Bytes(16)}};
    if (doubled) entries.push_back({32, 0, 32, host::Icon32Bytes(32)});
    Bytes b;
    host::IconDirectory(&b, entries);
    for (const host::IconEntry& e : entries) {
        int scale = e.side / 16;
        host::Icon32Image(&b, e.side, [&](int x, int y, Rgb* rgb) {
            char c = d.rows[size_t(y / scale)][size_t(x / scale)];
            auto colour = art.colours.find(c);
            if (colour == art.colours.end()) Fail("icon " + d.name + ": unnamed colour");
            *rgb = colour->second;
            return c != '.';
        });
    }
    WriteFile(out, b);
}

uint8_t Mix(int a, int b, int t, int range) {
    return uint8_t(a + (b - a) * t / range);
}

// The page picture: a gradient from deep blue at the top to a pale blue
// below, the title on the dark part. 256 colours.
void MakePagePicture(const ArtFile& font, const std::string& out) {
    constexpr int kWidth = 556, kHeight = 384, kGradient = 250;
    constexpr uint8_t kWhite = 250, kShadow = 251, kGold = 252;
    std::vector<Rgb> table;
    for (int i = 0; i < kGradient; ++i)
        table.push_back(Rgb{Mix(10, 222, i, kGradient - 1), Mix(20, 230, i, kGradient - 1),
                            Mix(110, 250, i, kGradient - 1)});
    table.push_back(Rgb{255, 255, 255});
    table.push_back(Rgb{5, 5, 40});
    table.push_back(Rgb{255, 210, 60});
    while (table.size() < 256)
        table.push_back(Rgb{0, 0, 0});
    std::vector<uint8_t> pixels(size_t(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y) {
        // Dark across the title band, then quickly pale where the controls sit.
        int t = y < 60 ? y : 60 + (y - 60) * 4;
        int index = t * (kGradient - 1) / (60 + (kHeight - 60) * 4);
        for (int x = 0; x < kWidth; ++x)
            pixels[size_t(y) * kWidth + size_t(x)] =
                uint8_t(index + (y < 60 ? x * 20 / kWidth : 0));
    }
    std::map<char, const Drawing*> glyphs;
    for (const Drawing& g : font.drawings)
        glyphs[g.name == "space" ? ' ' : g.name[0]] = &g;
    auto text = [&](const char* s, int x, int y, int scale, uint8_t ink) {
        for (; *s; ++s, x += 6 * scale) {
            auto g = glyphs.find(*s);
            if (g == glyphs.end()) Fail(std::string("no glyph for ") + *s);
            for (int gy = 0; gy < 7; ++gy)
                for (int gx = 0; gx < 5; ++gx)
                    if (g->second->rows[size_t(gy)][size_t(gx)] == '#')
                        for (int sy = 0; sy < scale; ++sy)
                            for (int sx = 0; sx < scale; ++sx) {
                                int px = x + gx * scale + sx, py = y + gy * scale + sy;
                                if (px >= 0 && py >= 0 && px < kWidth && py < kHeight)
                                    pixels[size_t(py) * kWidth + size_t(px)] = ink;
                            }
        }
    };
    text("ORVANE SCANNER", 18, 14, 4, kShadow);
    text("ORVANE SCANNER", 16, 12, 4, kGold);
    text("SETUP", 400, 26, 2, kWhite);

    const uint32_t row = host::DibRowBytes(kWidth, 8), imageBytes = row * kHeight;
    Bytes b;
    host::BmpFileHeader(&b, 1024, imageBytes);
    host::DibInfoHeader(&b, kWidth, kHeight, 8, imageBytes, 256, host::k72Dpi);
    host::ColourTable(&b, table);
    for (int y = kHeight - 1; y >= 0; --y) {
        size_t start = b.data.size();
        for (int x = 0; x < kWidth; ++x)
            b.U8(pixels[size_t(y) * kWidth + size_t(x)]);
        b.PadFrom(start, row);
    }
    WriteFile(out, b);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: make_setup_pictures <icons.txt> <font.txt> <output folder>\n");
        return 2;
    }
    std::string out = argv[3];
    ArtFile icons = ReadArt(argv[1], "icon", 16, 16);
    for (const Drawing& d : icons.drawings)
        MakeIcon(icons, d, d.name == "200", out + "/icon" + d.name + ".ico");
    MakePagePicture(ReadArt(argv[2], "glyph", 5, 7), out + "/orvane.bmp");
    return 0;
}
