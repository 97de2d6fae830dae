#include "jpeg_codec.h"

#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

// jpeglib.h needs the standard headers first and must precede jerror.h.
#include <jpeglib.h>
#include <jerror.h>

#include "orientation.h"
#include "orv/fileio.h"
#include "orv/pixbuf.h"

namespace orvcodec {

namespace {

// The library's default error handler ends the process; this one jumps back
// to the call that started the work. What must outlive the jump lives here,
// owned by a frame above the setjmp.
struct JpegJob {
    jpeg_error_mgr mgr;
    jmp_buf jump;
    CodecError* err = nullptr;
    bool truncated = false;
    uint8_t* pixels = nullptr;
    uint64_t bytes = 0;
    uint64_t maxBytes = kDefaultLoadCap;
    const orv::PixReuse* reuse = nullptr;
    bool reused = false;          // pixels is the offered buffer
    std::vector<uint8_t> scratch; // CMYK rows, or one converted row when writing
    orv::SafeWriter* out = nullptr;
    std::vector<uint8_t> outBuffer;
    jpeg_destination_mgr dest;
    int orientation = kOrientationStored; // from the file's EXIF segment
};

// The orientation of the first EXIF segment among the saved APP1 ones.
int SavedOrientation(const jpeg_decompress_struct* cinfo) {
    for (jpeg_saved_marker_ptr m = cinfo->marker_list; m; m = m->next) {
        if (m->marker != JPEG_APP0 + 1) continue;
        const int orientation = JpegApp1Orientation(m->data, m->data_length);
        if (orientation) return orientation;
    }
    return kOrientationStored;
}

JpegJob* JobOf(j_common_ptr c) {
    return reinterpret_cast<JpegJob*>(c->err);
}

void OnErrorExit(j_common_ptr c) {
    char text[JMSG_LENGTH_MAX];
    (*c->err->format_message)(c, text);
    JobOf(c)->err->say(JobOf(c)->out ? "The JPEG file cannot be written."
                                     : "The JPEG file is damaged or of a kind that cannot be read.",
                       text);
    std::longjmp(JobOf(c)->jump, 1);
}

// Warnings and traces are never printed; the one that matters is kept.
void OnEmitMessage(j_common_ptr c, int level) {
    if (level < 0) {
        c->err->num_warnings++;
        if (c->err->msg_code == JWRN_JPEG_EOF) JobOf(c)->truncated = true;
    }
}

void OnOutputMessage(j_common_ptr) {}

void InitErrors(JpegJob* job) {
    jpeg_std_error(&job->mgr);
    job->mgr.error_exit = OnErrorExit;
    job->mgr.emit_message = OnEmitMessage;
    job->mgr.output_message = OnOutputMessage;
}

// CMYK samples to blue, green, red. Files with an Adobe marker store the
// inks inverted (255 = no ink), which is what nearly every CMYK file does.
void CmykToBgr(const uint8_t* in, uint8_t* out, uint32_t width, bool inverted) {
    for (uint32_t x = 0; x < width; ++x, in += 4, out += 3) {
        unsigned c = in[0], m = in[1], y = in[2], k = in[3];
        if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
        out[0] = uint8_t((y * k + 127) / 255);
        out[1] = uint8_t((m * k + 127) / 255);
        out[2] = uint8_t((c * k + 127) / 255);
    }
}

void Decode(jpeg_decompress_struct* cinfo, orv::InfoBlock* info, JpegJob* job) {
    if (jpeg_read_header(cinfo, TRUE) != JPEG_HEADER_OK) ERREXIT(cinfo, JERR_NO_IMAGE);
    job->orientation = SavedOrientation(cinfo);
    bool grey = cinfo->jpeg_color_space == JCS_GRAYSCALE;
    bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
    cinfo->out_color_space = grey ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_EXT_BGR;
    int bits = grey ? 8 : 24;

    orv::InfoBlock result = *info;
    if (!SetLoadedHeader(&result.h, cinfo->image_width, cinfo->image_height, bits, 256) ||
        result.h.biSizeImage > job->maxBytes) {
        job->err->say("The picture is too large.");
        std::longjmp(job->jump, 1);
    }
    if (grey) GreyTable(&result, 256, false);
    jpeg_start_decompress(cinfo);
    if (cinfo->output_width != cinfo->image_width || cinfo->output_height != cinfo->image_height)
        ERREXIT(cinfo, JERR_NOTIMPL);

    job->bytes = result.h.biSizeImage;
    job->pixels = orv::PixTake(job->bytes, job->reuse, &job->reused);
    if (!job->pixels) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
    uint64_t stride = orv::RowBytes64(cinfo->output_width, bits);
    uint32_t width = cinfo->output_width;
    // An offered buffer's pages are present already; its row padding holds
    // an old picture and is cleared.
    PageWarmer warm{job->reused ? nullptr : job->pixels, job->bytes};
    const size_t used = size_t(width) * size_t(bits / 8);
    if (job->reused && stride > used)
        for (uint32_t y = 0; y < cinfo->output_height; ++y)
            std::memset(job->pixels + stride * y + used, 0, size_t(stride) - used);
    if (cmyk) {
        // The error exit jumps: called after the attempt, never from a catch.
        if (!TryResize(&job->scratch, size_t(width) * 4)) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 1);
        bool inverted = cinfo->saw_Adobe_marker;
        while (cinfo->output_scanline < cinfo->output_height) {
            uint8_t* out = job->pixels + stride * cinfo->output_scanline;
            warm.ahead(stride * (cinfo->output_scanline + 1));
            JSAMPROW row = job->scratch.data();
            if (jpeg_read_scanlines(cinfo, &row, 1) != 1) break;
            CmykToBgr(row, out, width, inverted);
        }
    } else {
        // Straight into the buffer, several rows per call.
        JSAMPROW rows[16];
        while (cinfo->output_scanline < cinfo->output_height) {
            uint32_t first = cinfo->output_scanline;
            uint32_t n = cinfo->output_height - first;
            if (n > 16) n = 16;
            for (uint32_t i = 0; i < n; ++i)
                rows[i] = job->pixels + stride * (first + i);
            warm.ahead(stride * (first + n));
            if (jpeg_read_scanlines(cinfo, rows, n) == 0) break;
        }
    }
    if (cinfo->output_scanline < cinfo->output_height) ERREXIT(cinfo, JERR_INPUT_EMPTY);
    jpeg_finish_decompress(cinfo);
    if (job->truncated) {
        job->err->say("The JPEG file is cut short.");
        std::longjmp(job->jump, 1);
    }
    *info = result;
}

bool RunDecode(const uint8_t* data, size_t size, orv::InfoBlock* info, JpegJob* job) {
    jpeg_decompress_struct cinfo;
    cinfo.err = &job->mgr;
    InitErrors(job);
    // Set between the setjmp and a possible jump back, so kept in memory.
    volatile bool created = false;
    bool ok = false;
    if (!setjmp(job->jump)) {
        jpeg_create_decompress(&cinfo);
        created = true;
        // The whole-picture buffers of a progressive or multi-scan file are
        // held to the picture cap too: a few header bytes could otherwise ask
        // for gigabytes of coefficients. Past it the library gives up.
        cinfo.mem->max_memory_to_use =
            long(job->maxBytes > uint64_t(LONG_MAX) ? LONG_MAX : job->maxBytes);
        jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
        // APP1 segments, where a camera's EXIF block says which way is up;
        // one segment holds at most 64 KB.
        jpeg_save_markers(&cinfo, JPEG_APP0 + 1, 0xFFFF);
        Decode(&cinfo, info, job);
        ok = true;
    }
    if (created) jpeg_destroy_decompress(&cinfo);
    return ok;
}

void InitDestination(j_compress_ptr c) {
    JpegJob* job = JobOf(reinterpret_cast<j_common_ptr>(c));
    c->dest->next_output_byte = job->outBuffer.data();
    c->dest->free_in_buffer = job->outBuffer.size();
}

boolean EmptyBuffer(j_compress_ptr c) {
    JpegJob* job = JobOf(reinterpret_cast<j_common_ptr>(c));
    job->out->write(job->outBuffer.data(), job->outBuffer.size());
    if (!job->out->ok()) ERREXIT(c, JERR_FILE_WRITE);
    c->dest->next_output_byte = job->outBuffer.data();
    c->dest->free_in_buffer = job->outBuffer.size();
    return TRUE;
}

void TermDestination(j_compress_ptr c) {
    JpegJob* job = JobOf(reinterpret_cast<j_common_ptr>(c));
    job->out->write(job->outBuffer.data(), job->outBuffer.size() - c->dest->free_in_buffer);
    if (!job->out->ok()) ERREXIT(c, JERR_FILE_WRITE);
}

// True when every entry the pixels may use is a grey.
bool GreyEntries(const orv::InfoBlock& info) {
    int n = 256;
    for (int i = 0; i < n; ++i) {
        const orv::RgbQuad& q = info.colors[i];
        if (q.rgbRed != q.rgbGreen || q.rgbGreen != q.rgbBlue) return false;
    }
    return true;
}

void Encode(jpeg_compress_struct* cinfo, const orv::InfoBlock& info, const uint8_t* pixels,
            int quality, int smoothing, JpegJob* job) {
    const orv::DibHeader& h = info.h;
    bool eight = h.biBitCount == 8;
    bool grey = eight && GreyEntries(info);
    // The identity grey table needs no conversion: rows go in as they are.
    bool direct = !eight || (grey && IsGreyRamp(info));
    cinfo->image_width = uint32_t(h.biWidth);
    cinfo->image_height = uint32_t(h.biHeight);
    cinfo->input_components = grey ? 1 : 3;
    cinfo->in_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
    jpeg_set_defaults(cinfo);
    jpeg_set_quality(cinfo, quality < 1 ? 1 : quality > 100 ? 100 : quality, TRUE);
    cinfo->smoothing_factor = smoothing < 0 ? 0 : smoothing > 100 ? 100 : smoothing;

    if (!TryResize(&job->outBuffer, size_t(1) << 16)) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 2);
    job->dest.init_destination = InitDestination;
    job->dest.empty_output_buffer = EmptyBuffer;
    job->dest.term_destination = TermDestination;
    cinfo->dest = &job->dest;
    if (!direct && !TryResize(&job->scratch, size_t(h.biWidth) * 3))
        ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 3);

    jpeg_start_compress(cinfo, TRUE);
    while (cinfo->next_scanline < cinfo->image_height) {
        int y = int(cinfo->next_scanline);
        const uint8_t* in = PictureRow(pixels, h, y);
        JSAMPROW row;
        if (direct) {
            row = const_cast<JSAMPROW>(in);
        } else {
            uint8_t* out = job->scratch.data();
            for (int32_t x = 0; x < h.biWidth; ++x) {
                const orv::RgbQuad& q = info.colors[in[x]];
                if (grey) {
                    out[x] = q.rgbRed;
                } else {
                    out[x * 3] = q.rgbBlue;
                    out[x * 3 + 1] = q.rgbGreen;
                    out[x * 3 + 2] = q.rgbRed;
                }
            }
            row = out;
        }
        jpeg_write_scanlines(cinfo, &row, 1);
    }
    jpeg_finish_compress(cinfo);
}

