// Writing the image as a BMP file.
#include "orvlib.h"

#include "bmpwrite.h"
#include "globalblock.h"

// Passes the locked info block, its real size and the pixels to WriteBmp, turning success into 1
// and failure into 0; an unlockable block arrives there as null with size 0.
int SaveDIB(const char* fileName, HGLOBAL info, BYTE* pixels, ProgressBeginProc begin,
            ProgressStepProc step, ProgressEndProc end) {
    orvlib::Progress progress;
    progress.begin = begin;
    progress.step = step;
    progress.end = end;
    orvlib::GlobalLockGuard lock(info);
    return orvlib::WriteBmp(fileName, static_cast<uint8_t*>(lock.data), lock.size(), pixels,
                            progress)
               ? 1
               : 0;
}
