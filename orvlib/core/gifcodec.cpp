#include "gifcodec.h"

#include <cstring>
#include <new>

#include "orv/bytes.h"
#include "orv/fileio.h"
#include "orv/imagesize.h"
#include "orv/pixbuf.h"

namespace orvlib {

namespace {

// LZW codes are at most 12 bits wide, so the string table has 4096 entries.
constexpr int kMaxCodeBits = 12;
constexpr int kTableSize = 1 << kMaxCodeBits;
// The first code after a clear is one bit wider than the minimum code size
// and must fit the 12 bits.
constexpr int kMaxMinCodeSize = kMaxCodeBits - 1;

bool IsLetter(uint8_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

int BitCountForDepth(int depth) {
    return depth <= 1 ? 1 : depth <= 4 ? 4 : 8;
}

// Reads a colour table of 2^(bits+1) entries from the packed flags' low bits.
bool ReadColorTable(orv::ByteCursor& c, uint8_t flags, GifFile* gif) {
    size_t entries = size_t(2) << (flags & 7);
    const uint8_t* table = c.take(entries * 3);
    if (!table) return false;
    std::memset(gif->rgb, 0, sizeof gif->rgb);
    std::memcpy(gif->rgb, table, entries * 3);
    gif->tableDepth = (flags & 7) + 1;
    return true;
}

// Steps over the data sub-blocks of an extension, whatever its label, so that
// blocks of unknown or malformed extensions are never taken for image data.
// A graphic-control record found in the first sub-block is remembered.
bool SkipExtension(orv::ByteCursor& c, GifFile* gif) {
    uint8_t label = c.u8();
    bool first = true;
    for (;;) {
        uint8_t n = c.u8();
        if (!c.ok()) return false;
        if (n == 0) return true;
        const uint8_t* block = c.take(n);
        if (!block) return false;
        if (label == 0xF9 && first && n >= 4) {
            gif->transparent = (block[0] & 1) != 0;
            gif->transparentIndex = block[3];
        }
        first = false;
    }
}

} // namespace

bool GifParse(const uint8_t* data, size_t size, GifFile* out) {
    GifFile gif;
    orv::ByteCursor c(data, size);
    const uint8_t* sig = c.take(6);
    if (!sig || std::memcmp(sig, "GIF8", 4) != 0 || (sig[4] != '7' && sig[4] != '9') ||
        !IsLetter(sig[5]))
        return false;
    gif.screenWidth = c.u16();
    gif.screenHeight = c.u16();
    uint8_t flags = c.u8();
    c.skip(2); // background index, aspect ratio
    if (!c.ok()) return false;
    if (gif.screenWidth < 1 || gif.screenWidth > kGifMaxScreenSide || gif.screenHeight < 1 ||
        gif.screenHeight > kGifMaxScreenSide)
        return false;
    if ((flags & 0x80) && !ReadColorTable(c, flags, &gif)) return false;

    for (;;) {
        uint8_t b = c.u8();
        if (!c.ok() || b == 0x3B || b == 0x00) return false;
        if (b == 0x2C) break;
        if (b == 0x21 && !SkipExtension(c, &gif)) return false;
        // Any other byte is stray padding between blocks.
    }

    gif.left = c.u16();
    gif.top = c.u16();
    gif.frameWidth = c.u16();
    gif.frameHeight = c.u16();
    uint8_t imageFlags = c.u8();
    if (!c.ok()) return false;
    if ((imageFlags & 0x80) && !ReadColorTable(c, imageFlags, &gif)) return false;
    gif.interlaced = (imageFlags & 0x40) != 0;
    gif.codeSize = c.u8();
    if (!c.ok()) return false;
    // A minimum code size of 0 is meaningless and taken as the table's
    // depth. Sizes up to 11 leave room for the clear and end codes in the
    // 12-bit table; larger ones cannot be decoded at all.
    if (gif.codeSize > kMaxMinCodeSize) return false;
    if (gif.codeSize == 0) gif.codeSize = gif.tableDepth < 2 ? 2 : gif.tableDepth;
    gif.bitCount = BitCountForDepth(gif.tableDepth);
    // A frame without a size covers the screen.
    if (gif.frameWidth == 0) {
        gif.frameWidth = gif.screenWidth;
        gif.left = 0;
    }
    if (gif.frameHeight == 0) {
        gif.frameHeight = gif.screenHeight;
        gif.top = 0;
    }
    gif.dataOffset = c.pos;
    *out = gif;
    return true;
}

uint64_t GifBufferBytes(const GifFile& gif) {
    return orv::RowBytes64(gif.screenWidth, 8) * uint64_t(gif.screenHeight);
}

namespace {

struct LzwDecoder {
    // Input: the image's data sub-blocks, read through a 64-bit accumulator.
    const uint8_t* data;
    size_t size;
    size_t pos;
    size_t blockLeft = 0;
    uint64_t acc = 0;
    int bits = 0;

