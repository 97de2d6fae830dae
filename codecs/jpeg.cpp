// The jpeg module's exports.
#include "orvcodecs.h"

#include "jpeg_codec.h"
#include "module_edge.h"

// Hands JPEG loads and saves to the core through shared wrappers, which turn an exception into a
// null or 0 result.
BYTE* JPEGLoad(const char* fileName, HGLOBAL info, int messages) {
    return orvcodec::LoadThroughCore(orvcodec::JpegRead, fileName, info, messages, "JPEG");
}

BYTE* JPEGLoadInto(const char* fileName, HGLOBAL info, int messages, BYTE* spare,
                   SIZE_T spareBytes) {
    return orvcodec::LoadIntoThroughCore(orvcodec::JpegReadInto, fileName, info, messages, spare,
                                         spareBytes, "JPEG");
}

int JPEGSave(const char* fileName, HGLOBAL info, BYTE* pixels, int quality, int smoothing) {
    return orvcodec::SaveThroughCore(
        fileName, info, [&](const orv::InfoBlock& copy, orvcodec::CodecError* err) {
            // Only the info block is a private copy; pixels is the caller's own buffer. The reason
            // in err is dropped, leaving 1 or 0.
            return orvcodec::JpegWrite(fileName, copy, pixels, quality, smoothing, err);
        });
}
