#include "tiff_codec.h"

#include "orientation.h"
#include "tiff_lzw.h"

#include <tiffio.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "orv/fileio.h"
#include "orv/pixbuf.h"

namespace orvcodec {

namespace {

// libtiff reports through handlers; the global ones would print to standard
// error, so they are switched off and each file gets its own, which keeps the
// first error for the caller.
void SilenceGlobalHandlers() {
    // Once per process, also when the viewer's loaders open files on
    // several threads at the same time.
    static const bool done = [] {
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
        return true;
    }();
    (void)done;
}

int OnError(TIFF*, void* user, const char* module, const char* fmt, va_list ap) {
    char detail[200];
    std::vsnprintf(detail, sizeof detail, fmt, ap);
    char text[240];
    std::snprintf(text, sizeof text, "%s: %s", module ? module : "TIFF", detail);
    static_cast<CodecError*>(user)->say(
        "The TIFF file is damaged or of a kind that cannot be read.", text);
    return 1;
}

int OnWarning(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

// A TIFF handle over the bytes of a file to read, mapped or in memory.
struct MemFile {
    const uint8_t* data = nullptr;
    uint64_t size = 0;
    uint64_t pos = 0;
};

tmsize_t MemRead(thandle_t h, void* buf, tmsize_t n) {
    MemFile* f = static_cast<MemFile*>(h);
    if (n <= 0 || f->pos >= f->size) return 0;
    uint64_t take = uint64_t(n) < f->size - f->pos ? uint64_t(n) : f->size - f->pos;
    std::memcpy(buf, f->data + f->pos, size_t(take));
    f->pos += take;
    return tmsize_t(take);
}

tmsize_t NoWrite(thandle_t, void*, tmsize_t) {
    return -1;
}

toff_t MemSeek(thandle_t h, toff_t off, int whence) {
    MemFile* f = static_cast<MemFile*>(h);
    uint64_t base = whence == SEEK_CUR ? f->pos : whence == SEEK_END ? f->size : 0;
    uint64_t target = base + off;
    if (target > orv::kMaxImageBytes * 2) return toff_t(-1);
    f->pos = target;
    return target;
}

int NoClose(thandle_t) {
    return 0;
}

toff_t MemSize(thandle_t h) {
    return static_cast<MemFile*>(h)->size;
}

int MemMap(thandle_t h, void** base, toff_t* size) {
    MemFile* f = static_cast<MemFile*>(h);
    *base = const_cast<uint8_t*>(f->data);
    *size = f->size;
    return 1;
}

int NoMap(thandle_t, void**, toff_t*) {
    return 0;
}

void NoUnmap(thandle_t, void*, toff_t) {}

// A TIFF handle writing straight into the new file (a temporary one until
// the save commits): strips go out as they are coded, so a save holds no
// copy of the whole file. libtiff seeks back only to link the directory.
struct FileSink {
    orv::SafeWriter* out = nullptr;
    uint64_t pos = 0;
    uint64_t size = 0; // bytes written so far, for seeks from the end
};

tmsize_t NoRead(thandle_t, void*, tmsize_t) {
    return -1;
}

tmsize_t SinkWrite(thandle_t h, void* buf, tmsize_t n) {
    FileSink* f = static_cast<FileSink*>(h);
    if (n < 0 || f->pos + uint64_t(n) > orv::kMaxImageBytes * 2) return -1;
    f->out->write(buf, size_t(n));
    if (!f->out->ok()) return -1;
    f->pos += uint64_t(n);
    if (f->pos > f->size) f->size = f->pos;
    return n;
}

toff_t SinkSeek(thandle_t h, toff_t off, int whence) {
    FileSink* f = static_cast<FileSink*>(h);
    uint64_t base = whence == SEEK_CUR ? f->pos : whence == SEEK_END ? f->size : 0;
    uint64_t target = base + off;
    if (target > orv::kMaxImageBytes * 2) return toff_t(-1);
    // Most seeks name the place the writer is at already.
    if (target != f->pos && !f->out->seek(target)) return toff_t(-1);
    f->pos = target;
    return target;
}

toff_t SinkSize(thandle_t h) {
    return static_cast<FileSink*>(h)->size;
}

TIFF* OpenHandle(thandle_t h, const char* mode, bool reading, CodecError* err, uint64_t maxBytes) {
    SilenceGlobalHandlers();
    TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
    if (!opts) return nullptr;
    TIFFOpenOptionsSetErrorHandlerExtR(opts, OnError, err);
    TIFFOpenOptionsSetWarningHandlerExtR(opts, OnWarning, nullptr);
    // No single block the library allocates for a file may exceed what a
    // picture may take.
    TIFFOpenOptionsSetMaxSingleMemAlloc(opts, tmsize_t(maxBytes));
    TIFF* tif = reading ? TIFFClientOpenExt("image", mode, h, MemRead, NoWrite, MemSeek, NoClose,
                                            MemSize, MemMap, NoUnmap, opts)
                        : TIFFClientOpenExt("image", mode, h, NoRead, SinkWrite, SinkSeek, NoClose,
                                            SinkSize, NoMap, NoUnmap, opts);
    TIFFOpenOptionsFree(opts);
    return tif;
}

// How stored samples become the rows of the loaded image.
enum RowKind {
    kCopy,      // 1, 4 or 8 bits of one sample: bytes as they are
    kTwoToFour, // 2-bit samples widened to 4-bit nibbles
    kGrey16,    // 16-bit grey rounded to 8 bits
    kFirstOf2,  // 8-bit grey with an extra sample: the grey byte
    kRgbToBgr,  // 8-bit RGB with or without extra samples
};

struct RowPlan {
    RowKind kind;
    int samples;        // per pixel, as stored
    uint64_t pixelBits; // bits of one stored pixel, every sample (up to 65535 x 65535)
    uint64_t stride;    // of the loaded image
    uint32_t width;
    uint8_t* pixels;
    uint64_t maxBytes; // cap of every working buffer
};

void ConvertRow(const RowPlan& p, const uint8_t* in, uint64_t inBytes, uint32_t y) {
    uint8_t* out = p.pixels + p.stride * y;
    switch (p.kind) {
    case kCopy:
        std::memcpy(out, in, size_t(inBytes < p.stride ? inBytes : p.stride));
        break;
    case kTwoToFour:
        for (uint32_t x = 0; x < p.width; ++x) {
            unsigned v = (in[x / 4] >> (6 - 2 * (x % 4))) & 3;
            out[x / 2] |= uint8_t(x % 2 ? v : v << 4);
        }
        break;
    case kGrey16:
        for (uint32_t x = 0; x < p.width; ++x) {
            uint16_t v;
            std::memcpy(&v, in + 2 * x, 2);
            out[x] = uint8_t((uint32_t(v) * 255 + 32767) / 65535);
        }
        break;
    case kFirstOf2:
        for (uint32_t x = 0; x < p.width; ++x)
            out[x] = in[x * p.samples];
        break;
    case kRgbToBgr:
        if (p.samples == 3) {
            SwapRedBlue(in, out, p.width);
            break;
        }
        for (uint32_t x = 0; x < p.width; ++x, in += p.samples, out += 3) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
        }
        break;
    }
}

// Copies bits [0, count) of src, first bit the high bit of its first byte,
// to dst starting at bit dstBit, leaving every other bit of dst as it is.
// Tiles of 1-, 2- and 4-bit pixels need not start on a byte of the row: a
// tile width is any multiple of 16 by the standard, but readers meet files
// with other widths, and libtiff reads them.
void PutBits(uint8_t* dst, uint64_t dstBit, const uint8_t* src, uint64_t count) {
    uint8_t* out = dst + dstBit / 8;
    unsigned shift = unsigned(dstBit % 8);
    if (shift == 0) {
        size_t whole = size_t(count / 8);
        std::memcpy(out, src, whole);
        unsigned rest = unsigned(count % 8);
        if (rest) {
            uint8_t mask = uint8_t(0xFF00u >> rest);
            out[whole] = uint8_t((out[whole] & ~mask) | (src[whole] & mask));
        }
        return;
    }
    // Each source byte lands across two destination bytes: placed in a
    // 16-bit window whose high byte is out[0].
    for (uint64_t done = 0; done < count; done += 8, ++src, ++out) {
        unsigned take = count - done < 8 ? unsigned(count - done) : 8;
        unsigned mask = ((0xFF00u >> take) & 0xFFu) << (8 - shift);
        unsigned bits = (unsigned(*src) << (8 - shift)) & mask;
        out[0] = uint8_t((out[0] & ~(mask >> 8)) | (bits >> 8));
        // Only bits that belong to the copy go to out[1], so a copy that
        // ends inside out[0] never touches the byte after it.
        if (mask & 0xFFu) out[1] = uint8_t((out[1] & ~mask) | (bits & 0xFFu));
    }
}

// Reads every stored row of a contiguous image, stripped or tiled, through
// ConvertRow. Any strip or tile that cannot be decoded fails the read.
bool ReadRows(TIFF* tif, const RowPlan& plan, uint32_t height) {
    uint64_t scanline = uint64_t(TIFFScanlineSize64(tif));
    if (scanline == 0) return false;
    if (!TIFFIsTiled(tif)) {
        uint32_t rps = 0;
        TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rps);
        if (rps == 0 || rps > height) rps = height;
        uint64_t stripBytes = scanline * rps;
        if (stripBytes > plan.maxBytes) return false;
        // When the stored rows have the loaded layout (no padding, no extra
        // samples) strips are decoded straight into the picture and converted
        // in place: no second copy of every row.
        bool direct = scanline == plan.stride &&
                      (plan.kind == kCopy || (plan.kind == kRgbToBgr && plan.samples == 3));
        std::vector<uint8_t> strip;
        if (!direct && !TryResize(&strip, size_t(stripBytes))) return false;
        PageWarmer warm{plan.pixels, plan.stride * height};
        for (uint32_t row = 0; row < height; row += rps) {
            uint32_t rows = height - row < rps ? height - row : rps;
            warm.ahead(plan.stride * (row + rows));
            uint8_t* into = direct ? plan.pixels + plan.stride * row : strip.data();
            tmsize_t got = TIFFReadEncodedStrip(tif, TIFFComputeStrip(tif, row, 0), into,
                                                tmsize_t(scanline * rows));
            if (got < 0 || uint64_t(got) < scanline * rows) return false;
            if (direct) {
                if (plan.kind == kRgbToBgr) SwapRedBlue(into, into, size_t(plan.width) * rows);
                continue;
            }
            for (uint32_t r = 0; r < rows; ++r)
                ConvertRow(plan, strip.data() + scanline * r, scanline, row + r);
        }
        return true;
    }
    uint32_t tw = 0, th = 0;
    TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tw);
    TIFFGetField(tif, TIFFTAG_TILELENGTH, &th);
    uint64_t tileRow = uint64_t(TIFFTileRowSize64(tif));
    uint64_t tileBytes = uint64_t(TIFFTileSize64(tif));
    const uint64_t pixelBits = plan.pixelBits;
    if (tw == 0 || th == 0 || tileRow == 0 || tileBytes < tileRow * th) return false;
    // Each tile row and each picture row must hold the pixels copied from it.
    if (tileRow * 8 < pixelBits * tw || scanline * 8 < pixelBits * plan.width) return false;
    if (tileBytes > plan.maxBytes || scanline * th > plan.maxBytes) return false;
    uint32_t width = plan.width;
    std::vector<uint8_t> tile, band;
    if (!TryResize(&tile, size_t(tileBytes)) || !TryResize(&band, size_t(scanline * th)))
        return false;
    PageWarmer warm{plan.pixels, plan.stride * height};
    for (uint32_t y = 0; y < height; y += th) {
        uint32_t rows = height - y < th ? height - y : th;
        warm.ahead(plan.stride * (y + rows));
        for (uint32_t x = 0; x < width; x += tw) {
            if (TIFFReadTile(tif, tile.data(), x, y, 0, 0) < 0) return false;
            uint32_t cols = width - x < tw ? width - x : tw;
            for (uint32_t r = 0; r < rows; ++r)
                PutBits(band.data() + scanline * r, uint64_t(x) * pixelBits,
                        tile.data() + tileRow * r, uint64_t(cols) * pixelBits);
        }
        for (uint32_t r = 0; r < rows; ++r)
            ConvertRow(plan, band.data() + scanline * r, scanline, y + r);
    }
    return true;
}

