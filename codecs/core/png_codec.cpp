#include "png_codec.h"

#include <png.h>

#include <cstring>
#include <vector>

#include "orv/fileio.h"
#include "orv/pixbuf.h"

namespace orvcodec {

namespace {

// libpng leaves a failing call through longjmp to the setjmp of the function
// that started it. Everything that must outlive such a jump (the file, the
// buffer, the row table) lives in this record, owned by a frame above.
struct PngJob {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t pos = 0;
    orv::SafeWriter* out = nullptr;
    CodecError* err = nullptr;
    uint8_t* pixels = nullptr;
    uint64_t bytes = 0;
    uint64_t maxBytes = kDefaultLoadCap;
    std::vector<png_bytep> rows;
};

PngJob* JobOf(png_structp png) {
    return static_cast<PngJob*>(png_get_error_ptr(png));
}

void OnError(png_structp png, png_const_charp message) {
    JobOf(png)->err->say("The PNG file is damaged or of a kind that cannot be read.", message);
    png_longjmp(png, 1);
}

// Warnings concern ancillary data the picture does not need.
void OnWarning(png_structp, png_const_charp) {}

void ReadBytes(png_structp png, png_bytep out, size_t n) {
    PngJob* job = static_cast<PngJob*>(png_get_io_ptr(png));
    if (n > job->size - job->pos) png_error(png, "The file ends too early.");
    std::memcpy(out, job->data + job->pos, n);
    job->pos += n;
}

void WriteBytes(png_structp png, png_bytep data, size_t n) {
    PngJob* job = static_cast<PngJob*>(png_get_io_ptr(png));
    job->out->write(data, n);
    if (!job->out->ok()) png_error(png, "The file cannot be written.");
}

void FlushBytes(png_structp) {}

// Red-green-blue rows to the editor's blue-green-red, a band at a time
// while its rows are still in the cache (faster than the library's own
// byte-at-a-time transform).
void SwapRows(png_bytepp rows, png_uint_32 n, png_uint_32 width) {
    for (png_uint_32 r = 0; r < n; ++r)
        SwapRedBlue(rows[r], rows[r], width);
}

// Runs after the setjmp: sets the transforms that turn every colour type into
// blue-green-red bytes and decodes into job->pixels.
void Decode(png_structp png, png_infop pinfo, orv::InfoBlock* info, PngJob* job) {
    // Every chunk's CRC is still checked, and the compressed picture data
    // lies inside those chunks, so the deflate stream's own checksum over
    // the 36 MB it inflates to adds no safety, only a tenth of the time.
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
    png_read_info(png, pinfo);
    png_uint_32 width = 0, height = 0;
    int depth = 0, colorType = 0, interlace = 0;
    png_get_IHDR(png, pinfo, &width, &height, &depth, &colorType, &interlace, nullptr, nullptr);

    // The editor holds 1-, 4-, 8- and 24-bit images: 2-bit files become 4-bit
    // ones with their four entries.
    int bits = 24;
    uint32_t clrUsed = 0;
    orv::InfoBlock result = *info;
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
        png_colorp palette = nullptr;
        int entries = 0;
        if (!png_get_PLTE(png, pinfo, &palette, &entries) || entries < 1)
            png_error(png, "The palette is missing.");
        if (entries > 256) entries = 256;
        for (int i = 0; i < entries; ++i)
            result.colors[i] = orv::RgbQuad{palette[i].blue, palette[i].green, palette[i].red, 0};
        bits = depth == 1 ? 1 : depth <= 4 ? 4 : 8;
        clrUsed = uint32_t(entries);
        png_set_palette_to_rgb(png);
    } else if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) {
        int levels = depth < 8 ? 1 << depth : 256;
        GreyTable(&result, levels, false);
        bits = depth == 1 ? 1 : depth <= 4 ? 4 : 8;
        clrUsed = uint32_t(levels);
        if (depth < 8) png_set_expand_gray_1_2_4_to_8(png);
        png_set_gray_to_rgb(png);
    }
    if (depth == 16) png_set_scale_16(png);
    png_set_strip_alpha(png);
    int passes = png_set_interlace_handling(png);
    png_read_update_info(png, pinfo);

