/*
 * Builds test pictures from arithmetic and fixed-seed noise, so repeated calls with the same size
 * give the same picture. Each maker fills the header first, because the buffer length comes from
 * it, and then writes the rows. The 8-bit picture is computed from a finished 24-bit one, while
 * the flood fill inputs start as a plain grey buffer and have single pixels set in it. No state is
 * kept between calls.
 */
#include "images.h"

#include <cmath>

#include "orv/imagesize.h"

namespace bench {

namespace {

// The state must not be zero, or every later draw would be zero too.
struct Rng { // xorshift32: the same noise on every machine
    uint32_t s = 2463534242u;
    uint32_t next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    }
};

uint8_t Clamp(double v) {
    return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
}

// Fields not set here keep the zeros of Picture's initialiser. biSizeImage counts padded rows: 5
// pixels at 24 bits are 15 bytes, stored as 16.
void SetHeader(orv::InfoBlock& info, int width, int height, int bits) {
    info.h.biSize = 40;
    info.h.biWidth = width;
    info.h.biHeight = height;
    info.h.biPlanes = 1;
    info.h.biBitCount = uint16_t(bits);
    info.h.biSizeImage = uint32_t(orv::RowBytes64(width, bits) * uint64_t(height));
    info.h.biClrUsed = 256;
}

} // namespace

Picture MakePhoto24(int width, int height) {
    Picture p;
    SetHeader(p.info, width, height, 24);
    p.bits.assign(p.info.h.biSizeImage + orv::kPixelSlack, 0);
    size_t stride = size_t(orv::RowBytes64(width, 24));
    Rng rng;
    for (int y = 0; y < height; ++y) {
        uint8_t* row = p.bits.data() + stride * size_t(y);
        double fy = double(y) / height;
        for (int x = 0; x < width; ++x) {
            double fx = double(x) / width;
            double sky = 60 + 150 * fy + 30 * std::sin(fx * 9.0 + fy * 3.0);
            double hill = 128 + 100 * std::sin(fx * 5.0 - fy * 7.0) * std::cos(fy * 4.0);
            double tex = 40 * std::sin(x * 0.07) * std::sin(y * 0.05);
            // Gives -8 to 8. One draw per pixel serves all three channels, so an extra draw or
            // another loop order changes the picture.
            int noise = int(rng.next() % 17) - 8;
            row[x * 3 + 2] = Clamp(sky + tex * 0.5 + noise);              // red
            row[x * 3 + 1] = Clamp(hill + tex + noise * 0.75);            // green
            row[x * 3 + 0] = Clamp(255 - sky * 0.6 + hill * 0.3 + noise); // blue
        }
    }
    return p;
}

Picture MakePhoto8(const Picture& photo24) {
    Picture p;
    int width = photo24.info.h.biWidth, height = photo24.info.h.biHeight;
    SetHeader(p.info, width, height, 8);
    int n = 0;
    // The entry index is r * 42 + g * 6 + b, 252 entries in all; the braces fill blue, green, red,
    // reserved.
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 7; ++g)
            for (int b = 0; b < 6; ++b, ++n)
                p.info.colors[n] = {uint8_t(b * 51), uint8_t(g * 255 / 6), uint8_t(r * 51), 0};
    // Fills entries 252 to 255 with the greys 40, 100, 160 and 220.
    for (int i = 0; n < 256; ++i, ++n) {
        uint8_t v = uint8_t(40 + i * 60);
        p.info.colors[n] = {v, v, v, 0};
    }
    // Nearest entry per 5-6-5 colour: exact enough for a fixed test picture.
    std::vector<uint8_t> nearest(65536);
    // The dropped low bits come back as zeros: key 65535 is looked up as (248, 252, 248) and finds
    // white, entry 251.
    for (int key = 0; key < 65536; ++key) {
        int r = (key >> 11) << 3, g = ((key >> 5) & 63) << 2, b = (key & 31) << 3;
        int best = 0, bestD = 1 << 30;
        for (int i = 0; i < 256; ++i) {
            const orv::RgbQuad& q = p.info.colors[i];
            int d = (q.rgbRed - r) * (q.rgbRed - r) + (q.rgbGreen - g) * (q.rgbGreen - g) +
                    (q.rgbBlue - b) * (q.rgbBlue - b);
            // The strict comparison keeps the lowest index on a tie.
            if (d < bestD) bestD = d, best = i;
        }
        nearest[key] = uint8_t(best);
    }
    p.bits.assign(p.info.h.biSizeImage + orv::kPixelSlack, 0);
    size_t s24 = size_t(orv::RowBytes64(width, 24)), s8 = size_t(orv::RowBytes64(width, 8));
    for (int y = 0; y < height; ++y) {
        const uint8_t* in = photo24.bits.data() + s24 * size_t(y);
        uint8_t* out = p.bits.data() + s8 * size_t(y);
        for (int x = 0; x < width; ++x) {
            // Must pack as the table loop unpacks: red 200, green 100, blue 50 give 25, 25, 6 and
            // key 52006.
            int key = ((in[x * 3 + 2] >> 3) << 11) | ((in[x * 3 + 1] >> 2) << 5) | (in[x * 3] >> 3);
            out[x] = nearest[key];
        }
    }
    return p;
}

