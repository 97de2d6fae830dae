// The Negative and Grey scale commands of the Colors menu.
#include <windows.h>

#include "commands/filters.h"
#include "document/document.h"
#include "document/undo.h"
#include "orv/lockedblock.h"
#include "pickers/colour_dialog.h"
#include "pickers/pickers.h"
#include "view/imagewin.h"
#include "view/selection.h"

LRESULT OnNegativeCommand(HWND, WORD, WORD, LPARAM) {
    if (!HasImage()) return 0;
    // The whole image changes: a floating selection goes down first, or a
    // repaint would put its unchanged picture back over the negative.
    if (FloatingSelection()) CommitSelection();
    {
        orv::LockedInfo lock(gDocument.image.info);
        if (!lock.data) return 0;
        const uint32_t used = lock.data->h.biClrUsed > 256 ? 256 : lock.data->h.biClrUsed;
        for (uint32_t i = 0; i < used; ++i) {
            scan::TableEntry e{lock.data->colors[i].rgbBlue, lock.data->colors[i].rgbGreen,
                               lock.data->colors[i].rgbRed, lock.data->colors[i].rgbReserved};
            scan::NegateTable(&e, 1);
            lock.data->colors[i] = orv::RgbQuad{e.blue, e.green, e.red, e.reserved};
        }
    }
    scan::Rows rows;
    uint32_t bytes;
    if (gDocument.image.logicalDepth > 8 && DocumentRows(&rows, &bytes)) scan::NegatePixels(rows);
    RebuildDisplayPalette(0);
    RecordPage();
    RepaintImage();
    return 0;
}

LRESULT OnGrayScaleCommand(HWND window, WORD, WORD, LPARAM) {
    if (HasImage()) OpenGrayScaleDialog(window);
    return 0;
}