bool RunEncode(const orv::InfoBlock& info, const uint8_t* pixels, int quality, int smoothing,
               JpegJob* job) {
    jpeg_compress_struct cinfo;
    cinfo.err = &job->mgr;
    InitErrors(job);
    volatile bool created = false;
    bool ok = false;
    if (!setjmp(job->jump)) {
        jpeg_create_compress(&cinfo);
        created = true;
        Encode(&cinfo, info, pixels, quality, smoothing, job);
        ok = true;
    }
    if (created) jpeg_destroy_compress(&cinfo);
    return ok;
}

} // namespace

namespace {

// name: the file's path for the messages, or null for bytes from elsewhere.
uint8_t* DecodeNamed(const uint8_t* data, size_t size, orv::InfoBlock* info, CodecError* err,
                     uint64_t maxBytes, const char* name, const orv::PixReuse* reuse) {
    if (!data || size < 4 || data[0] != 0xFF || data[1] != 0xD8) {
        err->say("This is not a JPEG file.", name);
        return nullptr;
    }
    JpegJob job;
    job.err = err;
    job.maxBytes = maxBytes;
    job.reuse = reuse;
    const orv::InfoBlock before = *info;
    if (!RunDecode(data, size, info, &job)) {
        if (job.pixels) orv::PixDrop(job.pixels, job.bytes, job.reused);
        return nullptr;
    }
    if (!OrientPicture(job.orientation, info->h.biBitCount, &info->h, &job.pixels, &job.bytes,
                       job.reused, maxBytes)) {
        err->say("There is not enough memory to turn the picture upright.", name);
        orv::PixDrop(job.pixels, job.bytes, job.reused);
        *info = before;
        return nullptr;
    }
    return job.pixels;
}

} // namespace

