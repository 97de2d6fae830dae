/*
 * Moves pictures between PNM files, the top-down RgbImage and DIB rows, and supplies the file and
 * folder helpers that tests use. ReadPnm loads a whole file through ReadFileBytes and walks it
 * with one scanner whose position and fail flag carry through header and samples. ToDib24 and
 * Picture are the two directions between RgbImage and DIB memory, both flipping rows and swapping
 * red with blue where needed. Failures come back as false, an empty string or an empty list, not
 * as exceptions thrown here.
 */
#include "image_util.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

#include "orv/imagesize.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace orvtest {

namespace {

struct PnmScanner {
    const std::vector<uint8_t>& d;
    size_t pos = 0;
    bool fail = false;

    // A comment is skipped up to its newline, which the next pass then takes as ordinary white
    // space.
    void skipSpaceAndComments() {
        while (pos < d.size()) {
            if (d[pos] == '#') {
                while (pos < d.size() && d[pos] != '\n')
                    ++pos;
            } else if (d[pos] == ' ' || d[pos] == '\t' || d[pos] == '\r' || d[pos] == '\n') {
                ++pos;
            } else {
                break;
            }
        }
    }
    unsigned number() {
        skipSpaceAndComments();
        if (pos >= d.size() || d[pos] < '0' || d[pos] > '9') {
            fail = true;
            return 0;
        }
        unsigned v = 0;
        // The cap is tested before each digit, so v ends at 9999999 at most and cannot overflow.
        while (pos < d.size() && d[pos] >= '0' && d[pos] <= '9' && v < 1000000)
            v = v * 10 + (d[pos++] - '0');
        return v;
    }
    unsigned bit() { // plain PBM digits may touch each other
        skipSpaceAndComments();
        if (pos >= d.size()) {
            fail = true;
            return 0;
        }
        // One character is one pixel, so "101" gives three; anything but '1' counts as 0.
        return d[pos++] == '1';
    }
};

} // namespace

bool ReadPnm(const std::string& path, RgbImage* out) {
    std::vector<uint8_t> d = ReadFileBytes(path);
    // A file that cannot be opened arrives here as an empty vector and is rejected by the size
    // test.
    if (d.size() < 3 || d[0] != 'P' || d[1] < '1' || d[1] > '6') return false;
    int kind = d[1] - '0';
    PnmScanner s{d};
    s.pos = 2;
    unsigned w = s.number(), h = s.number();
    // Bitmap headers carry no maxval, so reading one would eat the first pixels; 1 lets the range
    // check below pass.
    unsigned maxval = (kind == 1 || kind == 4) ? 1 : s.number();
    // Checked before the image is allocated, so a broken header cannot ask for a zero or huge
    // side.
    if (s.fail || w == 0 || h == 0 || w > 100000 || h > 100000 || maxval == 0 || maxval > 65535)
        return false;
    RgbImage img(static_cast<int>(w), static_cast<int>(h));
    int channels = (kind == 3 || kind == 6) ? 3 : 1;
    // Clamps first so that the result fits a byte, then rounds to nearest: v 3 of maxval 31 is 765
    // + 15 = 780, and 780 / 31 gives 25, where plain division would give 24.
    auto scale = [&](unsigned v) {
        if (v > maxval) v = maxval;
        return uint8_t((v * 255u + maxval / 2) / maxval);
    };
    if (kind >= 4) s.pos++; // the single whitespace before raster data
    size_t wide = maxval > 255 ? 2 : 1;
    for (unsigned y = 0; y < h; ++y) {
        size_t rowStart = s.pos;
        for (unsigned x = 0; x < w; ++x) {
            uint8_t* p = img.at(int(x), int(y));
            if (kind == 1 || kind == 4) {
                unsigned b;
                if (kind == 1) {
                    b = s.bit();
                } else {
                    // Raw bitmap pixels are addressed from the row start, first pixel in the high
                    // bit: x = 10 is in byte 1, shifted down by 5. The scanner's position stays
                    // put until the row is done.
                    size_t at = rowStart + x / 8;
                    if (at >= d.size()) return false;
                    b = (d[at] >> (7 - x % 8)) & 1;
                }
                // In PBM a set bit is black.
                p[0] = p[1] = p[2] = b ? 0 : 255;
                continue;
            }
            unsigned v[3];
            for (int c = 0; c < channels; ++c) {
                if (kind <= 3) {
                    v[c] = s.number();
                } else {
                    if (s.pos + wide > d.size()) return false;
                    // Samples of two bytes are stored high byte first: 1 then 2 means 258.
                    v[c] = wide == 2 ? (d[s.pos] << 8) | d[s.pos + 1] : d[s.pos];
                    s.pos += wide;
                }
            }
            // Grey samples fill only v[0], so the other two must be set before the loop below
            // reads them.
            if (channels == 1) v[1] = v[2] = v[0];
            for (int c = 0; c < 3; ++c)
                p[c] = scale(v[c]);
        }
        // Rows are padded to whole bytes, so a width of 10 moves on by 2.
        if (kind == 4) s.pos = rowStart + (w + 7) / 8;
        // Plain samples missing at the end read as 0 until this check; *out is assigned only after
        // all rows have passed.
        if (s.fail) return false;
    }
    *out = std::move(img);
    return true;
}