    int clear;
    int end;
    int avail;
    int width;
    int limit;
    int prev = -1;

    uint16_t prefix[kTableSize];
    uint16_t length[kTableSize];
    uint8_t suffix[kTableSize];
    uint8_t first[kTableSize];
    uint8_t stack[kTableSize];

    LzwDecoder(const uint8_t* d, size_t n, size_t start, int codeSize)
        : data(d), size(n), pos(start) {
        clear = 1 << codeSize;
        end = clear + 1;
        // With code sizes above 8 a literal code may name an index past any
        // colour table; such pixels take entry 0.
        for (int i = 0; i < clear && i < kTableSize; ++i) {
            prefix[i] = 0;
            length[i] = 1;
            suffix[i] = i < 256 ? uint8_t(i) : 0;
            first[i] = suffix[i];
        }
        reset();
    }

    void reset() {
        avail = end + 1;
        width = 0;
        while ((1 << width) <= clear)
            ++width;
        limit = 1 << width;
        prev = -1;
    }

    // False when the data ends (file end or terminator) before the code.
    bool readCode(int* code) {
        while (bits < width) {
            if (blockLeft == 0) {
                if (pos >= size || data[pos] == 0) return false;
                blockLeft = data[pos++];
            }
            size_t have = size - pos;
            if (have > blockLeft) have = blockLeft;
            if (have == 0) return false;
            size_t room = size_t(64 - bits) / 8;
            if (have > room) have = room;
            for (size_t i = 0; i < have; ++i)
                acc |= uint64_t(data[pos + i]) << (bits + 8 * int(i));
            pos += have;
            blockLeft -= have;
            bits += 8 * int(have);
        }
        *code = int(acc & uint64_t(limit - 1));
        acc >>= width;
        bits -= width;
        return true;
    }
};

// Where the frame's rows go: frame row r lands on screen row top + r,
// columns left onwards, whatever the interlacing. Only the part on the
// screen is ever written; the rest of the frame is counted off, so a frame
// far larger than the screen costs neither memory nor pixel work for it.
struct RowTarget {
    const GifFile& gif;
    uint8_t* pixels;
    uint64_t stride;
    uint8_t* screenRow = nullptr; // where frame column 0 of the row goes; null off screen
    int visible = 0;              // frame columns [0, visible) land on the screen

    // Interlaced frames come in four passes: every 8th row from 0, every
    // 8th from 4, every 4th from 2, every 2nd from 1.
    int pass = 0;
    int frameRow = 0;