uint8_t* JpegDecode(const uint8_t* data, size_t size, orv::InfoBlock* info, CodecError* err,
                    uint64_t maxBytes) {
    return DecodeNamed(data, size, info, err, maxBytes, nullptr, nullptr);
}

uint8_t* JpegRead(const char* path, orv::InfoBlock* info, CodecError* err) {
    return JpegReadInto(path, info, err, nullptr);
}

uint8_t* JpegReadInto(const char* path, orv::InfoBlock* info, CodecError* err,
                      const orv::PixReuse* reuse) {
    orv::FileView file;
    if (!file.open(path)) {
        err->say("The file cannot be opened.", path);
        return nullptr;
    }
    return DecodeNamed(file.data(), file.size(), info, err, kDefaultLoadCap, path, reuse);
}

bool JpegWrite(const char* path, const orv::InfoBlock& info, const uint8_t* pixels, int quality,
               int smoothing, CodecError* err) {
    if (!WritableImage(info.h, pixels, (1 << 7) | (1 << 23))) {
        err->say("This image cannot be saved as JPEG.");
        return false;
    }
    orv::SafeWriter out;
    if (!out.open(path)) {
        err->say("The file cannot be created.", path);
        return false;
    }
    JpegJob job;
    job.err = err;
    job.out = &out;
    if (!RunEncode(info, pixels, quality, smoothing, &job) || !out.commit()) {
        err->say("The JPEG file cannot be written.", path);
        return false;
    }
    return true;
}

} // namespace orvcodec
