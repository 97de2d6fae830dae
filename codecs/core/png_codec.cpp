#include "png_codec.h"

#include <libdeflate.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>
#include <thread>
#include <utility>
#include <vector>

#include "deflate_join.h"
#include "orientation.h"
#include "orv/bands.h"
#include "orv/fileio.h"
#include "orv/pixbuf.h"
#include "png_filter.h"

namespace orvcodec {

namespace {

// libpng leaves a failing call through longjmp to the setjmp of the function
// that started it. Everything that must outlive such a jump (the file, the
// buffer, the row table) lives in this record, owned by a frame above.
struct PngJob {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t pos = 0;
    CodecError* err = nullptr;
    uint8_t* pixels = nullptr;
    uint64_t bytes = 0;
    uint64_t maxBytes = kDefaultLoadCap;
    const orv::PixReuse* reuse = nullptr;
    bool reused = false; // pixels is the offered buffer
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

// Red-green-blue rows to the editor's blue-green-red, a band at a time
// while its rows are still in the cache (faster than the library's own
// byte-at-a-time transform).
void SwapRows(png_bytepp rows, png_uint_32 n, png_uint_32 width) {
    for (png_uint_32 r = 0; r < n; ++r)
        SwapRedBlue(rows[r], rows[r], width);
}

uint32_t LoadBE32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// The IDAT chunks holding the compressed picture data, from the one whose
// header the library has just read.
struct IdatChunks {
    std::vector<std::pair<const uint8_t*, uint32_t>> pieces; // data and length
    uint64_t total = 0;                                      // bytes of data
    size_t first = 0; // offset of the first chunk's length field
    size_t end = 0;   // offset just past IEND
};

// The chunks' layout, checked without their CRCs: false, leaving the
// decision to the library's own path, when a chunk is cut short, when other
// chunks split the picture data, or when the chunks do not run complete up
// to IEND.
bool ListIdat(const PngJob& job, IdatChunks* list) {
    if (job.pos < 8 || job.pos > job.size) return false;
    list->first = job.pos - 8;
    size_t off = list->first;
    size_t chunks = 0;
    bool inData = true;
    for (;;) {
        if (job.size - off < 12) return false;
        const uint32_t len = LoadBE32(job.data + off);
        if (len > 0x7FFFFFFFu || job.size - off - 12 < len) return false;
        const uint8_t* type = job.data + off + 4;
        const bool idat = std::memcmp(type, "IDAT", 4) == 0;
        if (idat && !inData) return false;
        if (!idat) inData = false;
        if (idat) {
            ++chunks;
            list->total += len;
        }
        off += 12 + size_t(len);
        if (std::memcmp(type, "IEND", 4) == 0) break;
    }
    list->end = off;
    if (!TryResize(&list->pieces, chunks)) return false;
    off = list->first;
    for (auto& piece : list->pieces) {
        piece = {job.data + off + 8, LoadBE32(job.data + off)};
        off += 12 + size_t(piece.second);
    }
    return true;
}

// True when every chunk from the first IDAT up to IEND has its right CRC.
bool ChunksIntact(const PngJob& job, const IdatChunks& list) {
    for (size_t off = list.first; off < list.end;) {
        const uint32_t len = LoadBE32(job.data + off);
        const uint8_t* type = job.data + off + 4;
        if (LoadBE32(job.data + off + 8 + len) != libdeflate_crc32(0, type, size_t(len) + 4))
            return false;
        off += 12 + size_t(len);
    }
    return true;
}

// The compressed data as one run: a view of the file when there is one
// chunk, else the chunks' data joined in *joined (a PixAlloc buffer of
// list.total bytes the caller frees).
bool JoinIdat(const IdatChunks& list, const uint8_t** data, uint8_t** joined) {
    if (list.pieces.size() == 1) {
        *data = list.pieces[0].first;
        return true;
    }
    *joined = orv::PixAlloc(list.total);
    if (!*joined) return false;
    uint8_t* o = *joined;
    for (const auto& piece : list.pieces) {
        std::memcpy(o, piece.first, piece.second);
        o += piece.second;
    }
    *data = *joined;
    return true;
}

// The file's unfiltered row (8-bit samples, `channels` a pixel) as the
// editor's blue-green-red row, padding cleared.
void StoreRow(const uint8_t* in, int channels, uint32_t width, uint8_t* out, size_t stride) {
    if (channels == 3) {
        SwapRedBlue(in, out, width);
    } else if (channels == 4) {
        for (uint32_t x = 0; x < width; ++x, in += 4, out += 3) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
        }
        out -= size_t(width) * 3;
    } else {
        for (uint32_t x = 0; x < width; ++x, out += 3)
            out[0] = out[1] = out[2] = in[x];
        out -= size_t(width) * 3;
    }
    for (size_t i = size_t(width) * 3; i < stride; ++i)
        out[i] = 0;
}

// Undoes the filters of whole rows of a picture whose filtered rows were
// inflated into the end of its own buffer (see DecodeWhole), front to back:
// row y is written only over bytes of rows already read.
struct RowUndoer {
    uint8_t* pixels = nullptr;
    const uint8_t* in = nullptr; // the filtered rows, rowBytes + 1 each
    uint64_t stride = 0, rowBytes = 0;
    uint32_t width = 0;
    int channels = 0;
    uint8_t* prev = nullptr; // row buffers with margins; prev starts zero
    uint8_t* cur = nullptr;

