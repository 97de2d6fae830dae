// The tiffdll module's exports.
#include "orvcodecs.h"

#include "module_edge.h"
#include "tiff_codec.h"

// Routes TIFF loads and saves through the shared wrappers to the core.
BYTE* _TIFFLoad(const char* fileName, HGLOBAL info, int messages) {
    return orvcodec::LoadThroughCore(orvcodec::TiffRead, fileName, info, messages, "TIFF");
}

int _TIFFSave(const char* fileName, HGLOBAL info, BYTE* pixels, int compression) {
    return orvcodec::SaveThroughCore(
        fileName, info, [&](const orv::InfoBlock& copy, orvcodec::CodecError* err) {
            // kTiffSaved is 0, so the result must be compared, not returned as a bool; both other
            // outcomes give 0.
            return orvcodec::TiffWrite(fileName, copy, pixels, compression, err) ==
                   orvcodec::kTiffSaved;
        });
}
