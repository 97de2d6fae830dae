// Build tool: draws the two sample images that ship with the product, a
// true-colour BMP and a 256-colour GIF, so that a new user has something to
// open. Drawn here, so the files are the same on every build.
//
//   make_examples <example.bmp> <example.gif>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

#include "host_bytes.h"

namespace {

using host::Bytes;

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "make_examples: %s\n", what.c_str());
    std::exit(1);
}

void WriteFile(const std::string& path, const Bytes& bytes) {
    if (!host::SaveBytes(path, bytes)) Fail("cannot write " + path);
}

uint8_t Clamp(double v) {
    return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
}

// A sunset over the sea with a sailing boat, 320 x 240, 24 bits.
void MakeBmp(const std::string& path) {
    constexpr int kWidth = 320, kHeight = 240, kHorizon = 150;
    const uint32_t row = host::DibRowBytes(kWidth, 24);
    Bytes b;
    host::BmpFileHeader(&b, 0, row * kHeight);
    host::DibInfoHeader(&b, kWidth, kHeight, 24, row * kHeight, 0, host::k72Dpi);
    for (int y = kHeight - 1; y >= 0; --y) { // bottom row first
        for (int x = 0; x < kWidth; ++x) {
            double r, g, bl;
            double sun = std::hypot(x - 200.0, y - 130.0);
            if (y < kHorizon) {
                double t = double(y) / kHorizon;
                r = 60 + 195 * t;
                g = 40 + 120 * t;
                bl = 120 - 40 * t;
                if (sun < 28)
                    r = 255, g = 220 - sun * 2, bl = 80;
                else if (sun < 60)
                    r += (60 - sun) * 1.5, g += (60 - sun);
            } else {
                double t = double(y - kHorizon) / (kHeight - kHorizon);
                r = 40 - 30 * t;
                g = 60 - 20 * t;
                bl = 130 - 40 * t;
                // The sun's reflection in the waves.
                if (std::abs(x - 200) < 30 - (y - kHorizon) / 4 && (y / 3 + x / 7) % 3 == 0)
                    r = 250, g = 200, bl = 90;
            }
            // The boat: a hull and a sail.
            bool hull = y >= 140 && y < 150 && x > 70 + (y - 140) && x < 130 - (y - 140);
            bool sail = x >= 100 && x < 125 && y > 80 && y < 138 && (x - 100) * 58 < (y - 80) * 25;
            bool mast = x == 99 && y > 75 && y < 140;
            if (hull || mast) r = 40, g = 25, bl = 20;
            if (sail) r = 245, g = 240, bl = 225;
            b.U8(Clamp(bl));
            b.U8(Clamp(g));
            b.U8(Clamp(r));
        }
        for (uint32_t pad = kWidth * 3; pad < row; ++pad)
            b.U8(0);
    }
    WriteFile(path, b);
}

// Variable-length LZW codes packed from the low bit, in sub-blocks.
struct CodeWriter {
    Bytes* out;
    std::vector<uint8_t> block;
    uint32_t bits = 0;
    int count = 0;
    void Put(unsigned code, int size) {
        bits |= uint32_t(code) << count;
        count += size;
        while (count >= 8) {
            Byte(bits & 0xFF);
            bits >>= 8;
            count -= 8;
        }
    }
    void Byte(unsigned v) {
        block.push_back(uint8_t(v));
        if (block.size() == 255) Flush();
    }
    void Flush() {
        if (block.empty()) return;
        out->U8(unsigned(block.size()));
        out->data.insert(out->data.end(), block.begin(), block.end());
        block.clear();
    }
    void Finish() {
        if (count > 0) Byte(bits & 0xFF);
        Flush();
        out->U8(0);
    }
};

void LzwEncode(Bytes* out, const std::vector<uint8_t>& pixels) {
    constexpr unsigned kClear = 256, kEnd = 257;
    out->U8(8); // minimum code size
    CodeWriter w{out, {}};
    std::unordered_map<uint32_t, unsigned> table;
    unsigned next = kEnd + 1;
    int size = 9;
    w.Put(kClear, size);
    unsigned prefix = pixels[0];
    for (size_t i = 1; i < pixels.size(); ++i) {
        uint32_t key = prefix << 8 | pixels[i];
        auto found = table.find(key);
        if (found != table.end()) {
            prefix = found->second;
            continue;
        }
        w.Put(prefix, size);
        if (next < 4095) { // 4095 stays free, as decoders expect
            table[key] = next++;
            if (next > (1u << size) && size < 12) ++size;
        } else {
            w.Put(kClear, size);
            table.clear();
            next = kEnd + 1;
            size = 9;
        }
        prefix = pixels[i];
    }
    w.Put(prefix, size);
    w.Put(kEnd, size);
    w.Finish();
}

// Coloured rings on a dark ground, 200 x 150 with a 256-colour palette.
void MakeGif(const std::string& path) {
    constexpr int kWidth = 200, kHeight = 150;
    Bytes b;
    for (char c : std::string("GIF89a"))
        b.U8(uint8_t(c));
    b.U16(kWidth);
    b.U16(kHeight);
    b.U8(0xF7); // global colour table of 256 entries, 8-bit colour resolution
    b.U8(0);
    b.U8(0);
    for (int i = 0; i < 256; ++i) { // a hue circle, darker towards the end
        double hue = i / 256.0 * 6.283185307179586;
        double light = 1.0 - i / 512.0;
        b.U8(Clamp((128 + 127 * std::cos(hue)) * light));
        b.U8(Clamp((128 + 127 * std::cos(hue - 2.094)) * light));
        b.U8(Clamp((128 + 127 * std::cos(hue + 2.094)) * light));
    }
    b.U8(0x2C); // image descriptor
    b.U16(0);
    b.U16(0);
    b.U16(kWidth);
    b.U16(kHeight);
    b.U8(0);
    std::vector<uint8_t> pixels(size_t(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            double d = std::hypot(x - 100.0, y - 75.0);
            double a = std::atan2(y - 75.0, x - 100.0);
            int index = int((a + 3.141592653589793) / 6.283185307179586 * 255) & 0xFF;
            if (int(d) % 20 < 4) index = 255 - index;
            pixels[size_t(y) * kWidth + size_t(x)] = uint8_t(index);
        }
    LzwEncode(&b, pixels);
    b.U8(0x3B);
    WriteFile(path, b);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_examples <example.bmp> <example.gif>\n");
        return 2;
    }
    MakeBmp(argv[1]);
    MakeGif(argv[2]);
    return 0;
}
