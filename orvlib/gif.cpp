// GIF exports: the info block, the file, the progress meter and the
// corrupted-image warning around the codec in core/gifcodec.
#include "orvlib.h"

#include "gifcodec.h"
#include "globalblock.h"
#include "orv/dibtypes.h"
#include "orv/fileio.h"
#include "orv/pixbuf.h"

// Moves images between GIF files and the info block plus pixel buffer pair, leaving the coding
// itself to GifRead and GifWriteFile. Both directions hold the info block locked until they
// return, since its header and colour table are used in place. Reading hands back a new buffer,
// while writing passes on the codec's result code.
BYTE* gifinfo(const char* fileName, HGLOBAL info, int warn, ProgressBeginProc begin,
              ProgressStepProc step, ProgressEndProc end) {
    if (!fileName) return nullptr;
    orvlib::LockedBlock<orv::InfoBlock> locked(info);
    if (!locked.data) return nullptr;
    orv::FileView file;
    if (!file.open(fileName)) return nullptr;
    orvlib::GifFile gif;
    uint8_t* pixels = nullptr;
    orvlib::GifReadResult result = orvlib::GifRead(
        file.data(), file.size(), orvlib::ProgressOf(begin, step, end), &gif, &pixels);
    file.close();
    if (result == orvlib::kGifReadFailed) return nullptr;
    // Reached only once the read has not failed, so a failed read leaves the caller's info block
    // as it was.
    orvlib::GifFillInfo(gif, locked.data);
    if (result == orvlib::kGifReadCorrupt && warn == 1)
        MessageBoxA(nullptr, "This Gif image was corrupted and may not look OK", "Warning",
                    MB_ICONWARNING);
    return pixels;
}

int gifout(const char* fileName, HGLOBAL info, BYTE* pixels, BYTE transparentIndex, int opaque,
           ProgressBeginProc begin, ProgressStepProc step, ProgressEndProc end) {
    orvlib::LockedBlock<orv::InfoBlock> locked(info);
    if (!locked.data) return orvlib::kGifLockFailed;
    const orv::DibHeader& h = locked.data->h;
    orvlib::GifWriteParams params;
    params.width = h.biWidth;
    params.height = h.biHeight;
    params.bits = h.biBitCount;
    params.colors = locked.data->colors;
    params.pixels = pixels;
    // Only the exact value 1 turns transparency off; 0 or 2 both keep transparentIndex in force.
    params.transparent = opaque != 1;
    params.transparentIndex = transparentIndex;
    return orvlib::GifWriteFile(fileName, params, orvlib::ProgressOf(begin, step, end));
}
