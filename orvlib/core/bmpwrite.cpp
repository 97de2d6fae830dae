/*
 * Saves a picture as a BMP file: it checks the header, brings its size fields up to date, then
 * writes file header, info block with colour table, and pixels in that order. The outer function
 * only wraps this work in the progress calls. Nothing is opened until the checks have passed.
 */
#include "bmpwrite.h"

#include <cstring>

#include "dibcore.h"
#include "orv/bytes.h"
#include "orv/dibtypes.h"
#include "orv/fileio.h"
#include "orv/imagesize.h"

namespace orvlib {

namespace {

bool WriteFile(const char* path, uint8_t* block, size_t blockBytes, const uint8_t* pixels,
               const Progress& progress) {
    if (!path || !block || !pixels || blockBytes < sizeof(orv::DibHeader)) return false;
    orv::DibHeader h;
    // The header is edited in a local copy and copied back, so the caller's block changes too.
    std::memcpy(&h, block, sizeof h);
    if (h.biBitCount == 24) {
        h.biClrUsed = 0;
        std::memcpy(block, &h, sizeof h);
    }
    progress.Step();
    if (h.biSize != sizeof(orv::DibHeader)) return false;

    const uint64_t tableBytes = uint64_t(ColorsForBits(h.biBitCount)) * sizeof(orv::RgbQuad);
    if (blockBytes < sizeof h + tableBytes) return false;
    uint64_t imageBytes;
    // Width and height cannot give the length of run-length data, so the header's own biSizeImage
    // is used, up to a cap.
    if (h.biCompression == orv::kBiRle8 || h.biCompression == orv::kBiRle4) {
        if (h.biSizeImage > orv::kMaxImageBytes) return false;
        imageBytes = h.biSizeImage;
    } else {
        if (!orv::ImageBytes(h.biWidth, h.biHeight, h.biBitCount, &imageBytes)) return false;
        h.biSizeImage = uint32_t(imageBytes);
        std::memcpy(block, &h, sizeof h);
    }

    orv::SafeWriter out;
    if (!out.open(path)) return false;
    // For 8 bits this is 14 + 40 + 1024 = 1078.
    const uint32_t pixelOffset = uint32_t(14 + sizeof h + tableBytes);
    uint8_t fileHeader[14];
    orv::StoreLE16(fileHeader, 0x4D42); // "BM"
    orv::StoreLE32(fileHeader + 2, uint32_t(pixelOffset + imageBytes));
    orv::StoreLE16(fileHeader + 6, 0);
    orv::StoreLE16(fileHeader + 8, 0);
    orv::StoreLE32(fileHeader + 10, pixelOffset);
    progress.Step();
    out.write(fileHeader, sizeof fileHeader);
    out.write(block, size_t(sizeof h + tableBytes));
    progress.Step();
    out.write(pixels, size_t(imageBytes));
    progress.Step();
    // The single write results are not looked at here; commit gives the answer for the whole file.
    return out.commit();
}

} // namespace

bool WriteBmp(const char* path, uint8_t* block, size_t blockBytes, const uint8_t* pixels,
              const Progress& progress) {
    progress.Begin(4);
    bool ok = WriteFile(path, block, blockBytes, pixels, progress);
    progress.End(); // on every path, so the caller's progress display never stays up
    return ok;
}

} // namespace orvlib
