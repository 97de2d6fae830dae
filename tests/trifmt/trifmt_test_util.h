// Helpers shared by the codec tests: test pictures, DIBs built from them,
// pictures of the loaders' top-down results, and decoding through the
// platform-free cores.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "codec.h"
#include "image_util.h"
#include "oracle.h"
#include "orv/bytes.h"
#include "orv/dibtypes.h"
#include "orv/imagesize.h"
#include "orv/pixbuf.h"

namespace trifmttest {

using orvtest::Dib;
using orvtest::Picture;
using orvtest::PixelAt;
using orvtest::RgbImage;
using orvtest::SetHeader;
using orvtest::ToDib24;

// A picture with long runs (past the 128- and 63-pixel packet limits),
// gradients, isolated pixels and noise, so that every packet kind is used.
// colours limits it to a palette of that many colours (0: any).
inline RgbImage TestPicture(int w, int h, unsigned seed, int colours = 0) {
    RgbImage img(w, h);
    uint32_t s = seed * 2654435761u + 1;
    auto rnd = [&s]() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t* p = img.at(x, y);
            int band = (x * 5 / (w > 0 ? w : 1) + y) % 5;
            if (band == 0 || band == 3) { // runs
                p[0] = uint8_t(y * 37);
                p[1] = uint8_t(200 - y * 11);
                p[2] = uint8_t(band * 60);
            } else if (band == 1) { // gradient
                p[0] = uint8_t(x * 3);
                p[1] = uint8_t(y * 5);
                p[2] = uint8_t(x + y);
            } else { // noise, with the odd repeated pixel
                uint32_t r = rnd();
                p[0] = uint8_t(r);
                p[1] = uint8_t(r >> 8);
                p[2] = uint8_t(r >> 16);
                if ((r >> 24) < 40 && x > 0) std::memcpy(p, img.at(x - 1, y), 3);
            }
            if (colours) { // reduce to a fixed palette of grey-ish levels
                int level = (p[0] * 7 + p[1] * 5 + p[2] * 3) / 15 * colours / 256;
                p[0] = uint8_t(level * 255 / (colours > 1 ? colours - 1 : 1));
                p[1] = uint8_t((level * 97) & 0xFF);
                p[2] = uint8_t(255 - p[0]);
            }
        }
    }
    return img;
}

// An indexed DIB at 1, 4 or 8 bits: pixel value (x * 7 + y * 3 + x / 5) mod
// colours, with a colour table of distinct colours.
inline Dib IndexedDib(int w, int h, int bits, uint32_t colours) {
    Dib d;
    SetHeader(&d.info.h, w, h, bits, colours);
    for (uint32_t i = 0; i < colours; ++i) {
        d.info.colors[i].rgbRed = uint8_t(i * 53 + 7);
        d.info.colors[i].rgbGreen = uint8_t(255 - i * 29);
        d.info.colors[i].rgbBlue = uint8_t(i * 11 + (i & 1) * 128);
    }
    uint64_t stride = orv::RowBytes64(w, bits);
    d.pixels.assign(d.info.h.biSizeImage, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t v = uint32_t(x * 7 + y * 3 + x / 5) % colours;
            if (x > w / 2) v = uint32_t(y) % colours; // long runs too
            uint8_t* row = &d.pixels[stride * uint64_t(y)];
            int bit = x * bits;
            row[bit / 8] |= uint8_t(v << (8 - bits - bit % 8));
        }
    return d;
}

// The picture of rows at the header's depth, top row first or last.
inline RgbImage Picture(const orv::InfoBlock& info, const uint8_t* pixels, bool topDown) {
    return orvtest::Picture(info, pixels, info.h.biBitCount, topDown);
}

// The result of one load through a core, freed with the core's allocator.
struct Loaded {
    orv::InfoBlock info{};
    uint8_t* pixels = nullptr;
    trifmt::Diagnostics diags;

    Loaded() = default;
    Loaded(const Loaded&) = delete;
    Loaded& operator=(const Loaded&) = delete;
    ~Loaded() { orv::PixFree(pixels, info.h.biSizeImage); }
    RgbImage picture() const { return Picture(info, pixels, true); }
    bool has(trifmt::DiagCode code) const { return diags.has(code); }
};

using DecodeFn = uint8_t* (*)(const uint8_t*, size_t, orv::InfoBlock*, trifmt::Diagnostics*,
                              uint64_t);

inline void Decode(DecodeFn fn, const std::vector<uint8_t>& bytes, Loaded* out) {
    out->pixels = fn(bytes.data(), bytes.size(), &out->info, &out->diags, trifmt::kDefaultLoadCap);
}

// Quotes a host path for the shell.
inline std::string Q(const std::string& path) {
    return "'" + orvtest::HostPath(path) + "'";
}

// Every header field a loader must set, for a result of the given depth.
inline std::string HeaderProblem(const orv::DibHeader& h, int w, int ht, int bits,
                                 uint32_t clrUsed) {
    if (h.biSize != 40) return "biSize";
    if (h.biWidth != w || h.biHeight != ht) return "size";
    if (h.biPlanes != 1) return "biPlanes";
    if (h.biBitCount != bits) return "biBitCount";
    if (h.biCompression != 0) return "biCompression";
    if (h.biSizeImage != orv::RowBytes64(w, bits) * uint64_t(ht)) return "biSizeImage";
    if (h.biXPelsPerMeter || h.biYPelsPerMeter || h.biClrImportant) return "resolution";
    if (h.biClrUsed != clrUsed) return "biClrUsed";
    return "";
}

} // namespace trifmttest
