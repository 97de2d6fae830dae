// The png module's exports.
#include "orvcodecs.h"

#include "module_edge.h"
#include "png_codec.h"

// Joins the PNG core reader and writer to the shared wrappers that lock or copy the info block.
BYTE* PNGLoad(const char* fileName, HGLOBAL info, int messages) {
    return orvcodec::LoadThroughCore(orvcodec::PngRead, fileName, info, messages, "PNG");
}

BYTE* PNGLoadInto(const char* fileName, HGLOBAL info, int messages, BYTE* spare,
                  SIZE_T spareBytes) {
    // With a null spare the wrapper passes a size of 0, whatever spareBytes says.
    return orvcodec::LoadIntoThroughCore(orvcodec::PngReadInto, fileName, info, messages, spare,
                                         spareBytes, "PNG");
}

// The unnamed last argument is ignored, so its value cannot change the result.
int PNGSave(const char* fileName, HGLOBAL info, BYTE* pixels, int compression, int) {
    return orvcodec::SaveThroughCore(
        fileName, info, [&](const orv::InfoBlock& copy, orvcodec::CodecError* err) {
            return orvcodec::PngWrite(fileName, copy, pixels, compression, err);
        });
}
