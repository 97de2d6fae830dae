#include "msgids.h"
#include "fileio/formats.h"

#include "fileio/codec_link.h"
#include "trifmt.h"

namespace {

constexpr uint64_t Bits(int a) {
    return uint64_t(1) << a;
}
constexpr uint64_t kPaletteBits = Bits(1) | Bits(4) | Bits(8);

// A PNG comes as 24-bit rows whatever its depth; a paletted one says its
// depth (2 bits among them) in biBitCount.
constexpr uint64_t kPngBits = Bits(1) | Bits(2) | Bits(4) | Bits(8) | Bits(24);

// The read failure of a GIF has a message of its own.
constexpr UINT kGifReadFailed = MSG_READ_ERROR;

#if ORV_HAVE_CODECS
constexpr ReadFn kCodecRead[3] = {ReadTopDownFormat, ReadTopDownFormat, ReadPngFormat};
constexpr TopDownLoadFn kJpegLoad = JPEGLoad, kTiffLoad = _TIFFLoad;
#else
constexpr ReadFn kCodecRead[3] = {nullptr, nullptr, nullptr};
constexpr TopDownLoadFn kJpegLoad = nullptr, kTiffLoad = nullptr;
#endif

const FileFormat kFormats[scan::kFormatCount] = {
    {scan::kFormatBmp, "BMP", kPaletteBits | Bits(24), ReadBmpFormat, nullptr, WriteBmp, 0},
    {scan::kFormatGif, "GIF", kPaletteBits, ReadGifFormat, nullptr, WriteGif, kGifReadFailed},
    {scan::kFormatJpeg, "JPEG", Bits(8) | Bits(24), kCodecRead[0], kJpegLoad, WriteJpeg, 0},
    {scan::kFormatPpm, "PPM", Bits(24), ReadTopDownFormat, PPMLoad, WritePpm, 0},
    {scan::kFormatTiff, "TIFF", kPaletteBits | Bits(24), kCodecRead[1], kTiffLoad, WriteTiff, 0},
    {scan::kFormatTga, "TGA", Bits(24), ReadTopDownFormat, TGALoad, WriteTga, 0},
    {scan::kFormatPng, "PNG", kPngBits, kCodecRead[2], nullptr, WritePng, 0},
    {scan::kFormatPcx, "PCX", kPaletteBits | Bits(24), ReadTopDownFormat, PCXLoad, WritePcx, 0},
};

} // namespace

const FileFormat* FindFormat(int code) {
    if (code < scan::kFormatBmp || code > scan::kFormatCount) return nullptr;
    const FileFormat& f = kFormats[code - 1];
    return f.read ? &f : nullptr;
}
