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
#include "win_dib_fixture.h"

namespace codectest {

using orvtest::BufferProblem;
using orvtest::Dib;
using orvtest::InfoHandle;
using orvtest::Picture;
using orvtest::PixelAt;
using orvtest::RgbImage;
using orvtest::SetHeader;
using orvtest::ToDib24;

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

// Quotes a path for the host's shell.
inline std::string Q(const std::string& path) {
    return "'" + orvtest::HostPath(path) + "'";
}

// A command line with every %o replaced by the quoted output file.
inline std::string WithOutput(std::string command, const std::string& file) {
    for (size_t at; (at = command.find("%o")) != std::string::npos;)
        command.replace(at, 2, Q(file));
    return command;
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
