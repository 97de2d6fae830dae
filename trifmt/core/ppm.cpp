#include "ppm.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "orv/bands.h"
#include "orv/fileio.h"
#include "orv/pixbuf.h"
#include "orv/pixels.h"

namespace trifmt {

namespace {

// Larger sample values than netpbm's 16-bit maximum are meaningless; numbers
// stop growing here so that a long digit string cannot overflow.
constexpr uint32_t kNumberCap = 100000000;
constexpr uint32_t kMaxMaxval = 65535;

// Characters of the text parts. A comment runs from '#' to the end of its
// line and reads as the line feed that ends it, as netpbm reads it.
struct TextReader {
    const uint8_t* p;
    const uint8_t* end;

    int next() {
        if (p == end) return -1;
        int c = *p++;
        if (c != '#') return c;
        const void* lf = std::memchr(p, '\n', size_t(end - p));
        if (!lf) {
            p = end;
            return -1;
        }
        p = static_cast<const uint8_t*>(lf) + 1;
        return '\n';
    }
};

inline bool IsSpace(int c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Skips white space, then takes digits up to the first other character,
// which is consumed too. False when the data ends before a number starts.
bool ReadNumber(TextReader* r, uint32_t* out) {
    int c;
    do {
        c = r->next();
    } while (IsSpace(c));
    if (c < 0) return false;
    uint32_t v = 0;
    while (c >= '0' && c <= '9') {
        if (v < kNumberCap) v = v * 10 + uint32_t(c - '0');
        c = r->next();
    }
    *out = v;
    return true;
}

// ReadNumber for pixel data: plain white space and digits are taken straight
// from the buffer, and anything involving a comment goes the general way.
inline bool ReadSample(TextReader* r, uint32_t* out) {
    const uint8_t* p = r->p;
    const uint8_t* end = r->end;
    while (p < end && IsSpace(*p))
        ++p;
    if (p == end || *p == '#') {
        r->p = p;
        return ReadNumber(r, out);
    }
    uint32_t v = 0;
    while (p < end && unsigned(*p - '0') < 10) {
        if (v < kNumberCap) v = v * 10 + uint32_t(*p - '0');
        ++p;
    }
    r->p = p;
    if (p < end) r->next(); // the character that ended the number
    *out = v;
    return true;
}

void DecodeText(TextReader* r, bool colour, uint32_t maxval, int width, int height, uint64_t stride,
                uint8_t* out) {
    // Rounded scaling to 0-255 that keeps black black and agrees with netpbm.
    std::vector<uint8_t> scale(size_t(maxval) + 1);
    for (uint32_t s = 0; s <= maxval; ++s)
        scale[s] = uint8_t((s * 255 + maxval / 2) / maxval);
    for (int y = 0; y < height; ++y) {
        uint8_t* dst = out + stride * uint64_t(y);
        for (int x = 0; x < width; ++x, dst += 3) {
            uint32_t v[3];
            int channels = colour ? 3 : 1;
            for (int i = 0; i < channels; ++i) {
                if (!ReadSample(r, &v[i])) return;
                if (v[i] > maxval) v[i] = maxval;
            }
            if (colour) {
                dst[0] = scale[v[2]];
                dst[1] = scale[v[1]];
                dst[2] = scale[v[0]];
            } else {
                dst[0] = dst[1] = dst[2] = scale[v[0]];
            }
        }
    }
}

// Binary rows are independent of each other: both cores take a band each.
// clear: the buffer is not zeroed, so what the data leaves (row padding,
// rows or pixels past its end) is cleared to black.
void DecodeBinary(const uint8_t* p, const uint8_t* end, bool colour, int width, int height,
                  uint64_t stride, uint8_t* out, bool clear) {
    const size_t pixelBytes = colour ? 3 : 1;
    const size_t rowBytes = size_t(width) * pixelBytes;
    const uint64_t avail = uint64_t(end - p);
    // Rows the data covers, the last one perhaps in part.
    const int64_t whole = int64_t(avail / rowBytes);
    const int64_t rows = whole >= height ? height : whole + (avail % rowBytes >= pixelBytes);
    orv::RunInBands(rows, rowBytes, orv::BandThreads(), [&](int64_t first, int64_t last) {
        for (int64_t y = first; y < last; ++y) {
            const uint8_t* in = p + rowBytes * uint64_t(y);
            const size_t n =
                size_t(std::min<uint64_t>(rowBytes, avail - rowBytes * uint64_t(y))) / pixelBytes;
            uint8_t* dst = out + stride * uint64_t(y);
            if (colour) {
                orv::SwapRedBlue(in, dst, n);
            } else {
                for (size_t i = 0; i < n; ++i)
                    dst[i * 3] = dst[i * 3 + 1] = dst[i * 3 + 2] = in[i];
            }
            if (clear) std::memset(dst + n * 3, 0, size_t(stride) - n * 3);
        }
    });
    if (clear && rows < height)
        std::memset(out + stride * uint64_t(rows), 0, size_t(stride * uint64_t(height - rows)));
}

} // namespace

uint8_t* PpmDecode(const uint8_t* data, size_t size, orv::InfoBlock* info, Diagnostics* diags,
                   uint64_t maxBytes) {
    return PpmDecodeInto(data, size, info, diags, maxBytes, nullptr);
}

uint8_t* PpmDecodeInto(const uint8_t* data, size_t size, orv::InfoBlock* info, Diagnostics* diags,
                       uint64_t maxBytes, const orv::PixReuse* reuse) {
    TextReader r{data, data + size};
    if (r.next() != 'P') {
        diags->add(kDiagPpmNotPpm);
        return nullptr;
    }
    int kind = r.next();
    if (kind != '2' && kind != '3' && kind != '5' && kind != '6') return nullptr;
    bool binary = kind == '5' || kind == '6';
    bool colour = kind == '3' || kind == '6';
    uint32_t width = 0, height = 0, maxval = 0;
    if (!ReadNumber(&r, &width) || !ReadNumber(&r, &height) || !ReadNumber(&r, &maxval))
        return nullptr;
    // Raw files are read with one byte per sample only.
    if (maxval == 0 || maxval > kMaxMaxval || (binary && maxval != 255)) return nullptr;
    uint64_t bytes = 0;
    if (!orv::ImageBytes(width, height, 24, &bytes) || bytes > maxBytes) return nullptr;
    bool reused = false;
    uint8_t* out = orv::PixTake(bytes, reuse, &reused);
    if (!out) return nullptr;
    uint64_t stride = orv::RowBytes64(width, 24);
    // An offered buffer holds an old picture: what the data does not fill is
    // black, as in a new buffer, and so is the row padding.
    if (binary) {
        DecodeBinary(r.p, r.end, colour, int(width), int(height), stride, out, reused);
    } else {
        if (reused) std::memset(out, 0, size_t(bytes));
        DecodeText(&r, colour, maxval, int(width), int(height), stride, out);
    }
    SetLoadedHeader(&info->h, int(width), int(height), 24, 256);
    return out;
}

uint8_t* PpmRead(const char* path, orv::InfoBlock* info, Diagnostics* diags) {
    return PpmReadInto(path, info, diags, nullptr);
}

uint8_t* PpmReadInto(const char* path, orv::InfoBlock* info, Diagnostics* diags,
                     const orv::PixReuse* reuse) {
    orv::FileView file;
    if (!path || !file.open(path)) {
        diags->add(kDiagPpmOpen);
        return nullptr;
    }
    return PpmDecodeInto(file.data(), file.size(), info, diags, kDefaultLoadCap, reuse);
}

namespace {

// Decimal form of every byte value followed by a blank, padded to four
// characters so that a token is always copied with one fixed-size move.
struct TokenTable {
    char text[256][4];
    uint8_t length[256];

