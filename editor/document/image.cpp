/*
 * Makes, copies and frees image records, each owning a movable info block and a pixel buffer. The
 * buffer's size is kept only in the block's header, so the block must outlive the buffer.
 */
#include "document/image.h"

#include <cstring>

#include "orv/lockedblock.h"
#include "orv/pixbuf.h"

bool ImageHolds(const ImageRecord& image) {
    return image.info && image.pixels;
}

uint32_t ImagePixelBytes(const ImageRecord& image) {
    orv::InfoBlock block;
    return ImageReadHeader(image, &block) ? block.h.biSizeImage : 0;
}

bool ImageReadHeader(const ImageRecord& image, orv::InfoBlock* block) {
    if (!image.info) return false;
    orv::LockedInfo lock(image.info);
    if (!lock.data) return false;
    *block = *lock.data;
    return true;
}

ImageRecord ImageFromParts(HGLOBAL info, BYTE* pixels, int logicalDepth) {
    ImageRecord r{};
    if (!info || !pixels) return r;
    orv::LockedInfo lock(info);
    if (!lock.data) return r;
    r.info = info;
    r.pixels = pixels;
    r.width = lock.data->h.biWidth;
    r.height = lock.data->h.biHeight;
    r.logicalDepth = BYTE(logicalDepth);
    return r;
}

HGLOBAL NewInfoBlock(const orv::InfoBlock* from) {
    HGLOBAL info = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(orv::InfoBlock));
    if (!info || !from) return info;
    // A block that cannot be locked is freed again, so the caller gets a filled block or null.
    orv::LockedInfo lock(info);
    if (!lock.data) {
        GlobalFree(info);
        return nullptr;
    }
    *lock.data = *from;
    return info;
}

void ImageRelease(ImageRecord* image) {
    // Pixels go first, since their size is read from the info block freed next.
    if (image->pixels) orv::PixFree(image->pixels, ImagePixelBytes(*image));
    if (image->info) GlobalFree(image->info);
    *image = ImageRecord{};
}

bool ImageCopy(const ImageRecord& from, ImageRecord* out) {
    orv::InfoBlock block;
    if (!from.pixels || !ImageReadHeader(from, &block)) return false;
    const uint32_t bytes = block.h.biSizeImage;
    HGLOBAL info = NewInfoBlock(&block);
    BYTE* pixels = info ? orv::PixAllocFilled(bytes) : nullptr;
    if (!pixels) {
        if (info) GlobalFree(info);
        return false;
    }
    // Both allocations have succeeded by here, so out can be written. It takes the size and depth
    // from the source, then its own handles, or two records would free the same memory.
    std::memcpy(pixels, from.pixels, bytes);
    *out = from;
    out->info = info;
    out->pixels = pixels;
    return true;
}
