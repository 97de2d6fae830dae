// GIF exports: the info block, the file, the progress meter and the
// corrupted-image warning around the codec in core/gifcodec.
#include "orvlib.h"

#include "gifcodec.h"
#include "orv/dibtypes.h"
#include "orv/fileio.h"
#include "orv/pixbuf.h"

namespace {

// Keeps an info block locked for the lifetime of the guard.
struct LockedInfo {
    HGLOBAL handle;
    orv::InfoBlock* info;
    explicit LockedInfo(HGLOBAL h) : handle(h), info(nullptr) {
        if (h && GlobalSize(h) >= sizeof(orv::InfoBlock))
            info = static_cast<orv::InfoBlock*>(GlobalLock(h));
    }
    ~LockedInfo() {
        if (info) GlobalUnlock(handle);
    }
    LockedInfo(const LockedInfo&) = delete;
    LockedInfo& operator=(const LockedInfo&) = delete;
};

orvlib::GifProgress Progress(ProgressBeginProc begin, ProgressStepProc step, ProgressEndProc end) {
    orvlib::GifProgress p;
    p.begin = begin;
    p.step = step;
    p.end = end;
    return p;
}

} // namespace

BYTE* gifinfo(const char* fileName, HGLOBAL info, int warn, ProgressBeginProc begin,
              ProgressStepProc step, ProgressEndProc end) {
    if (!fileName) return nullptr;
    LockedInfo locked(info);
    if (!locked.info) return nullptr;
    orv::FileView file;
    if (!file.open(fileName)) return nullptr;
    orvlib::GifFile gif;
    uint8_t* pixels = nullptr;
    orvlib::GifReadResult result =
        orvlib::GifRead(file.data(), file.size(), Progress(begin, step, end), &gif, &pixels);
    file.close();
    if (result == orvlib::kGifReadFailed) return nullptr;
    orvlib::GifFillInfo(gif, locked.info);
    if (result == orvlib::kGifReadCorrupt && warn == 1)
        MessageBoxA(nullptr, "This Gif image was corrupted and may not look OK", "Warning",
                    MB_ICONWARNING);
    return pixels;
}

int gifout(const char* fileName, HGLOBAL info, BYTE* pixels, BYTE transparentIndex, int opaque,
           ProgressBeginProc begin, ProgressStepProc step, ProgressEndProc end) {
    LockedInfo locked(info);
    if (!locked.info) return orvlib::kGifLockFailed;
    const orv::DibHeader& h = locked.info->h;
    orvlib::GifWriteParams params;
    params.width = h.biWidth;
    params.height = h.biHeight;
    params.bits = h.biBitCount;
    params.colors = locked.info->colors;
    params.pixels = pixels;
    params.transparent = opaque != 1;
    params.transparentIndex = transparentIndex;
    return orvlib::GifWriteFile(fileName, params, Progress(begin, step, end));
}