uint8_t Colour16(uint16_t v, bool eightBit) {
    return eightBit ? uint8_t(v) : uint8_t((uint32_t(v) * 255 + 32767) / 65535);
}

// Palette entries: 16-bit per channel by the standard, but some writers
// store 8-bit values; a map with no value above 255 is taken as one of those.
bool ReadColourMap(TIFF* tif, int entries, orv::InfoBlock* info) {
    uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
    if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &r, &g, &b) || !r || !g || !b) return false;
    bool eightBit = true;
    for (int i = 0; i < entries; ++i)
        if (r[i] > 255 || g[i] > 255 || b[i] > 255) eightBit = false;
    for (int i = 0; i < entries; ++i)
        info->colors[i] = orv::RgbQuad{Colour16(b[i], eightBit), Colour16(g[i], eightBit),
                                       Colour16(r[i], eightBit), 0};
    return true;
}

// The RGBA interface multiplies colour by an unassociated alpha, which would
// darken every partly transparent pixel, while the loaded picture has no
// alpha to undo it: alpha is dropped and the colour kept as stored, as for
// every other file. Marked as associated, the first extra sample is passed
// through untouched and the colour samples come out as they are stored.
void KeepStoredColour(TIFF* tif) {
    uint16_t count = 0;
    uint16_t* kinds = nullptr;
    if (!TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &count, &kinds) || count == 0 || !kinds ||
        kinds[0] != EXTRASAMPLE_UNASSALPHA)
        return;
    uint16_t marked[8];
    if (count > 8) count = 8;
    for (uint16_t i = 0; i < count; ++i)
        marked[i] = kinds[i];
    marked[0] = EXTRASAMPLE_ASSOCALPHA;
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, count, marked);
}