bool WritePpm(const std::string& path, const RgbImage& image) {
    char head[64];
    int n = std::snprintf(head, sizeof head, "P6\n%d %d\n255\n", image.width, image.height);
    std::vector<uint8_t> bytes(head, head + n);
    bytes.insert(bytes.end(), image.rgb.begin(), image.rgb.end());
    return WriteFileBytes(path, bytes);
}

// The process id keeps parallel test programs apart and the atomic counter keeps calls apart, even
// with the same name. Nothing is created on disk.
std::string TempPath(const std::string& name) {
    static std::atomic<unsigned> counter{0};
#ifdef _WIN32
    unsigned pid = unsigned(GetCurrentProcessId());
#else
    unsigned pid = unsigned(getpid());
#endif
    return std::string(ORV_TEST_TMP) + "/" + std::to_string(pid) + "-" + std::to_string(counter++) +
           "-" + name;
}

namespace {

// Also false when the folder already exists.
bool MakeFolder(const std::string& path) {
#ifdef _WIN32
    return CreateDirectoryA(path.c_str(), nullptr) != 0;
#else
    return mkdir(path.c_str(), 0755) == 0;
#endif
}

} // namespace

std::string FolderOfLength(const std::string& base, size_t length) {
    // Steps of at most 100 characters keep each name inside every system's
    // limit for one path component.
    std::string folder = base;
    // The base must not exist yet, and the target must leave room for at least a separator and one
    // character more.
    if (length < folder.size() + 2 || !MakeFolder(folder)) return std::string();
    while (folder.size() < length) {
        // Each step adds a separator and at least one character, so never
        // leave a single character over.
        const size_t left = length - folder.size() - 1;
        // With 101 characters left, a step of 100 would leave one, too few for a separator and a
        // name; 98 leaves three, which the next step uses as a separator and two characters.
        const size_t step = left <= 100 ? left : left - 100 >= 2 ? 100 : 98;
        folder += "/" + std::string(step, 'd');
        if (!MakeFolder(folder)) return std::string();
    }
    return folder;
}

// A folder that cannot be opened gives the same empty list as an empty one. Sorting makes the
// result independent of the order the system lists names in.
std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
#ifdef _WIN32
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA((folder + "/*").c_str(), &found);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            names.push_back(found.cFileName);
        } while (FindNextFileA(h, &found));
        FindClose(h);
    }
#else
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* e = readdir(dir))
            names.push_back(e->d_name);
        closedir(dir);
    }
#endif
    std::vector<std::string> kept;
    for (const std::string& n : names)
        if (n != "." && n != "..") kept.push_back(n);
    std::sort(kept.begin(), kept.end());
    return kept;
}