// Rows are hashed in memory order whatever the sign of the height, so the same picture stored the
// other way up generally gives another sum.
uint64_t PixelChecksum(const orv::InfoBlock& info, const uint8_t* bits) {
    uint64_t h = 1469598103934665603ull;
    int height = info.h.biHeight < 0 ? -info.h.biHeight : info.h.biHeight;
    size_t stride = size_t(orv::RowBytes64(info.h.biWidth, info.h.biBitCount));
    size_t used = (size_t(info.h.biWidth) * info.h.biBitCount + 7) / 8;
    for (int y = 0; y < height; ++y)
        for (size_t i = 0; i < used; ++i) {
            h ^= bits[stride * size_t(y) + i];
            h *= 1099511628211ull;
        }
    return h;
}

namespace {

Picture Blank24(int width, int height, uint8_t grey) {
    Picture p;
    SetHeader(p.info, width, height, 24);
    p.bits.assign(size_t(p.info.h.biSizeImage) + orv::kPixelSlack, grey);
    return p;
}

// y counts from the top, so y = 0 lands in the last stored row. Coordinates are not checked;
// callers must stay inside the picture.
void Put(Picture& p, int x, int y, uint8_t grey) {
    const size_t row = size_t(orv::RowBytes64(p.info.h.biWidth, 24));
    uint8_t* px = p.bits.data() + size_t(p.info.h.biHeight - 1 - y) * row + size_t(x) * 3;
    px[0] = px[1] = px[2] = grey;
}

} // namespace

Picture MakeFloodFlat(int width, int height) {
    Picture p = Blank24(width, height, 200);
    Rng rng;
    for (int i = 0; i < 400; ++i) {
        // Width and height must both exceed 20. At width 100, x0 runs from 10 to 89 and an island
        // ends at column 97 at most.
        const int x0 = int(rng.next() % uint32_t(width - 20)) + 10;
        const int y0 = int(rng.next() % uint32_t(height - 20)) + 10;
        for (int y = y0; y < y0 + 6; ++y)
            for (int x = x0; x < x0 + 9; ++x)
                Put(p, x, y, 20);
    }
    return p;
}

// Depth-first walk with an explicit stack. A cell is marked when pushed, so it is pushed only once
// and the corridors form a tree without loops. Both sides must be at least 3 for a first cell to
// exist.
Picture MakeMaze(int width, int height) {
    Picture p = Blank24(width, height, 0);
    // Cell (cx, cy) sits at pixel (2cx + 1, 2cy + 1): width 7 gives cells in columns 1, 3 and 5.
    const int cellsX = (width - 1) / 2, cellsY = (height - 1) / 2;
    std::vector<uint8_t> seen(size_t(cellsX) * cellsY, 0);
    std::vector<uint32_t> stack = {0};
    seen[0] = 1;
    Put(p, 1, 1, 255);
    Rng rng;
    static const int kDirs[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    while (!stack.empty()) {
        const int cx = int(stack.back() % uint32_t(cellsX)),
                  cy = int(stack.back() / uint32_t(cellsX));
        int choices[4], n = 0;
        for (int d = 0; d < 4; ++d) {
            const int nx = cx + kDirs[d][0], ny = cy + kDirs[d][1];
            if (nx >= 0 && ny >= 0 && nx < cellsX && ny < cellsY && !seen[size_t(ny) * cellsX + nx])
                choices[n++] = d;
        }
        // At a dead end, back up to the previous cell, which may still have unseen neighbours.
        if (!n) {
            stack.pop_back();
            continue;
        }
        const int d = choices[rng.next() % uint32_t(n)];
        const int nx = cx + kDirs[d][0], ny = cy + kDirs[d][1];
        seen[size_t(ny) * cellsX + nx] = 1;
        // Opens the wall between the cells: going right from cell (0, 0) whitens (2, 1), then (3,
        // 1).
        Put(p, cx * 2 + 1 + kDirs[d][0], cy * 2 + 1 + kDirs[d][1], 255);
        Put(p, nx * 2 + 1, ny * 2 + 1, 255);
        stack.push_back(uint32_t(ny) * uint32_t(cellsX) + uint32_t(nx));
    }
    return p;
}

} // namespace bench