    bool run(uint32_t from, uint32_t to) {
        for (uint32_t y = from; y < to; ++y) {
            const uint8_t* row = in + (rowBytes + 1) * y;
            uint8_t* out = pixels + stride * y;
            if (channels == 3) {
                // Colour rows are undone straight into the picture, the row
                // above read back from it.
                if (!UnfilterRgbToBgr(row, y ? out - stride : prev, width, out)) return false;
                std::memset(out + size_t(rowBytes), 0, size_t(stride - rowBytes));
                continue;
            }
            if (!UnfilterRow(row[0], row + 1, prev, size_t(rowBytes), channels, cur)) return false;
            StoreRow(cur, channels, width, out, size_t(stride));
            std::swap(prev, cur);
        }
        return true;
    }
};

// What the inflating thread and the undoing thread tell each other.
struct Handover {
    std::mutex lock;
    std::condition_variable moved;
    uint32_t rowsOut = 0;  // filtered rows inflated completely
    bool inflated = false; // the inflating side has finished or given up
    bool failed = false;   // either side found the file wanting
};

// The undoing side: the chunks' CRCs first, then each row once the row after
// it is out too (undoing reads one byte past its row), or once all are out.
void UndoBehind(Handover* h, const PngJob* job, const IdatChunks* list, RowUndoer undo,
                uint32_t height) {
    bool ok = ChunksIntact(*job, *list);
    uint32_t done = 0;
    while (ok && done < height) {
        uint32_t ready = 0;
        {
            std::unique_lock<std::mutex> hold(h->lock);
            h->moved.wait(hold, [&] {
                return h->failed || h->inflated || (h->rowsOut > 0 && h->rowsOut - 1 > done);
            });
            if (h->failed) break;
            ready = h->inflated ? h->rowsOut : h->rowsOut - 1;
        }
        if (ready <= done) break; // all that will come is out: rows are missing
        ok = undo.run(done, ready);
        done = ready;
    }
    std::lock_guard<std::mutex> hold(h->lock);
    if (!ok || done < height) h->failed = true;
    h->moved.notify_all();
}

// The inflating side: zlib's stream straight from the chunks, a few rows at
// a time, each batch handed over. True when the stream gives exactly the
// picture's filtered rows and then ends.
bool InflateAhead(Handover* h, const IdatChunks& list, uint8_t* in, uint64_t filtered,
                  uint64_t rowSize) {
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) return false;
    // As on the library's path: the chunks' CRCs cover this data.
    inflateValidate(&zs, 0);
    constexpr uint64_t kBatchRows = 16;
    size_t next = 0;
    uint64_t produced = 0;
    int rc = Z_OK;
    auto feed = [&] {
        if (zs.avail_in || next == list.pieces.size()) return;
        zs.next_in = const_cast<Bytef*>(list.pieces[next].first);
        zs.avail_in = list.pieces[next].second;
        ++next;
    };
    while (produced < filtered && rc == Z_OK) {
        const uint64_t want = std::min(rowSize * kBatchRows, filtered - produced);
        zs.next_out = in + produced;
        zs.avail_out = uInt(want);
        while (zs.avail_out && rc == Z_OK) {
            feed();
            if (!zs.avail_in) break;
            rc = inflate(&zs, Z_NO_FLUSH);
        }
        produced += want - zs.avail_out;
        std::lock_guard<std::mutex> hold(h->lock);
        h->rowsOut = uint32_t(produced / rowSize);
        h->moved.notify_all();
        if (h->failed || zs.avail_out) break;
    }
    // The stream must end here: one more byte out means it is longer than
    // the picture.
    Bytef spare = 0;
    while (produced == filtered && rc == Z_OK) {
        zs.next_out = &spare;
        zs.avail_out = 1;
        feed();
        if (!zs.avail_in) break;
        rc = inflate(&zs, Z_NO_FLUSH);
        if (!zs.avail_out) rc = Z_DATA_ERROR;
    }
    inflateEnd(&zs);
    return produced == filtered && rc == Z_STREAM_END;
}

// Inflates and undoes at once on two cores. False, with nothing decided,
// when the second thread cannot start; *ok tells the outcome otherwise.
bool DecodeOverlapped(const PngJob& job, const IdatChunks& list, const RowUndoer& undo,
                      uint64_t filtered, uint32_t height, bool* ok) {
    Handover h;
    std::thread undoing;
    try {
        undoing = std::thread(UndoBehind, &h, &job, &list, undo, height);
    } catch (const std::exception&) {
        return false;
    }
    const bool inflated =
        InflateAhead(&h, list, const_cast<uint8_t*>(undo.in), filtered, undo.rowBytes + 1);
    {
        std::lock_guard<std::mutex> hold(h.lock);
        h.inflated = true;
        if (!inflated) h.failed = true;
        h.moved.notify_all();
    }
    undoing.join();
    *ok = inflated && !h.failed;
    return true;
}

// One core: libdeflate's whole-buffer inflate, markedly faster than zlib's
// stream, then the rows.
bool DecodeInOrder(const PngJob& job, const IdatChunks& list, RowUndoer undo, uint64_t filtered,
                   uint32_t height) {
    const uint8_t* data = nullptr;
    uint8_t* joined = nullptr;
    libdeflate_decompressor* inflater = nullptr;
    size_t got = 0;
    bool ok = ChunksIntact(job, list) && JoinIdat(list, &data, &joined) &&
              (inflater = libdeflate_alloc_decompressor()) != nullptr &&
              libdeflate_zlib_decompress(inflater, data, size_t(list.total),
                                         const_cast<uint8_t*>(undo.in), size_t(filtered),
                                         &got) == LIBDEFLATE_SUCCESS &&
              got == filtered && undo.run(0, height);
    libdeflate_free_decompressor(inflater);
    orv::PixFree(joined, list.total);
    return ok;
}

// Decodes 8-bit grey, colour and colour-with-alpha files that are not
// interlaced without the library's row-by-row stream. The filtered rows are
// inflated into the end of the picture buffer itself and turned into its
// rows front to back, so no second picture-sized buffer is touched. Data in
// one chunk is inflated whole by libdeflate; data spread over many chunks
// would first need joining into fresh memory, whose first writes cost more
// than libdeflate saves, so zlib inflates it from the chunks as they lie
// while the other core undoes the rows behind it. False, with nothing kept,
// when the file does not allow this; the library's path then decides.
bool DecodeWhole(PngJob* job, uint32_t width, uint32_t height, int channels) {
    const uint64_t rowBytes = uint64_t(width) * uint64_t(channels);
    const uint64_t stride = orv::RowBytes64(width, 24);
    const uint64_t filtered = (rowBytes + 1) * height;
    const uint64_t lead = stride > rowBytes + 1 ? (stride - rowBytes - 1) * height : 0;
    const uint64_t bytes = lead + filtered;
    if (bytes > orv::kMaxImageBytes) return false;
    IdatChunks list;
    if (!ListIdat(*job, &list)) return false;
    bool ok = false;
    bool reused = false;
    uint8_t* pixels = nullptr;
    std::vector<uint8_t> rows;
    // Deflate expands at most 1032 times: a file whose data is too short for
    // its picture is left to the library, before anything is made present.
    if (list.total * 1032 >= filtered &&
        TryResize(&rows, size_t(2 * (rowBytes + 2 * kRowMargin))) &&
        (pixels = orv::PixTake(bytes, job->reuse, &reused)) != nullptr) {
        if (!reused) {
            PageWarmer warm{pixels, bytes};
            constexpr uint64_t kBand = uint64_t(4) << 20;
            for (uint64_t at = 0; at < bytes; at += kBand)
                warm.ahead(at + 1);
        }
        RowUndoer undo;
        undo.pixels = pixels;
        undo.in = pixels + lead;
        undo.stride = stride;
        undo.rowBytes = rowBytes;
        undo.width = width;
        undo.channels = channels;
        undo.prev = rows.data() + kRowMargin;
        undo.cur = undo.prev + rowBytes + 2 * kRowMargin;
        const bool overlapped = list.pieces.size() > 1 && orv::BandThreads() > 1 &&
                                orv::WorthSplitting(int64_t(height), rowBytes + 1) &&
                                DecodeOverlapped(*job, list, undo, filtered, height, &ok);
        if (!overlapped) ok = DecodeInOrder(*job, list, undo, filtered, height);
    }
    if (!ok) {
        if (pixels) orv::PixDrop(pixels, bytes, reused);
        return false;
    }
    job->pixels = pixels;
    job->bytes = bytes;
    job->reused = reused;
    return true;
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
    const int channels = colorType == PNG_COLOR_TYPE_RGB         ? 3
                         : colorType == PNG_COLOR_TYPE_RGB_ALPHA ? 4
                         : colorType == PNG_COLOR_TYPE_GRAY      ? 1
                                                                 : 0;
    if (channels && depth == 8 && interlace == PNG_INTERLACE_NONE &&
        DecodeWhole(job, width, height, channels)) {
        *info = result;
        return;
    }
    job->bytes = result.h.biSizeImage;
    job->pixels = orv::PixTake(job->bytes, job->reuse, &job->reused);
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
    if (job->reused)
        for (png_uint_32 y = 0; y < height; ++y)
            std::memset(job->rows[y] + size_t(width) * 3, 0, size_t(stride) - size_t(width) * 3);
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

void StoreBE32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

void WriteChunk(orv::SafeWriter* out, const char* type, const uint8_t* data, size_t size) {
    uint8_t head[8];
    StoreBE32(head, uint32_t(size));
    std::memcpy(head + 4, type, 4);
    uint32_t crc = libdeflate_crc32(0, head + 4, 4);
    if (size) crc = libdeflate_crc32(crc, data, size);
    uint8_t tail[4];
    StoreBE32(tail, crc);
    out->write(head, 8);
    if (size) out->write(data, size);
    out->write(tail, 4);
}

// The zlib stream goes into IDAT chunks of this size (the last one shorter).
constexpr size_t kIdatBytes = size_t(1) << 18;

struct IdatWriter {
    orv::SafeWriter* out;
    std::vector<uint8_t> buffer;

    bool add(const uint8_t* data, size_t size) {
        while (size) {
            size_t n = kIdatBytes - buffer.size();
            if (n > size) n = size;
            buffer.insert(buffer.end(), data, data + n);
            data += n;
            size -= n;
            if (buffer.size() == kIdatBytes) flush();
        }
        return out->ok();
    }
    void flush() {
        if (!buffer.empty()) WriteChunk(out, "IDAT", buffer.data(), buffer.size());
        buffer.clear();
    }
};

bool IdatSink(void* ctx, const uint8_t* data, size_t size) {
    try {
        return static_cast<IdatWriter*>(ctx)->add(data, size);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// The picture's rows as the file stores them, filtered.
struct RowMaker {
    const orv::DibHeader* h;
    const uint8_t* pixels;
    int depth;       // bits per sample in the file: 1, 2, 4 or 8
    int bpp;         // bytes per pixel for the filters (at least 1)
    size_t rowBytes; // bytes of a file row without its filter byte
    bool adaptive;
};

// Row y of the picture (counted from the top) in the file's sample layout.
void FileRow(const RowMaker& m, int64_t y, uint8_t* out) {
    const uint8_t* in = PictureRow(m.pixels, *m.h, int(y));
    const size_t width = size_t(m.h->biWidth);
    if (m.h->biBitCount == 24) {
        SwapRedBlue(in, out, width);
    } else if (m.depth == 8) {
        std::memcpy(out, in, width);
    } else {
        const int perByte = 8 / m.depth;
        std::memset(out, 0, m.rowBytes);
        for (size_t x = 0; x < width; ++x) {
            const int shift = 8 - m.depth * (int(x % size_t(perByte)) + 1);
            out[x / size_t(perByte)] |= uint8_t(in[x] << shift);
        }
    }
}

void MakeFilteredRows(void* ctx, int64_t first, int64_t count, uint8_t* out) {
    const RowMaker& m = *static_cast<const RowMaker*>(ctx);
    // Two rows with their margins: the row above and the current one. The
    // few kilobytes are reused for every row of the piece.
    const size_t span = m.rowBytes + 2 * kRowMargin;
    std::vector<uint8_t> rows(2 * span, 0);
    uint8_t* prev = rows.data() + kRowMargin;
    uint8_t* cur = prev + span;
    if (first > 0) FileRow(m, first - 1, prev);
    for (int64_t y = first; y < first + count; ++y) {
        FileRow(m, y, cur);
        FilterRow(cur, prev, m.rowBytes, m.bpp, m.adaptive, out);
        out += m.rowBytes + 1;
        uint8_t* t = prev;
        prev = cur;
        cur = t;
    }
}

// zlib's levels (1 fastest, 9 smallest, -1 the default 6) as libdeflate's,
// which compress better than zlib's at the same number, and faster.
int DeflateLevel(int level) {
    return level < 0 ? 6 : level > 9 ? 9 : level;
}

bool Encode(const orv::InfoBlock& info, const uint8_t* pixels, int level, orv::SafeWriter* out) {
    const orv::DibHeader& h = info.h;
    RowMaker m{&h, pixels, 8, 3, size_t(h.biWidth) * 3, true};
    int colourType = 2;
    int entries = 0;
    if (h.biBitCount != 24) {
        entries = UsedEntries(info, pixels);
        m.bpp = 1;
        if (entries == 256 && IsGreyRamp(info)) {
            colourType = 0;
        } else {
            // Palette files keep every row unfiltered, as filters rarely pay
            // off on indices; the smallest depth that holds the entries.
            colourType = 3;
            m.adaptive = false;
            m.depth = entries <= 2 ? 1 : entries <= 4 ? 2 : entries <= 16 ? 4 : 8;
        }
        m.rowBytes = (size_t(h.biWidth) * size_t(m.depth) + 7) / 8;
    }
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    out->write(kSignature, 8);
    uint8_t ihdr[13] = {};
    StoreBE32(ihdr, uint32_t(h.biWidth));
    StoreBE32(ihdr + 4, uint32_t(h.biHeight));
    ihdr[8] = uint8_t(m.depth);
    ihdr[9] = uint8_t(colourType);
    WriteChunk(out, "IHDR", ihdr, sizeof ihdr);
    if (colourType == 3) {
        uint8_t plte[256 * 3];
        for (int i = 0; i < entries; ++i) {
            plte[i * 3] = info.colors[i].rgbRed;
            plte[i * 3 + 1] = info.colors[i].rgbGreen;
            plte[i * 3 + 2] = info.colors[i].rgbBlue;
        }
        WriteChunk(out, "PLTE", plte, size_t(entries) * 3);
    }
    IdatWriter idat{out, {}};
    idat.buffer.reserve(kIdatBytes);
    DeflateJob job;
    job.units = h.biHeight;
    job.unitBytes = m.rowBytes + 1;
    job.source = MakeFilteredRows;
    job.sourceCtx = &m;
    job.sink = IdatSink;
    job.sinkCtx = &idat;
    job.level = DeflateLevel(level);
    job.threads = orv::BandThreads();
    if (!DeflateInBands(job)) return false;
    idat.flush();
    WriteChunk(out, "IEND", nullptr, 0);
    return out->ok();
}

} // namespace

namespace {

// name: the file's path for the messages, or null for bytes from elsewhere.
uint8_t* DecodeNamed(const uint8_t* data, size_t size, orv::InfoBlock* info, CodecError* err,
                     uint64_t maxBytes, const char* name, const orv::PixReuse* reuse) {
    PngJob job;
    job.reuse = reuse;
    job.data = data;
    job.size = data ? size : 0;
    job.err = err;
    job.maxBytes = maxBytes;
    if (job.size < 8 || png_sig_cmp(job.data, 0, 8) != 0) {
        err->say("This is not a PNG file.", name);
        return nullptr;
    }
    const orv::InfoBlock before = *info;
    if (!RunDecode(info, &job)) {
        err->say("The PNG file cannot be read.", name);
        if (job.pixels) orv::PixDrop(job.pixels, job.bytes, job.reused);
        return nullptr;
    }
    // The rows are 24-bit whatever the file's depth.
    if (!OrientPicture(PngFileOrientation(job.data, job.size), 24, &info->h, &job.pixels,
                       &job.bytes, job.reused, maxBytes)) {
        err->say("There is not enough memory to turn the picture upright.", name);
        orv::PixDrop(job.pixels, job.bytes, job.reused);
        *info = before;
        return nullptr;
    }
    return job.pixels;
}

} // namespace

uint8_t* PngDecode(const uint8_t* data, size_t size, orv::InfoBlock* info, CodecError* err,
                   uint64_t maxBytes) {
    return DecodeNamed(data, size, info, err, maxBytes, nullptr, nullptr);
}

uint8_t* PngRead(const char* path, orv::InfoBlock* info, CodecError* err) {
    return PngReadInto(path, info, err, nullptr);
}

uint8_t* PngReadInto(const char* path, orv::InfoBlock* info, CodecError* err,
                     const orv::PixReuse* reuse) {
    orv::FileView file;
    if (!file.open(path)) {
        err->say("The file cannot be opened.", path);
        return nullptr;
    }
    return DecodeNamed(file.data(), file.size(), info, err, kDefaultLoadCap, path, reuse);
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
    bool written = false;
    try {
        written = Encode(info, pixels, level, &out);
    } catch (const std::bad_alloc&) {
        written = false;
    }
    if (!written || !out.commit()) {
        err->say("The PNG file cannot be written.", path);
        return false;
    }
    return true;
}

} // namespace orvcodec