// Everything libtiff's RGBA interface understands (CMYK, 16-bit colour,
// separate planes, old-style JPEG, YCbCr without the JPEG codec...) as 24 bits.
// The raster is asked for in the file's own orientation, so that it holds
// the rows as stored: the caller turns the picture upright, for all eight
// orientations alike (the library itself only mirrors).
uint8_t* ReadThroughRgba(TIFF* tif, orv::InfoBlock* result, uint32_t w, uint32_t h,
                         uint16_t orientation, uint64_t* bytes, uint64_t maxBytes,
                         CodecError* err) {
    char why[1024] = {};
    if (!TIFFRGBAImageOK(tif, why)) {
        err->say("The TIFF file is of a kind that cannot be read.", why);
        return nullptr;
    }
    if (uint64_t(w) * h * 4 > maxBytes || !SetLoadedHeader(&result->h, w, h, 24, 256)) {
        err->say("The picture is too large.");
        return nullptr;
    }
    KeepStoredColour(tif);
    // Not zero-filled, since a small file may claim a large picture: a read
    // that succeeds sets every pixel, and any damage stops and fails it.
    std::unique_ptr<uint32_t[]> raster(new (std::nothrow) uint32_t[size_t(w) * h]);
    if (!raster) {
        err->say("Not enough memory for the picture.");
        return nullptr;
    }
    if (!TIFFReadRGBAImageOriented(tif, w, h, raster.get(), orientation, 1)) {
        err->say("The TIFF file cannot be read.");
        return nullptr;
    }
    *bytes = result->h.biSizeImage;
    uint8_t* pixels = orv::PixAlloc(*bytes);
    if (!pixels) {
        err->say("Not enough memory for the picture.");
        return nullptr;
    }
    uint64_t stride = orv::RowBytes64(w, 24);
    for (uint32_t y = 0; y < h; ++y) {
        const uint32_t* in = raster.get() + size_t(w) * y;
        uint8_t* out = pixels + stride * y;
        for (uint32_t x = 0; x < w; ++x, out += 3) {
            out[0] = uint8_t(TIFFGetB(in[x]));
            out[1] = uint8_t(TIFFGetG(in[x]));
            out[2] = uint8_t(TIFFGetR(in[x]));
        }
    }
    return pixels;
}