    TokenTable() {
        for (int v = 0; v < 256; ++v) {
            char* t = text[v];
            int n = 0;
            if (v >= 100) t[n++] = char('0' + v / 100);
            if (v >= 10) t[n++] = char('0' + v / 10 % 10);
            t[n++] = char('0' + v % 10);
            t[n++] = ' ';
            while (n < 4)
                t[n++] = ' ';
            length[v] = uint8_t(v >= 100 ? 4 : v >= 10 ? 3 : 2);
        }
    }
};

const TokenTable& Tokens() {
    static const TokenTable table;
    return table;
}

// Ends the line at o, whose last character is a token's blank.
inline char* EndLine(char* o, bool crlf) {
    if (crlf) {
        o[-1] = '\r';
        *o++ = '\n';
    } else {
        o[-1] = '\n';
    }
    return o;
}

// One row as text: a token per pixel ("g " or "r g b "), the line ended
// once it reaches lineLimit characters, and always at the row's end. Returns
// the end of the text; out needs width * 13 + 1 bytes.
char* FormatRow(const uint8_t* row, int width, bool colour, bool crlf, char* out) {
    const TokenTable& t = Tokens();
    const int lineLimit = colour ? 61 : 71;
    char* o = out;
    int count = 0;
    for (int x = 0; x < width; ++x, row += 3) {
        char* start = o;
        if (colour) {
            std::memcpy(o, t.text[row[2]], 4);
            o += t.length[row[2]];
            std::memcpy(o, t.text[row[1]], 4);
            o += t.length[row[1]];
            std::memcpy(o, t.text[row[0]], 4);
            o += t.length[row[0]];
        } else {
            std::memcpy(o, t.text[row[0]], 4);
            o += t.length[row[0]];
        }
        count += int(o - start);
        if (count >= lineLimit) {
            o = EndLine(o, crlf);
            count = 0;
        }
    }
    if (count) o = EndLine(o, crlf);
    return o;
}

} // namespace

SaveStatus PpmWrite(const char* path, const orv::DibHeader& header, const uint8_t* pixels, int mode,
                    bool crlf) {
    uint64_t bytes = 0;
    if (!pixels || header.biBitCount != 24 ||
        !orv::ImageBytes(header.biWidth, header.biHeight, 24, &bytes))
        return kSaveBadImage;
    const int width = header.biWidth, height = header.biHeight;
    const bool binary = mode > 0;
    const int digit = binary ? (mode == 2 ? 5 : 6) : (mode == -1 ? 2 : 3);
    const bool grey = digit == 2 || digit == 5;
    orv::SafeWriter out;
    if (!out.open(path)) return kSaveCannotCreate;

    // "P3\n# Created by Tessiv 3.00\n<width>, <height>\n255\n"
    const char* eol = crlf && !binary ? "\r\n" : "\n";
    std::string head = "P" + std::to_string(digit) + eol + "# Created by Tessiv 3.00" + eol +
                       std::to_string(width) + ", " + std::to_string(height) + eol + "255" + eol;
    out.write(head.data(), head.size());

    const uint64_t stride = orv::RowBytes64(width, 24);
    std::vector<uint8_t> line(size_t(width) * 13 + 1);
    for (int y = height - 1; y >= 0 && out.ok(); --y) {
        const uint8_t* row = pixels + stride * uint64_t(y);
        uint8_t* o = line.data();
        if (!binary) {
            o = reinterpret_cast<uint8_t*>(
                FormatRow(row, width, !grey, crlf, reinterpret_cast<char*>(line.data())));
        } else if (grey) {
            for (int x = 0; x < width; ++x)
                *o++ = row[size_t(x) * 3];
        } else {
            for (int x = 0; x < width; ++x, row += 3) {
                *o++ = row[2];
                *o++ = row[1];
                *o++ = row[0];
            }
        }
        out.write(line.data(), size_t(o - line.data()));
    }
    return out.commit() ? kSaveOk : kSaveWriteFailed;
}

} // namespace trifmt