std::string SourcePath(const std::string& relative) {
    return std::string(ORV_SOURCE_DIR) + "/" + relative;
}

// An empty result means either an empty file or one that could not be opened.
std::vector<uint8_t> ReadFileBytes(const std::string& path) {
    std::vector<uint8_t> out;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return out;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        out.insert(out.end(), buf, buf + n);
    std::fclose(f);
    return out;
}

bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The close comes first in the expression so that it also runs after a short write; it can
    // itself fail when buffered data is flushed.
    return std::fclose(f) == 0 && ok;
}

RgbImage FromDib(const orv::InfoBlock& info, const uint8_t* pixels) {
    return Picture(info, pixels, info.h.biBitCount, info.h.biHeight < 0);
}

void SetHeader(orv::DibHeader* h, int w, int ht, int bits, uint32_t clrUsed) {
    h->biSize = 40;
    h->biWidth = w;
    h->biHeight = ht;
    h->biPlanes = 1;
    h->biBitCount = uint16_t(bits);
    // Computed in 64 bits and then cut to 32, so ht must be positive and the image below 4 GiB.
    h->biSizeImage = uint32_t(orv::RowBytes64(w, bits) * uint64_t(ht));
    h->biClrUsed = clrUsed;
}

// SetHeader must run first, since its biSizeImage sizes the buffer. Zero filling gives the row
// padding a fixed value.
Dib ToDib24(const RgbImage& img) {
    Dib d;
    SetHeader(&d.info.h, img.width, img.height, 24, 256);
    uint64_t stride = orv::RowBytes64(img.width, 24);
    d.pixels.assign(d.info.h.biSizeImage, 0);
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const uint8_t* p = img.at(x, y);
            // The top picture row goes to the last stored row: with height 2, y = 0 lands in row
            // 1. Bytes are stored blue, green, red.
            uint8_t* q = &d.pixels[stride * uint64_t(img.height - 1 - y) + uint64_t(x) * 3];
            q[0] = p[2];
            q[1] = p[1];
            q[2] = p[0];
        }
    return d;
}

unsigned PixelAt(const uint8_t* row, int x, int bits) {
    if (bits == 8) return row[x];
    int bit = x * bits;
    // For 4 bits and x = 3, bit is 12: byte 1, shift 0, mask 15, so the low half of the second
    // byte.
    return (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
}

// The stride and pixel layout follow rowBits, not the header's biBitCount, so rows of another
// depth can be viewed with the same info block. Row order likewise comes from topDown; the sign of
// biHeight is dropped.
RgbImage Picture(const orv::InfoBlock& info, const uint8_t* pixels, int rowBits, bool topDown) {
    const orv::DibHeader& h = info.h;
    int w = h.biWidth, ht = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    RgbImage img(w, ht);
    uint64_t stride = orv::RowBytes64(w, rowBits);
    for (int y = 0; y < ht; ++y) {
        const uint8_t* row = pixels + stride * uint64_t(topDown ? y : ht - 1 - y);
        for (int x = 0; x < w; ++x) {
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

// Reads the rows bottom-up whatever the sign of biHeight, unlike FromDib.
RgbImage Picture(const Dib& d) {
    return Picture(d.info, d.pixels.data(), d.info.h.biBitCount, false);
}

std::string FirstDifference(const RgbImage& a, const RgbImage& b) {
    // Sizes are compared first, because the loop indexes both pictures with a's bounds.
    if (a.width != b.width || a.height != b.height)
        return "size " + std::to_string(a.width) + "x" + std::to_string(a.height) +
               " != " + std::to_string(b.width) + "x" + std::to_string(b.height);
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const uint8_t *p = a.at(x, y), *q = b.at(x, y);
            if (std::memcmp(p, q, 3) != 0) {
                char buf[128];
                std::snprintf(buf, sizeof buf, "%d,%d: (%d,%d,%d) != (%d,%d,%d)", x, y, p[0], p[1],
                              p[2], q[0], q[1], q[2]);
                return buf;
            }
        }
    return "";
}

} // namespace orvtest
