// The tiffdll module's exports.
#include "orvcodecs.h"

#include "module_edge.h"
#include "tiff_codec.h"

BYTE* _TIFFLoad(const char* fileName, HGLOBAL info, int messages) {
    return orvcodec::LoadThroughCore(orvcodec::TiffRead, fileName, info, messages, "TIFF");
}

int _TIFFSave(const char* fileName, HGLOBAL info, BYTE* pixels, int compression) {
    orv::InfoBlock copy;
    if (!fileName || !orvcodec::CopyInfo(info, &copy)) return 0;
    orvcodec::CodecError err;
    // The file is assembled in memory before it is written out.
    orvcodec::SetPopulate(orvcodec::PopulatePages);
    return orvcodec::TiffWrite(fileName, copy, pixels, compression, &err) == orvcodec::kTiffSaved
               ? 1
               : 0;
}
