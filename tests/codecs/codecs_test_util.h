// Helpers of the codec module tests: pictures, the editor's kind of image
// built from them, pictures of the loaders' results, and the reference tools.
#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "image_util.h"
#include "msgbox_hook.h"
#include "oracle.h"
#include "orv/bytes.h"
#include "orv/dibtypes.h"
#include "orv/imagesize.h"
#include "orvcodecs.h"

namespace codectest {

using orvtest::RgbImage;

// A picture with smooth gradients, hard edges and noise, different in every
// quadrant, so that a mirrored or shifted result cannot pass. With colours
// above 0 it holds at most that many distinct colours.
inline RgbImage TestPicture(int w, int h, unsigned seed, int colours = 0) {
    RgbImage img(w, h);
    uint32_t s = seed * 2654435761u + 1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            s ^= s << 13;
            s ^= s >> 17;
            s ^= s << 5;
            uint8_t* p = img.at(x, y);
            if (x < w / 2) {
                p[0] = uint8_t(x * 255 / (w > 1 ? w - 1 : 1));
                p[1] = uint8_t(y * 255 / (h > 1 ? h - 1 : 1));
                p[2] = uint8_t((x + y) * 3);
            } else if (y < h / 2) {
                p[0] = uint8_t(s);
                p[1] = uint8_t(s >> 8);
                p[2] = uint8_t(s >> 16);
            } else {
                p[0] = (x / 4 + y / 3) % 2 ? 230 : 20;
                p[1] = uint8_t(y * 7);
                p[2] = 90;
            }
            if (colours > 0) {
                int level = (p[0] * 3 + p[1] * 5 + p[2] * 2) / 10 * colours / 256;
                p[0] = uint8_t(level * 255 / (colours > 1 ? colours - 1 : 1));
                p[1] = uint8_t((level * 97 + 13) & 0xFF);
                p[2] = uint8_t(255 - level * 31 % 256);
            }
        }
    return img;
}

// A picture without noise, for lossy coding: gradients and soft edges.
inline RgbImage SmoothPicture(int w, int h) {
    RgbImage img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = img.at(x, y);
            p[0] = uint8_t(x * 255 / (w > 1 ? w - 1 : 1));
            p[1] = uint8_t(y * 255 / (h > 1 ? h - 1 : 1));
            p[2] = uint8_t(x < w / 2 ? 60 : 200 - y);
        }
    return img;
}

inline RgbImage Grey(const RgbImage& img) {
    RgbImage g = img;
    for (size_t i = 0; i < g.rgb.size(); i += 3) {
        uint8_t v = uint8_t((img.rgb[i] * 3 + img.rgb[i + 1] * 6 + img.rgb[i + 2]) / 10);
        g.rgb[i] = g.rgb[i + 1] = g.rgb[i + 2] = v;
    }
    return g;
}

// A zero-initialised movable info block, as the editor allocates it.
struct InfoHandle {
    HGLOBAL h = GlobalAlloc(GHND, sizeof(orv::InfoBlock));
    InfoHandle() = default;
    InfoHandle(const InfoHandle&) = delete;
    InfoHandle& operator=(const InfoHandle&) = delete;
    ~InfoHandle() { GlobalFree(h); }
    orv::InfoBlock get() const {
        orv::InfoBlock copy;
        void* p = GlobalLock(h);
        std::memcpy(&copy, p, sizeof copy);
        GlobalUnlock(h);
        return copy;
    }
    void set(const orv::InfoBlock& info) {
        void* p = GlobalLock(h);
        std::memcpy(p, &info, sizeof info);
        GlobalUnlock(h);
    }
};

// An image as the editor holds it: info block and bottom-up rows.
struct Dib {
    orv::InfoBlock info{};
    std::vector<uint8_t> pixels;
};

inline void SetHeader(orv::DibHeader* h, int w, int ht, int bits, uint32_t clrUsed) {
    h->biSize = 40;
    h->biWidth = w;
    h->biHeight = ht;
    h->biPlanes = 1;
    h->biBitCount = uint16_t(bits);
    h->biSizeImage = uint32_t(orv::RowBytes64(w, bits) * uint64_t(ht));
    h->biClrUsed = clrUsed;
}

inline Dib ToDib24(const RgbImage& img) {
    Dib d;
    SetHeader(&d.info.h, img.width, img.height, 24, 256);
    uint64_t stride = orv::RowBytes64(img.width, 24);
    d.pixels.assign(d.info.h.biSizeImage, 0);
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const uint8_t* p = img.at(x, y);
            uint8_t* q = &d.pixels[stride * uint64_t(img.height - 1 - y) + uint64_t(x) * 3];
            q[0] = p[2];
            q[1] = p[1];
            q[2] = p[0];
        }
    return d;
}

// An indexed image at 1, 4 or 8 bits per stored pixel holding the given
// table; pixel values follow a pattern that differs in each quadrant.
inline Dib IndexedDib(int w, int h, int bits, const std::vector<orv::RgbQuad>& table) {
    Dib d;
    uint32_t colours = uint32_t(table.size());
    SetHeader(&d.info.h, w, h, bits, colours);
    for (uint32_t i = 0; i < colours; ++i)
        d.info.colors[i] = table[i];
    uint64_t stride = orv::RowBytes64(w, bits);
    d.pixels.assign(d.info.h.biSizeImage, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t v = uint32_t(x * 7 + y * 3 + x / 5) % colours;
            if (x > w / 2) v = uint32_t(y / 2) % colours;
            uint8_t* row = &d.pixels[stride * uint64_t(h - 1 - y)];
            int bit = x * bits;
            row[bit / 8] |= uint8_t(v << (8 - bits - bit % 8));
        }
    return d;
}