    // The rows are 24-bit whatever the file's depth; the header's size says so.
    if (!SetLoadedHeader(&result.h, width, height, 24, clrUsed) ||
        result.h.biSizeImage > job->maxBytes)
        png_error(png, "The picture is too large.");
    if (png_get_rowbytes(png, pinfo) != size_t(width) * 3) png_error(png, "Unexpected row layout.");
    result.h.biBitCount = uint16_t(bits);
    job->bytes = result.h.biSizeImage;
    job->pixels = orv::PixAlloc(job->bytes);
    if (!job->pixels) png_error(png, "Not enough memory for the picture.");
    uint64_t stride = orv::RowBytes64(width, 24);
    // png_error jumps: it must not be called from inside a catch block, nor
    // may an exception pass through libpng's frames.
    if (!TryResize(&job->rows, height)) png_error(png, "Not enough memory for the picture.");
    for (png_uint_32 y = 0; y < height; ++y)
        job->rows[y] = job->pixels + stride * y;
    if (passes == 1) {
        // Bands of rows, with the pages of each made present before it is
        // decoded. (Interlaced passes spread over the whole picture at once.)
        PageWarmer warm{job->pixels, job->bytes};
        constexpr png_uint_32 kBand = 64;
        for (png_uint_32 y = 0; y < height; y += kBand) {
            png_uint_32 n = height - y < kBand ? height - y : kBand;
            warm.ahead(stride * (y + n));
            png_read_rows(png, job->rows.data() + y, nullptr, n);
            SwapRows(job->rows.data() + y, n, width);
        }
    } else {
        png_read_image(png, job->rows.data());
        SwapRows(job->rows.data(), height, width);
    }
    png_read_end(png, nullptr);
    *info = result;
}

// The ancillary chunks whose contents the library would hold in memory:
// four-letter names, each with its terminating zero.
const png_byte kSkippedChunks[] = "tEXt\0zTXt\0iTXt\0iCCP\0sPLT\0eXIf\0pCAL\0sCAL";

bool RunDecode(orv::InfoBlock* info, PngJob* job) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, job, OnError, OnWarning);
    if (!png) return false;
    png_infop pinfo = png_create_info_struct(png);
    bool ok = false;
    if (pinfo && !setjmp(png_jmpbuf(png))) {
        png_set_read_fn(png, job, ReadBytes);
        // Sizes are checked against the system's own cap before allocating.
        png_set_user_limits(png, uint32_t(orv::kMaxDimension), uint32_t(orv::kMaxDimension));
        // A chunk's length is the file's word: a file of a hundred bytes can
        // claim gigabytes of text or colour profile, which the library
        // allocates (an oversized chunk is only a warning) before finding
        // the file short. The picture needs none of these chunks, so they
        // and every unknown chunk are skipped unread.
        png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
        png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kSkippedChunks,
                                    int(sizeof kSkippedChunks / 5));
        Decode(png, pinfo, info, job);
        ok = true;
    }
    png_destroy_read_struct(&png, pinfo ? &pinfo : nullptr, nullptr);
    return ok;
}

// The palette a 8-bit image needs in the file: its table entries, widened
// to cover any pixel that indexes past them.
int UsedEntries(const orv::InfoBlock& info, const uint8_t* pixels) {
    const orv::DibHeader& h = info.h;
    int entries = TableEntries(h);
    uint8_t top = 0;
    uint64_t stride = orv::RowBytes64(h.biWidth, 8);
    for (int32_t y = 0; y < h.biHeight; ++y) {
        const uint8_t* row = pixels + stride * uint64_t(y);
        for (int32_t x = 0; x < h.biWidth; ++x)
            if (row[x] > top) top = row[x];
    }
    return top >= entries ? top + 1 : entries;
}