uint8_t* ReadImage(TIFF* tif, orv::InfoBlock* info, uint64_t maxBytes, CodecError* err) {
    uint32_t w = 0, h = 0;
    uint16_t bps = 1, spp = 1, photometric = 0xFFFF, planar = PLANARCONFIG_CONTIG;
    uint16_t format = SAMPLEFORMAT_UINT, compression = COMPRESSION_NONE;
    if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w) || !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h)) {
        err->say("The TIFF file has no picture size.");
        return nullptr;
    }
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bps);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &format);
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
    // The library keeps only values 1-8 of the tag.
    uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &orientation);
    if (orientation < ORIENTATION_TOPLEFT || orientation > ORIENTATION_LEFTBOT)
        orientation = ORIENTATION_TOPLEFT;
    uint64_t check = 0;
    if (!orv::ImageBytes(w, h, 24, &check)) {
        err->say("The picture is too large.");
        return nullptr;
    }

    orv::InfoBlock result = *info;
    bool contiguous = planar == PLANARCONFIG_CONTIG || spp == 1;
    bool unsignedInts = format == SAMPLEFORMAT_UINT;
    bool grey = photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE;
    bool whiteIsZero = photometric == PHOTOMETRIC_MINISWHITE;
    RowPlan plan{kCopy, spp, uint64_t(bps) * spp, 0, w, nullptr, maxBytes};
    int bits = 0;
    if (contiguous && unsignedInts && compression != COMPRESSION_OJPEG) {
        if (grey && spp == 1 && (bps == 1 || bps == 2 || bps == 4 || bps == 8)) {
            bits = bps == 1 ? 1 : bps <= 4 ? 4 : 8;
            plan.kind = bps == 2 ? kTwoToFour : kCopy;
            GreyTable(&result, 1 << bps, whiteIsZero);
        } else if (grey && spp == 1 && bps == 16) {
            bits = 8;
            plan.kind = kGrey16;
            GreyTable(&result, 256, whiteIsZero);
        } else if (grey && spp == 2 && bps == 8) {
            bits = 8;
            plan.kind = kFirstOf2;
            GreyTable(&result, 256, whiteIsZero);
        } else if (photometric == PHOTOMETRIC_PALETTE && spp == 1 &&
                   (bps == 1 || bps == 2 || bps == 4 || bps == 8)) {
            bits = bps == 1 ? 1 : bps <= 4 ? 4 : 8;
            plan.kind = bps == 2 ? kTwoToFour : kCopy;
            if (!ReadColourMap(tif, 1 << bps, &result)) {
                err->say("The TIFF palette is missing.");
                return nullptr;
            }
        } else if (photometric == PHOTOMETRIC_RGB && spp >= 3 && bps == 8) {
            bits = 24;
            plan.kind = kRgbToBgr;
        } else if (photometric == PHOTOMETRIC_YCBCR && compression == COMPRESSION_JPEG &&
                   spp == 3 && bps == 8) {
            // The JPEG codec converts to RGB itself, whole strips at a time.
            TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
            bits = 24;
            plan.kind = kRgbToBgr;
        }
    }
    uint64_t bytes = 0;
    uint8_t* pixels = nullptr;
    if (bits == 0) {
        bits = 24;
        pixels = ReadThroughRgba(tif, &result, w, h, orientation, &bytes, maxBytes, err);
    } else {
        uint32_t clrUsed = bits == 24 ? 256 : bits == 1 ? 2 : bits == 4 ? 16 : 256;
        if (!SetLoadedHeader(&result.h, w, h, bits, clrUsed) || result.h.biSizeImage > maxBytes) {
            err->say("The picture is too large.");
            return nullptr;
        }
        bytes = result.h.biSizeImage;
        pixels = orv::PixAlloc(bytes);
        if (!pixels) err->say("Not enough memory for the picture.");
        plan.stride = orv::RowBytes64(w, bits);
        plan.pixels = pixels;
        if (pixels && !ReadRows(tif, plan, h)) {
            err->say("The TIFF picture data is damaged or cut short.");
            orv::PixFree(pixels, bytes);
            pixels = nullptr;
        }
    }
    if (pixels && !OrientPicture(orientation, bits, &result.h, &pixels, &bytes, false, maxBytes)) {
        err->say("There is not enough memory to turn the picture upright.");
        orv::PixFree(pixels, bytes);
        pixels = nullptr;
    }
    if (pixels) *info = result;
    return pixels;
}