inline std::vector<orv::RgbQuad> ColourTable(int n) {
    std::vector<orv::RgbQuad> t(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        t[size_t(i)] = orv::RgbQuad{uint8_t(i * 11 + (i & 1) * 128), uint8_t(255 - i * 29),
                                    uint8_t(i * 53 + 7), 0};
    return t;
}

inline std::vector<orv::RgbQuad> GreyRamp(int n) {
    std::vector<orv::RgbQuad> t(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        uint8_t v = uint8_t(n > 1 ? i * 255 / (n - 1) : 0);
        t[size_t(i)] = orv::RgbQuad{v, v, v, 0};
    }
    return t;
}

inline unsigned PixelAt(const uint8_t* row, int x, int bits) {
    if (bits == 8) return row[x];
    int bit = x * bits;
    return (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
}

// The picture of rows of rowBits (1, 4, 8 or 24) through the table.
inline RgbImage Picture(const orv::InfoBlock& info, const uint8_t* pixels, int rowBits,
                        bool topDown) {
    const orv::DibHeader& h = info.h;
    RgbImage img(h.biWidth, h.biHeight);
    uint64_t stride = orv::RowBytes64(h.biWidth, rowBits);
    for (int y = 0; y < h.biHeight; ++y) {
        const uint8_t* row = pixels + stride * uint64_t(topDown ? y : h.biHeight - 1 - y);
        for (int x = 0; x < h.biWidth; ++x) {
            uint8_t* p = img.at(x, y);
            if (rowBits == 24) {
                p[0] = row[x * 3 + 2];
                p[1] = row[x * 3 + 1];
                p[2] = row[x * 3];
            } else {
                const orv::RgbQuad& q = info.colors[PixelAt(row, x, rowBits)];
                p[0] = q.rgbRed;
                p[1] = q.rgbGreen;
                p[2] = q.rgbBlue;
            }
        }
    }
    return img;
}

inline RgbImage Picture(const Dib& d) {
    return Picture(d.info, d.pixels.data(), d.info.h.biBitCount, false);
}

// Largest difference of any sample, and the mean difference.
inline int MaxDiff(const RgbImage& a, const RgbImage& b) {
    if (a.width != b.width || a.height != b.height) return 9999;
    int m = 0;
    for (size_t i = 0; i < a.rgb.size(); ++i)
        m = std::max(m, std::abs(a.rgb[i] - b.rgb[i]));
    return m;
}
inline double MeanDiff(const RgbImage& a, const RgbImage& b) {
    if (a.width != b.width || a.height != b.height || a.rgb.empty()) return 9999;
    double s = 0;
    for (size_t i = 0; i < a.rgb.size(); ++i)
        s += std::abs(a.rgb[i] - b.rgb[i]);
    return s / double(a.rgb.size());
}

// What the editor relies on: one committed, private, writable region of at
// least biSizeImage + 6 bytes starting at the buffer. Frees it.
inline std::string BufferProblem(BYTE* pixels, const orv::InfoBlock& info) {
    MEMORY_BASIC_INFORMATION mbi{};
    if (!VirtualQuery(pixels, &mbi, sizeof mbi)) return "VirtualQuery failed";
    if (mbi.AllocationBase != pixels || mbi.BaseAddress != pixels) return "not a region start";
    if (mbi.State != MEM_COMMIT || mbi.Type != MEM_PRIVATE) return "not committed private memory";
    if (mbi.Protect != PAGE_READWRITE) return "not read-write";
    if (mbi.RegionSize < info.h.biSizeImage + 6) return "region too small";
    if (!VirtualFree(pixels, info.h.biSizeImage + 6, MEM_DECOMMIT)) return "decommit failed";
    if (!VirtualFree(pixels, 0, MEM_RELEASE)) return "release failed";
    return "";
}

// Quotes a path for the host's shell.
inline std::string Q(const std::string& path) {
    return "'" + orvtest::HostPath(path) + "'";
}

inline bool Sh(const std::string& command) {
    return orvtest::RunTool(command + " 2>/dev/null") == 0;
}

// Output of a host command, trailing line ends removed.
inline std::string ShOutput(const std::string& command) {
    std::string out = orvtest::TempPath("sh.out");
    if (orvtest::RunTool(command + " > " + Q(out) + " 2>/dev/null") != 0) return "";
    std::vector<uint8_t> b = orvtest::ReadFileBytes(out);
    std::string s(b.begin(), b.end());
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
        s.pop_back();
    DeleteFileA(out.c_str());
    return s;
}

using LoadFn = BYTE* (*)(const char*, HGLOBAL, int);

// One load through an export; the buffer is checked and freed by the owner.
struct Loaded {
    InfoHandle info;
    BYTE* pixels = nullptr;
    orv::InfoBlock header{};
    Loaded(LoadFn load, const std::string& file, int messages = 0) {
        pixels = load(file.c_str(), info.h, messages);
        header = info.get();
    }
    Loaded(const Loaded&) = delete;
    Loaded& operator=(const Loaded&) = delete;
    ~Loaded() {
        if (pixels) VirtualFree(pixels, 0, MEM_RELEASE);
    }
    // Checks the buffer's memory and gives it up.
    std::string release() {
        std::string problem = BufferProblem(pixels, header);
        pixels = nullptr;
        return problem;
    }
};

} // namespace codectest
