// The GIF reader on arbitrary bytes; whatever it decodes must survive a
// write and read back unchanged.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "gifcodec.h"
#include "orv/imagesize.h"
#include "orv/pixbuf.h"

// A picture that decodes is written back as an 8-bit GIF and read again, and any failure or
// differing pixel aborts the run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orvlib::GifFile gif;
    uint8_t* pixels = nullptr;
    orvlib::GifReadResult result = orvlib::GifRead(data, size, orvlib::Progress(), &gif, &pixels);
    // Every other result carries on, so even a read short of kGifReadOk must have left pixels that
    // can be written and freed.
    if (result == orvlib::kGifReadFailed) return 0;
    const uint64_t bytes = orvlib::GifBufferBytes(gif);
    // Round trip through the writer for pictures small enough to keep the
    // fuzzer fast.
    if (uint64_t(gif.screenWidth) * uint64_t(gif.screenHeight) <= (uint64_t(1) << 18)) {
        orv::InfoBlock info{};
        // The writer only borrows info.colors through prm, so info must outlive the write.
        orvlib::GifFillInfo(gif, &info);
        orvlib::GifWriteParams prm;
        prm.width = gif.screenWidth;
        prm.height = gif.screenHeight;
        prm.bits = 8;
        prm.colors = info.colors;
        prm.pixels = pixels;
        std::vector<uint8_t> file;
        if (orvlib::GifWriteMemory(prm, &file, orvlib::Progress()) != orvlib::kGifWritten)
            std::abort();
        orvlib::GifFile back;
        uint8_t* again = nullptr;
        if (orvlib::GifRead(file.data(), file.size(), orvlib::Progress(), &back, &again) !=
            orvlib::kGifReadOk)
            std::abort();
        // Rows can be longer than the picture is wide; only the first screenWidth bytes of each
        // are compared, never the padding.
        const uint64_t stride = orv::RowBytes64(gif.screenWidth, 8);
        for (int y = 0; y < gif.screenHeight; ++y)
            for (int x = 0; x < gif.screenWidth; ++x)
                if (pixels[uint64_t(y) * stride + uint64_t(x)] !=
                    again[uint64_t(y) * stride + uint64_t(x)])
                    std::abort();
        // One byte count serves both buffers, as the file was written with the first picture's
        // width and height.
        orv::PixFree(again, bytes);
    }
    orv::PixFree(pixels, bytes);
    return 0;
}