// The photometric interpretation and colour map a 1-, 4- or 8-bit image is
// written with: black/white tables as bilevel, the identity grey table as
// grey, anything else as a palette.
struct IndexedForm {
    uint16_t photometric;
    uint16_t red[256], green[256], blue[256];
};

void ChooseIndexedForm(const orv::InfoBlock& info, bool ccitt, IndexedForm* f) {
    int bits = info.h.biBitCount;
    const orv::RgbQuad* c = info.colors;
    auto is = [](const orv::RgbQuad& q, int v) {
        return q.rgbRed == v && q.rgbGreen == v && q.rgbBlue == v;
    };
    auto lum = [](const orv::RgbQuad& q) { return 3 * q.rgbRed + 6 * q.rgbGreen + q.rgbBlue; };
    if (bits == 1 && is(c[0], 0) && is(c[1], 255)) {
        f->photometric = PHOTOMETRIC_MINISBLACK;
    } else if (bits == 1 && is(c[0], 255) && is(c[1], 0)) {
        f->photometric = PHOTOMETRIC_MINISWHITE;
    } else if (bits == 1 && ccitt) {
        // Fax codings are black and white by definition: the darker entry is black.
        f->photometric = lum(c[0]) <= lum(c[1]) ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_MINISWHITE;
    } else if (bits == 8 && IsGreyRamp(info)) {
        f->photometric = PHOTOMETRIC_MINISBLACK;
    } else {
        f->photometric = PHOTOMETRIC_PALETTE;
        for (int i = 0; i < (1 << bits); ++i) {
            f->red[i] = uint16_t(c[i].rgbRed * 257);
            f->green[i] = uint16_t(c[i].rgbGreen * 257);
            f->blue[i] = uint16_t(c[i].rgbBlue * 257);
        }
    }
}

