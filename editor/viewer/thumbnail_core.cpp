#include "viewer/thumbnail_core.h"

#include <cstring>
#include <initializer_list>

namespace scan {
namespace {

size_t TileRowBytes(int tileWidth) {
    return (size_t(tileWidth) * 3 + 3) & ~size_t(3);
}

void SetPixel(uint8_t* tile, size_t rowBytes, int x, int y, uint8_t grey) {
    uint8_t* p = tile + size_t(y) * rowBytes + size_t(x) * 3;
    p[0] = p[1] = p[2] = grey;
}

// The raised frame around the whole tile: dark right column and bottom row,
// light left column and top row (light wins the two corners they share).
void DrawTileFrame(int w, int h, size_t rowBytes, uint8_t* tile) {
    for (int x = 0; x < w; ++x)
        SetPixel(tile, rowBytes, x, 0, kFrameDark);
    for (int y = 0; y < h; ++y)
        SetPixel(tile, rowBytes, w - 1, y, kFrameDark);
    for (int x = 0; x < w; ++x)
        SetPixel(tile, rowBytes, x, h - 1, kFrameLight);
    for (int y = 0; y < h; ++y)
        SetPixel(tile, rowBytes, 0, y, kFrameLight);
}

} // namespace

int ClampTileSide(int side) {
    return side < kTileMin || side > kTileMax ? kTileDefault : side;
}

ThumbnailFit FitThumbnail(int pictureWidth, int pictureHeight, int tileWidth, int tileHeight) {
    const int tw = ClampTileSide(tileWidth), th = ClampTileSide(tileHeight);
    ThumbnailFit fit;
    int w = pictureWidth < 1 ? 1 : pictureWidth;
    int h = pictureHeight < 1 ? 1 : pictureHeight;
    // Ends: a side above the tile (at least 10) is above 4, so it halves.
    while (w > tw || h > th) {
        if (w > 4) w /= 2;
        if (h > 4) h /= 2;
        ++fit.factor;
    }
    fit.width = w;
    fit.height = h;
    fit.offsetX = (tw - w) / 2;
    fit.offsetY = (th - h) / 2;
    return fit;
}

size_t TileBytes(int tileWidth, int tileHeight) {
    return TileRowBytes(ClampTileSide(tileWidth)) * size_t(ClampTileSide(tileHeight));
}

void DrawThumbnail(const uint8_t* picture, int pictureWidth, int pictureHeight, size_t rowBytes,
                   const ThumbnailFit& fit, int tileWidth, int tileHeight, uint8_t* tile) {
    const int tw = ClampTileSide(tileWidth), th = ClampTileSide(tileHeight);
    const size_t tileRow = TileRowBytes(tw);
    std::memset(tile, kTileGrey, tileRow * size_t(th));
    const int w = fit.width, h = fit.height;
    if (w >= 1 && h >= 1 && w <= tw && h <= th && fit.offsetX >= 0 && fit.offsetY >= 0 &&
        fit.offsetX + w <= tw && fit.offsetY + h <= th && pictureWidth >= 1 && pictureHeight >= 1) {
        // Exact integer positions: an accumulated floating step drifts by a
        // pixel where the true position is a whole number.
        size_t column[kTileMax];
        for (int x = 0; x < w; ++x)
            column[x] = size_t(int64_t(x) * pictureWidth / w) * 3;
        for (int y = 0; y < h; ++y) {
            const uint8_t* src = picture + size_t(int64_t(y) * pictureHeight / h) * rowBytes;
            uint8_t* out = tile + size_t(fit.offsetY + y) * tileRow + size_t(fit.offsetX) * 3;
            for (int x = 0; x < w; ++x) {
                const uint8_t* s = src + column[x];
                out[3 * x] = s[0];
                out[3 * x + 1] = s[1];
                out[3 * x + 2] = s[2];
            }
            // The sunken picture: light right column and bottom row, dark
            // left column and top row (dark wins where they meet).
            const uint8_t edge = y == h - 1 ? kFrameDark : y == 0 ? kFrameLight : 0;
            if (edge) std::memset(out, edge, size_t(w) * 3);
            std::memset(out + size_t(w - 1) * 3, y == h - 1 ? kFrameDark : kFrameLight, 3);
            std::memset(out, kFrameDark, 3);
        }
    }
    DrawTileFrame(tw, th, tileRow, tile);
}

void DrawPlaceholderTile(int tileWidth, int tileHeight, uint8_t* tile) {
    const int tw = ClampTileSide(tileWidth), th = ClampTileSide(tileHeight);
    const size_t tileRow = TileRowBytes(tw);
    std::memset(tile, kTileGrey, tileRow * size_t(th));
    const int side = (tw < th ? tw : th) / 2;
    const int x0 = (tw - side) / 2, y0 = (th - side) / 2;
    for (int i = 0; i < side; ++i)
        for (int t = 0; t < 3 && i + t < side; ++t) {
            for (int x : {x0 + i + t, x0 + side - 1 - i - t}) {
                uint8_t* p = tile + size_t(y0 + i) * tileRow + size_t(x) * 3;
                p[0] = 0;
                p[1] = 0;
                p[2] = 160;
            }
        }
    DrawTileFrame(tw, th, tileRow, tile);
}

} // namespace scan