    void start(int r) {
        frameRow = r;
        int64_t y = int64_t(gif.top) + r;
        screenRow = nullptr;
        visible = 0;
        if (y < gif.screenHeight && gif.left < gif.screenWidth) {
            screenRow = pixels + uint64_t(gif.screenHeight - 1 - y) * stride + gif.left;
            int64_t span = int64_t(gif.screenWidth) - gif.left;
            visible = int(span < gif.frameWidth ? span : gif.frameWidth);
        }
    }
    // How many of the n frame columns from x lie on the screen.
    int visibleFrom(int x, int n) const {
        if (!screenRow || x >= visible) return 0;
        return n < visible - x ? n : visible - x;
    }
    int nextRowIndex() {
        static const int kStart[4] = {0, 4, 2, 1};
        static const int kStep[4] = {8, 8, 4, 2};
        if (!gif.interlaced) return frameRow + 1;
        int r = frameRow + kStep[pass];
        while (r >= gif.frameHeight && pass < 3)
            r = kStart[++pass];
        return r;
    }
};

// Writes the first `shown` pixels of the len-pixel string `code` to dst.
// Strings are chained from their last pixel, so the hidden tail is stepped
// over first.
void PutString(const LzwDecoder& d, int code, int len, int shown, uint8_t* dst) {
    int k = code;
    for (int i = shown; i < len; ++i)
        k = d.prefix[k];
    uint8_t* p = dst + shown - 1;
    for (int i = 1; i < shown; ++i) {
        *p-- = d.suffix[k];
        k = d.prefix[k];
    }
    *p = d.suffix[k];
}

} // namespace

GifReadResult GifDecodeImage(const uint8_t* data, size_t size, const GifFile& gif, uint8_t* pixels,
                             const Progress& progress) {
    if (gif.dataOffset > size || gif.frameWidth < 1 || gif.frameHeight < 1) return kGifReadFailed;
    LzwDecoder* lzw = new (std::nothrow) LzwDecoder(data, size, gif.dataOffset, gif.codeSize);
    if (!lzw) return kGifReadFailed;
    RowTarget out{gif, pixels, orv::RowBytes64(gif.screenWidth, 8)};
    const int frameWidth = gif.frameWidth;
    const int frameHeight = gif.frameHeight;
    int rowsDone = 0;
    int x = 0;
    bool complete = false;
    out.start(0);
    if (progress.step) progress.step();

    // Moves to the next frame row; false after the last one.
    auto nextRow = [&]() {
        x = 0;
        if (++rowsDone == frameHeight) return false;
        out.start(out.nextRowIndex());
        if (progress.step) progress.step();
        return true;
    };

    LzwDecoder& d = *lzw;
    for (;;) {
        int code;
        if (!d.readCode(&code)) break;
        if (code == d.clear) {
            d.reset();
            continue;
        }
        if (code == d.end) {
            // Taken as the picture's last pixel when only that one is missing.
            complete = rowsDone == frameHeight - 1 && x == frameWidth - 1;
            break;
        }
        if (d.prev < 0) {
            if (code > d.clear) break; // first code after a clear must be a pixel
        } else {
            if (code > d.avail) break;
            if (d.avail < kTableSize) {
                // The new entry is the previous string plus the first pixel
                // of this one; when this code is the entry being defined,
                // that pixel is the previous string's first.
                int a = d.avail;
                d.prefix[a] = uint16_t(d.prev);
                d.first[a] = d.first[d.prev];
                d.suffix[a] = code == a ? d.first[d.prev] : d.first[code];
                d.length[a] = uint16_t(d.length[d.prev] + 1);
                ++d.avail;
            }
        }
        // A full table stays as it is until a clear code comes: still valid.
        if (d.avail >= d.limit && d.width < kMaxCodeBits) {
            ++d.width;
            d.limit <<= 1;
        }
        d.prev = code;

        int len = d.length[code];
        if (len <= frameWidth - x) {
            int shown = out.visibleFrom(x, len);
            if (shown > 0) PutString(d, code, len, shown, out.screenRow + x);
            x += len;
            if (x == frameWidth && !nextRow()) {
                complete = true;
                break;
            }
        } else {
            // The string runs over the row's end: spelled out once, and only
            // if some of it lands on the screen.
            bool spelled = false;
            int done = 0;
            bool more = true;
            while (done < len) {
                int n = frameWidth - x;
                if (n > len - done) n = len - done;
                int shown = out.visibleFrom(x, n);
                if (shown > 0) {
                    if (!spelled) {
                        PutString(d, code, len, len, d.stack);
                        spelled = true;
                    }
                    std::memcpy(out.screenRow + x, d.stack + done, size_t(shown));
                }
                done += n;
                x += n;
                if (x == frameWidth && !(more = nextRow())) break;
            }
            if (!more) {
                complete = true; // pixels past the frame's end are dropped
                break;
            }
        }
    }
    delete lzw;
    return complete ? kGifReadOk : kGifReadCorrupt;
}

void GifFillInfo(const GifFile& gif, orv::InfoBlock* info) {
    orv::DibHeader& h = info->h;
    h.biSize = sizeof(orv::DibHeader);
    h.biWidth = gif.screenWidth;
    h.biHeight = gif.screenHeight;
    h.biPlanes = 1;
    h.biBitCount = uint16_t(gif.bitCount);
    h.biCompression = orv::kBiRgb;
    h.biSizeImage = uint32_t(GifBufferBytes(gif));
    // The editor takes the transparency out of these two fields.
    h.biXPelsPerMeter = gif.transparent ? 1 : 0;
    h.biYPelsPerMeter = gif.transparent ? gif.transparentIndex : 0;
    h.biClrUsed = 1u << gif.bitCount;
    h.biClrImportant = 0;
    for (int i = 0; i < 256; ++i) {
        info->colors[i].rgbRed = gif.rgb[i * 3];
        info->colors[i].rgbGreen = gif.rgb[i * 3 + 1];
        info->colors[i].rgbBlue = gif.rgb[i * 3 + 2];
    }
}

GifReadResult GifRead(const uint8_t* data, size_t size, const Progress& progress, GifFile* gif,
                      uint8_t** pixels) {
    *pixels = nullptr;
    if (!GifParse(data, size, gif)) return kGifReadFailed;
    uint64_t bytes = 0;
    if (!orv::ImageBytes(gif->screenWidth, gif->screenHeight, 8, &bytes)) return kGifReadFailed;
    uint8_t* buffer = orv::PixAlloc(bytes);
    if (!buffer) return kGifReadFailed;
    if (progress.begin) progress.begin(gif->frameHeight);
    GifReadResult result = GifDecodeImage(data, size, *gif, buffer, progress);
    if (progress.end) progress.end();
    if (result == kGifReadFailed) {
        orv::PixFree(buffer, bytes);
        return result;
    }
    *pixels = buffer;
    return result;
}

// ---------------------------------------------------------------------------

namespace {

struct VectorSink {
    std::vector<uint8_t>* v;
    void write(const void* p, size_t n) {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        v->insert(v->end(), b, b + n);
    }
    bool ok() const { return true; }
};

struct WriterSink {
    orv::SafeWriter* w;
    void write(const void* p, size_t n) { w->write(p, n); }
    bool ok() const { return w->ok(); }
};

// Hash table of the encoder: 8192 slots, each (prefix << 8 | pixel) in the
// high 20 bits and the code in the low 12; twice the 4096 codes, so probes
// stay short.
constexpr int kHashSlots = 8192;
constexpr uint32_t kEmpty = 0xFFFFFFFFu;

template <class Sink> struct LzwEncoder {
    Sink& sink;
    int codeSize;
    int clear;
    int end;
    int next;
    int width;
    int limit;
    uint64_t acc = 0;
    int bits = 0;
    uint32_t* hash;

    // Output: data sub-blocks built in place; out[blockStart] is the length
    // byte of the sub-block being filled.
    static constexpr size_t kOutSize = 1 << 16;
    uint8_t out[kOutSize];
    size_t fill = 1;
    size_t blockStart = 0;
    int blockFill = 0;

    LzwEncoder(Sink& s, int cs, uint32_t* h) : sink(s), codeSize(cs), hash(h) {
        clear = 1 << codeSize;
        end = clear + 1;
        reset();
    }
    void reset() {
        width = codeSize + 1;
        limit = 1 << width;
        next = end + 1;
        std::memset(hash, 0xFF, sizeof(uint32_t) * kHashSlots);
    }
    void putByte(uint8_t b) {
        out[fill++] = b;
        if (++blockFill < 255) return;
        out[blockStart] = 255;
        blockFill = 0;
        if (fill > kOutSize - 260) {
            sink.write(out, fill);
            fill = 0;
        }
        blockStart = fill++;
    }
    void output(int code) {
        acc |= uint64_t(code) << bits;
        bits += width;
        while (bits >= 8) {
            putByte(uint8_t(acc));
            acc >>= 8;
            bits -= 8;
        }
        if (next >= limit && code < kTableSize) {
            ++width;
            limit <<= 1;
        }
    }
    void flush() {
        while (bits > 0) {
            putByte(uint8_t(acc));
            acc >>= 8;
            bits = bits > 8 ? bits - 8 : 0;
        }
        if (blockFill > 0) {
            out[blockStart] = uint8_t(blockFill);
        } else {
            --fill; // drop the unused length byte
        }
        out[fill++] = 0; // block terminator
        sink.write(out, fill);
        fill = 0;
    }
    // Compresses one row; `current` is the string being matched (-1 at the start).
    void row(const uint8_t* p, int n, int* currentIo) {
        uint32_t* const table = hash;
        int i = 0;
        uint32_t current = uint32_t(*currentIo);
        if (*currentIo < 0 && n > 0) current = p[i++];
        for (; i < n; ++i) {
            const uint32_t key = (current << 8) | p[i];
            uint32_t slot = ((key >> 12) ^ key) & (kHashSlots - 1);
            uint32_t e;
            while ((e = table[slot]) != kEmpty && (e >> 12) != key)
                slot = (slot + 1) & (kHashSlots - 1);
            if (e != kEmpty) {
                current = e & 0xFFF;
                continue;
            }
            output(int(current));
            // Codes stop at 4094, so a clear always comes before the table
            // is full.
            if (next < kTableSize - 1) {
                table[slot] = (key << 12) | uint32_t(next);
                ++next;
            } else {
                output(clear);
                reset();
            }
            current = p[i];
        }
        *currentIo = int(current);
    }
};

template <class Sink>
GifWriteResult WriteStream(const GifWriteParams& prm, Sink& sink, const Progress& progress) {
    GifWriteResult check = GifCheckParams(prm);
    if (check != kGifWritten) return check;
    const int tableEntries = 1 << prm.bits;
    const int codeSize = prm.bits == 1 ? 2 : prm.bits;
    const uint8_t screenFlags = prm.bits == 1 ? 0x80 : prm.bits == 4 ? 0xB3 : 0xF7;

    uint8_t head[13 + 768];
    std::memcpy(head, "GIF89a", 6);
    orv::StoreLE16(head + 6, uint16_t(prm.width));
    orv::StoreLE16(head + 8, uint16_t(prm.height));
    head[10] = screenFlags;
    head[11] = 0; // background index
    head[12] = 0; // aspect ratio
    for (int i = 0; i < tableEntries; ++i) {
        head[13 + i * 3] = prm.colors[i].rgbRed;
        head[14 + i * 3] = prm.colors[i].rgbGreen;
        head[15 + i * 3] = prm.colors[i].rgbBlue;
    }
    sink.write(head, 13 + size_t(tableEntries) * 3);
    if (!sink.ok()) return kGifCreateFailed;
    if (prm.transparent) {
        const uint8_t gce[8] = {0x21, 0xF9, 4, 0x01, 0, 0, prm.transparentIndex, 0};
        sink.write(gce, sizeof gce);
    }
    uint8_t desc[11] = {0x2C, 0, 0, 0, 0, 0, 0, 0, 0, 0, uint8_t(codeSize)};
    orv::StoreLE16(desc + 5, uint16_t(prm.width));
    orv::StoreLE16(desc + 7, uint16_t(prm.height));
    sink.write(desc, sizeof desc); // descriptor (no local table, not interlaced) + code size
    if (!sink.ok()) return kGifDescriptorFailed;

    uint32_t* hash = new (std::nothrow) uint32_t[kHashSlots];
    LzwEncoder<Sink>* enc =
        hash ? new (std::nothrow) LzwEncoder<Sink>(sink, codeSize, hash) : nullptr;
    if (!enc) {
        delete[] hash;
        return kGifBadDepth;
    }
    enc->output(enc->clear);
    GifWriteResult result = kGifWritten;
    if (!sink.ok()) result = kGifClearFailed;
    if (result == kGifWritten) {
        if (progress.begin) progress.begin(prm.height);
        const uint64_t stride = orv::RowBytes64(prm.width, 8);
        const uint8_t mask = uint8_t((1 << codeSize) - 1);
        int current = -1;
        for (int r = prm.height - 1; r >= 0; --r) {
            if (progress.step) progress.step();
            uint8_t* row = prm.pixels + uint64_t(r) * stride;
            if (mask != 0xFF)
                for (int i = 0; i < prm.width; ++i)
                    row[i] &= mask;
            enc->row(row, prm.width, &current);
            if (!sink.ok()) {
                result = kGifRowFailed;
                break;
            }
        }
        if (result == kGifWritten) {
            enc->output(current);
            enc->output(enc->end);
            enc->flush();
            const uint8_t trailer = 0x3B;
            sink.write(&trailer, 1);
            if (!sink.ok()) result = kGifRowFailed;
        }
        if (progress.end) progress.end();
    }
    delete enc;
    delete[] hash;
    return result;
}

} // namespace

GifWriteResult GifCheckParams(const GifWriteParams& params) {
    if (params.bits != 1 && params.bits != 4 && params.bits != 8) return kGifBadDepth;
    // GIF stores both sides in 16 bits; larger values would be cut down and
    // the file would no longer match its pixel data.
    if (params.width < 1 || params.width > 65535 || params.height < 1 || params.height > 65535)
        return kGifBadSize;
    if (!params.pixels || !params.colors) return kGifRowFailed;
    return kGifWritten;
}

GifWriteResult GifWrite(const GifWriteParams& params, orv::SafeWriter* out,
                        const Progress& progress) {
    WriterSink sink{out};
    return WriteStream(params, sink, progress);
}

GifWriteResult GifWriteMemory(const GifWriteParams& params, std::vector<uint8_t>* out,
                              const Progress& progress) {
    VectorSink sink{out};
    return WriteStream(params, sink, progress);
}

GifWriteResult GifWriteFile(const char* path, const GifWriteParams& params,
                            const Progress& progress) {
    GifWriteResult check = GifCheckParams(params);
    if (check != kGifWritten) return check;
    orv::SafeWriter writer;
    if (!writer.open(path)) return kGifCreateFailed;
    GifWriteResult result = GifWrite(params, &writer, progress);
    if (result != kGifWritten) {
        writer.abort();
        return result;
    }
    // The old file is replaced only now, by the complete new one.
    return writer.commit() ? kGifWritten : kGifCreateFailed;
}

} // namespace orvlib