bool WriteImage(TIFF* tif, const orv::InfoBlock& info, const uint8_t* pixels, int scheme) {
    const orv::DibHeader& h = info.h;
    int bits = h.biBitCount;
    bool ccitt = scheme == COMPRESSION_CCITTRLE || scheme == COMPRESSION_CCITTRLEW ||
                 scheme == COMPRESSION_CCITTFAX3 || scheme == COMPRESSION_CCITTFAX4;
    uint32_t w = uint32_t(h.biWidth), height = uint32_t(h.biHeight);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, uint16_t(scheme));
    if (bits == 24) {
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    } else {
        IndexedForm form;
        ChooseIndexedForm(info, ccitt, &form);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bits);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, form.photometric);
        if (form.photometric == PHOTOMETRIC_PALETTE)
            TIFFSetField(tif, TIFFTAG_COLORMAP, form.red, form.green, form.blue);
    }
    bool lzw = scheme == COMPRESSION_LZW;
    // Colour and grey samples are written as differences from their left
    // neighbour, which roughly halves what LZW has to code in a photograph;
    // palette indices have no such order and stay as they are.
    bool predict = lzw && (bits == 24 || (bits == 8 && IsGreyRamp(info)));
    if (predict) TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    uint64_t scanline = uint64_t(TIFFScanlineSize64(tif));
    if (scanline == 0) return false;
    // libtiff's word-aligned RLE coder loses the alignment between rows, so
    // that its own decoder misreads the second row on; with one row per strip
    // every row starts a fresh strip. LZW strips of about 64 KB keep the
    // coder's per-strip set-up small and still let a reader fetch any band
    // without decoding the whole picture.
    uint32_t rowsPerStrip = TIFFDefaultStripSize(tif, 0);
    if (scheme == COMPRESSION_CCITTRLEW) rowsPerStrip = 1;
    if (lzw) rowsPerStrip = uint32_t(scanline >= 65536 ? 1 : 65536 / scanline);
    if (rowsPerStrip == 0 || rowsPerStrip > height) rowsPerStrip = height;
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);

    // Whole strips are assembled in a buffer of their own: libtiff works on
    // what it is handed (prediction, byte swapping), and the caller's pixels
    // must stay as they are. Rows go in top first, without the DIB padding.
    uint64_t stride = orv::RowBytes64(w, bits);
    uint64_t copy = scanline < stride ? scanline : stride;
    std::vector<uint8_t> strip, coded;
    if (!TryResize(&strip, size_t(scanline * rowsPerStrip))) return false;
    const int samples = bits == 24 ? 3 : 1;
    for (uint32_t y = 0; y < height; y += rowsPerStrip) {
        uint32_t rows = height - y < rowsPerStrip ? height - y : rowsPerStrip;
        for (uint32_t r = 0; r < rows; ++r) {
            const uint8_t* in = PictureRow(pixels, h, int(y + r));
            uint8_t* out = strip.data() + scanline * r;
            if (bits == 24)
                SwapRedBlue(in, out, w);
            else
                std::memcpy(out, in, size_t(copy));
            if (predict) PredictRow(out, size_t(scanline), samples);
        }
        const uint64_t bytes = scanline * rows;
        const uint32_t index = TIFFComputeStrip(tif, y, 0);
        if (lzw) {
            // LZW strips are coded here and handed over as they are.
            coded.clear();
            try {
                LzwEncodeStrip(strip.data(), size_t(bytes), &coded);
            } catch (...) {
                return false;
            }
            if (TIFFWriteRawStrip(tif, index, coded.data(), tmsize_t(coded.size())) < 0)
                return false;
        } else if (TIFFWriteEncodedStrip(tif, index, strip.data(), tmsize_t(bytes)) < 0) {
            return false;
        }
    }
    return TIFFWriteDirectory(tif) != 0;
}

} // namespace

