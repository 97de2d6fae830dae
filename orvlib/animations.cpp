// The outline effect and the colour sweep on the image held in an info
// block and a pixel buffer: the Win32 side of the animation core.
#include "orvlib.h"

#include "animate.h"
#include "msgids.h"
#include "orv/dibtypes.h"
#include "orv/lockedblock.h"

namespace {

void Bytes(bool wide, BYTE index, COLORREF colour, uint8_t out[3]) {
    if (wide) {
        out[0] = GetBValue(colour);
        out[1] = GetGValue(colour);
        out[2] = GetRValue(colour);
    } else {
        out[0] = index;
        out[1] = out[2] = 0;
    }
}

} // namespace

BYTE* KovAnimations(HGLOBAL info, BYTE depth, BYTE* pixels, BYTE start, BYTE pixelOption,
                    BYTE outlineIndex, BYTE transparentIndex, BYTE fromIndex, BYTE toIndex,
                    BYTE increaseRed, BYTE increaseGreen, BYTE increaseBlue, COLORREF outline,
                    COLORREF transparent, COLORREF from, COLORREF to, BYTE effects,
                    ProgressBeginProc begin, ProgressStepProc step, ProgressEndProc end) {
    orvlib::PaintTarget t;
    {
        orv::LockedBlock<orv::DibHeader> locked(info);
        if (!locked.data) return pixels;
        const orv::DibHeader& h = *locked.data;
        if (!orvlib::MakePaintTarget(pixels, h.biWidth, h.biHeight, h.biBitCount, h.biSizeImage,
                                     &t))
            return pixels;
    }
    // The depth argument picks the rules; a buffer of another depth would
    // be walked with the wrong pixel size, so it is left alone.
    const bool wide = depth == 24;
    if (wide != (t.bits == 24)) return pixels;

    if (effects != 1) {
        uint8_t ring[3];
        uint8_t clear[3];
        Bytes(wide, outlineIndex, outline, ring);
        Bytes(wide, transparentIndex, transparent, clear);
        if (!orvlib::OutlineImage(t, ring, clear)) {
            KovMessages(nullptr, MSG_NO_MEMORY, nullptr, MB_ICONHAND);
            return pixels;
        }
    }
    if (effects != 0) {
        orvlib::SweepColours c;
        Bytes(wide, fromIndex, from, c.from);
        Bytes(wide, toIndex, to, c.to);
        Bytes(wide, transparentIndex, transparent, c.transparent);
        c.increase[0] = increaseBlue;
        c.increase[1] = increaseGreen;
        c.increase[2] = increaseRed;
        orvlib::Progress progress;
        progress.begin = begin;
        progress.step = step;
        progress.end = end;
        if (orvlib::SweepImage(t, start, pixelOption, c, progress) == orvlib::kSweepSameColours)
            MessageBoxA(nullptr, "FROM color and TO color are the same", nullptr, MB_ICONWARNING);
    }
    return pixels;
}
