// Cameras store a picture as the sensor saw it and say in an EXIF
// orientation (or the TIFF Orientation tag) how to turn it for viewing. The
// loaders read that value and hand the editor the picture upright, so a
// photograph looks as it did on the camera; what is saved afterwards is the
// upright picture, with no orientation to apply twice.
#pragma once
#include <cstddef>
#include <cstdint>

#include "orv/dibtypes.h"

namespace orvcodec {

// The orientation values: 1 as stored, 2 mirrored left to right, 3 turned
// half round, 4 mirrored top to bottom, 5 transposed (mirrored about the
// top-left to bottom-right diagonal), 6 stored a quarter turn anticlockwise
// (shown turned clockwise), 7 transverse (mirrored about the other
// diagonal), 8 stored a quarter turn clockwise.
constexpr int kOrientationStored = 1;

// The orientation an EXIF block gives: the TIFF structure of a JPEG's APP1
// "Exif" segment (after its six-byte name) or of a PNG's eXIf chunk, in
// either byte order. Only the first directory is read; its offset and every
// entry are checked against the block, and a missing, damaged or out of
// range value gives kOrientationStored.
int ExifOrientation(const uint8_t* tiff, size_t size);

// The orientation of a JPEG APP1 segment's data: ExifOrientation of what
// follows "Exif\0\0", or 0 when the segment is of another kind (XMP, say).
int JpegApp1Orientation(const uint8_t* data, size_t size);

// The orientation held in a PNG file's eXIf chunk, found by walking the
// chunks of the file in memory (each length checked, the chunk's CRC
// verified); kOrientationStored without a sound one.
int PngFileOrientation(const uint8_t* png, size_t size);

// True when the orientation swaps the picture's width and height.
inline bool OrientationTransposes(int orientation) {
    return orientation >= 5 && orientation <= 8;
}

// Turns a decoded picture upright: *pixels holds rows of pixelBits (1, 4, 8
// or 24) bits, top row first, padded to four bytes, h its header. For an
// orientation other than 1 the pixels are written in one pass into a new
// buffer, which replaces *pixels (the old one is released by
// orv::PixDrop(old, *bytes, reused)); the header's width, height and
// biSizeImage and *bytes follow. False, with nothing changed, when the new
// buffer would pass maxBytes or cannot be had.
bool OrientPicture(int orientation, int pixelBits, orv::DibHeader* h, uint8_t** pixels,
                   uint64_t* bytes, bool reused, uint64_t maxBytes);

} // namespace orvcodec
