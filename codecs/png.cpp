// The png module's exports.
#include "orvcodecs.h"

#include "module_edge.h"
#include "png_codec.h"

BYTE* PNGLoad(const char* fileName, HGLOBAL info, int messages) {
    return orvcodec::LoadThroughCore(orvcodec::PngRead, fileName, info, messages, "PNG");
}

int PNGSave(const char* fileName, HGLOBAL info, BYTE* pixels, int compression, int) {
    orv::InfoBlock copy;
    if (!fileName || !orvcodec::CopyInfo(info, &copy)) return 0;
    orvcodec::CodecError err;
    return orvcodec::PngWrite(fileName, copy, pixels, compression, &err) ? 1 : 0;
}