void Encode(png_structp png, png_infop pinfo, const orv::InfoBlock& info, const uint8_t* pixels,
            int level) {
    const orv::DibHeader& h = info.h;
    png_set_compression_level(png, level < -1 ? -1 : level > 9 ? 9 : level);
    if (h.biBitCount == 24) {
        png_set_IHDR(png, pinfo, uint32_t(h.biWidth), uint32_t(h.biHeight), 8, PNG_COLOR_TYPE_RGB,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    } else {
        int entries = UsedEntries(info, pixels);
        if (entries == 256 && IsGreyRamp(info)) {
            png_set_IHDR(png, pinfo, uint32_t(h.biWidth), uint32_t(h.biHeight), 8,
                         PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                         PNG_FILTER_TYPE_DEFAULT);
        } else {
            int depth = entries <= 2 ? 1 : entries <= 4 ? 2 : entries <= 16 ? 4 : 8;
            png_color palette[256];
            for (int i = 0; i < entries; ++i)
                palette[i] = png_color{info.colors[i].rgbRed, info.colors[i].rgbGreen,
                                       info.colors[i].rgbBlue};
            png_set_IHDR(png, pinfo, uint32_t(h.biWidth), uint32_t(h.biHeight), depth,
                         PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                         PNG_FILTER_TYPE_DEFAULT);
            png_set_PLTE(png, pinfo, palette, entries);
        }
    }
    png_write_info(png, pinfo);
    // Row transforms go after the header: writing it resets the depth that
    // packing works from.
    if (h.biBitCount == 24) png_set_bgr(png);
    if (png_get_bit_depth(png, pinfo) < 8) png_set_packing(png);
    for (int32_t y = 0; y < h.biHeight; ++y)
        png_write_row(png, const_cast<png_bytep>(PictureRow(pixels, h, y)));
    png_write_end(png, pinfo);
}

bool RunEncode(const orv::InfoBlock& info, const uint8_t* pixels, int level, PngJob* job) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, job, OnError, OnWarning);
    if (!png) return false;
    png_infop pinfo = png_create_info_struct(png);
    bool ok = false;
    if (pinfo && !setjmp(png_jmpbuf(png))) {
        png_set_write_fn(png, job, WriteBytes, FlushBytes);
        Encode(png, pinfo, info, pixels, level);
        ok = true;
    }
    png_destroy_write_struct(&png, pinfo ? &pinfo : nullptr);
    return ok;
}

} // namespace

namespace {

// name: the file's path for the messages, or null for bytes from elsewhere.
uint8_t* DecodeNamed(const uint8_t* data, size_t size, orv::InfoBlock* info, CodecError* err,
                     uint64_t maxBytes, const char* name) {
    PngJob job;
    job.data = data;
    job.size = data ? size : 0;
    job.err = err;
    job.maxBytes = maxBytes;
    if (job.size < 8 || png_sig_cmp(job.data, 0, 8) != 0) {
        err->say("This is not a PNG file.", name);
        return nullptr;
    }
    if (!RunDecode(info, &job)) {
        err->say("The PNG file cannot be read.", name);
        orv::PixFree(job.pixels, job.bytes);
        return nullptr;
    }
    return job.pixels;
}

} // namespace

uint8_t* PngDecode(const uint8_t* data, size_t size, orv::InfoBlock* info, CodecError* err,
                   uint64_t maxBytes) {
    return DecodeNamed(data, size, info, err, maxBytes, nullptr);
}

uint8_t* PngRead(const char* path, orv::InfoBlock* info, CodecError* err) {
    orv::FileView file;
    if (!file.open(path)) {
        err->say("The file cannot be opened.", path);
        return nullptr;
    }
    return DecodeNamed(file.data(), file.size(), info, err, kDefaultLoadCap, path);
}

bool PngWrite(const char* path, const orv::InfoBlock& info, const uint8_t* pixels, int level,
              CodecError* err) {
    if (!WritableImage(info.h, pixels, (1 << 7) | (1 << 23))) {
        err->say("This image cannot be saved as PNG.");
        return false;
    }
    orv::SafeWriter out;
    if (!out.open(path)) {
        err->say("The file cannot be created.", path);
        return false;
    }
    PngJob job;
    job.out = &out;
    job.err = err;
    if (!RunEncode(info, pixels, level, &job) || !out.commit()) {
        err->say("The PNG file cannot be written.", path);
        return false;
    }
    return true;
}

} // namespace orvcodec
