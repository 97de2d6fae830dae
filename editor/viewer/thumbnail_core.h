// A thumbnail without a window system: how far a picture is halved to fit
// its tile, where it sits on the tile, and the tile itself (a grey square
// with a raised frame around the sunken, sampled picture). Tested natively.
#pragma once
#include <cstddef>
#include <cstdint>

namespace scan {

// The tile size the viewer accepts; anything else becomes the default.
constexpr int kTileMin = 10, kTileMax = 500, kTileDefault = 100;
int ClampTileSide(int side);

// The reduced picture inside a tile of tileWidth x tileHeight: width x
// height after halving, the label's factor (halvings + 1) and the offset of
// its bottom-left corner from the tile's bottom-left corner.
struct ThumbnailFit {
    int width = 0, height = 0;
    int factor = 1;
    int offsetX = 0, offsetY = 0;
};

// Halves both sides (a side of 4 or less stays) until the picture fits the
// tile. The tile sides are clamped to kTileMin..kTileMax first; a picture
// smaller than the tile is not halved and is centred.
ThumbnailFit FitThumbnail(int pictureWidth, int pictureHeight, int tileWidth, int tileHeight);

// Bytes of a 24-bit tile: rows of 3 x width padded to 4 bytes.
size_t TileBytes(int tileWidth, int tileHeight);

// Grey of the empty tile, and the frame's dark and light grey.
constexpr uint8_t kTileGrey = 190, kFrameDark = 128, kFrameLight = 255;

// Fills tile (TileBytes(tileWidth, tileHeight) bytes, bottom-up rows) with
// the thumbnail of the 24-bit bottom-up picture: every pixel of the reduced
// picture is the source pixel at column x * pictureWidth / width and memory
// row y * pictureHeight / height (the first pixel of the block it stands
// for, counted from the bottom-left); its left column and top row are dark,
// its right column and bottom row light; then the tile's own frame: right
// column and bottom row dark, left column and top row light. rowBytes is
// the source row length in bytes.
void DrawThumbnail(const uint8_t* picture, int pictureWidth, int pictureHeight, size_t rowBytes,
                   const ThumbnailFit& fit, int tileWidth, int tileHeight, uint8_t* tile);

// The tile drawn when even the stop picture cannot be read: the grey tile
// with its frame and a dark red cross.
void DrawPlaceholderTile(int tileWidth, int tileHeight, uint8_t* tile);

} // namespace scan