int TiffCompressionScheme(int value) {
    switch (value) {
    case 1:
        return COMPRESSION_NONE;
    case 5:
        return COMPRESSION_LZW;
    case 32773:
        return COMPRESSION_PACKBITS;
    case 2:
        return COMPRESSION_CCITTRLE;
    case 32771:
        return COMPRESSION_CCITTRLEW;
    case 3:
        return COMPRESSION_CCITTFAX3;
    case 4:
        return COMPRESSION_CCITTFAX4;
    }
    return 0;
}

namespace {

// name: the file's path for the messages, or null for bytes from elsewhere.
uint8_t* Decode(const uint8_t* data, size_t size, orv::InfoBlock* info, CodecError* err,
                uint64_t maxBytes, const char* name) {
    MemFile mem;
    mem.data = data;
    mem.size = data ? size : 0;
    TIFF* tif = OpenHandle(&mem, "r", true, err, maxBytes);
    if (!tif) {
        err->say("This is not a TIFF file.", name);
        return nullptr;
    }
    uint8_t* pixels = ReadImage(tif, info, maxBytes, err);
    TIFFClose(tif);
    return pixels;
}

} // namespace

uint8_t* TiffDecode(const uint8_t* data, size_t size, orv::InfoBlock* info, CodecError* err,
                    uint64_t maxBytes) {
    return Decode(data, size, info, err, maxBytes, nullptr);
}

uint8_t* TiffRead(const char* path, orv::InfoBlock* info, CodecError* err) {
    orv::FileView file;
    if (!file.open(path)) {
        err->say("The file cannot be opened.", path);
        return nullptr;
    }
    return Decode(file.data(), file.size(), info, err, kDefaultLoadCap, path);
}

TiffSaveResult TiffWrite(const char* path, const orv::InfoBlock& info, const uint8_t* pixels,
                         int compression, CodecError* err) {
    int scheme = TiffCompressionScheme(compression);
    if (scheme == 0 || !WritableImage(info.h, pixels, 1 | (1 << 3) | (1 << 7) | (1 << 23))) {
        err->say("This image cannot be saved as TIFF.");
        return kTiffFailed;
    }
    bool ccitt = compression == 2 || compression == 3 || compression == 4 || compression == 32771;
    if (ccitt && info.h.biBitCount != 1) {
        err->say(
            "CCITT TIFF types of TIFF compression can save only 1 BPP (Black and White) image.");
        return kTiffNeedsBilevel;
    }
    orv::SafeWriter out;
    if (!out.open(path)) {
        err->say("The file cannot be created.", path);
        return kTiffFailed;
    }
    FileSink sink;
    sink.out = &out;
    TIFF* tif = OpenHandle(&sink, "w", false, err, orv::kMaxImageBytes);
    if (!tif) {
        err->say("The TIFF file cannot be written.");
        return kTiffFailed;
    }
    bool written = WriteImage(tif, info, pixels, scheme);
    TIFFClose(tif);
    // A failed file is never committed: the old one stays as it was.
    if (!written || !out.ok()) {
        err->say("The TIFF file cannot be written.", path);
        return kTiffFailed;
    }
    if (!out.commit()) {
        err->say("The TIFF file cannot be written.", path);
        return kTiffFailed;
    }
    return kTiffSaved;
}

} // namespace orvcodec
