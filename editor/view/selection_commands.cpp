// Commands of the undo pages and the floating selection.
#include "document/document.h"
#include "document/undo.h"
#include "msgids.h"
#include "orvlib.h"
#include "resource.h"
#include "ui/busy.h"
#include "ui/ui.h"
#include "view/imagewin.h"
#include "view/selection.h"
#include "view/view_commands.h"

// Undo Foward (50100) and Undo Back (50101). Stepping never discards the
// pages it steps onto. A floating selection that changed nothing since the
// current page (lifted, not moved) ends without a page. One that did is a
// change not yet recorded: Undo Back records it and steps back over it;
// Undo Foward cannot keep both it and the pages ahead, so it refuses with a
// beep and leaves the selection floating.
LRESULT OnUndoStepCommand(HWND window, WORD id, WORD, LPARAM) {
    const bool forward = id == IDM_UNDO_FORWARD;
    if (!gDocument.image.info) return 0;
    if (forward && !CanUndoForward()) return 0;
    if (FloatingSelection()) {
        if (ImageMatchesCurrentPage()) {
            if (!forward && !CanUndoBack()) return 0;
            SettleSelectionWithoutPage();
        } else if (forward) {
            MessageBeep(MB_OK);
            return 0;
        } else {
            CommitSelection();
        }
    }
    if (forward ? !CanUndoForward() : !CanUndoBack()) return 0;
    {
        BusyCursor busy(window);
        StepPage(forward);
    }
    ComputeView(gView.anchorX, gView.anchorY, kViewKeepAnchor);
    return 0;
}

LRESULT OnSelectAllCommand(HWND, WORD, WORD, LPARAM) {
    if (!gDocument.image.info || !gDocument.image.pixels) return 0;
    if (FloatingSelection()) DropSelection();
    if (!LiftSelection(gUi.imageWindow, gDocument.image.info, gDocument.image.pixels, 0, 0,
                       gDocument.image.width, gDocument.image.height, 0))
        KovMessages(gUi.mainWindow, MSG_NO_MEMORY, nullptr, MB_ICONHAND | MB_OK);
    return 0;
}

LRESULT OnSelectionCopyCommand(HWND, WORD, WORD, LPARAM) {
    CommitSelection();
    return 0;
}

LRESULT OnSelectionRemoveCommand(HWND, WORD, WORD, LPARAM) {
    CancelSelection();
    return 0;
}
