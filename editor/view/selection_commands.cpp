// Commands of the undo pages and the floating selection.
#include "document/document.h"
#include "document/undo.h"
#include "resource.h"
#include "ui/busy.h"
#include "ui/ui.h"
#include "view/imagewin.h"
#include "view/selection.h"
#include "view/view_commands.h"

// Undo Foward (50100) and Undo Back (50101). A floating selection is put
// down first, so the step starts from a page that holds it and the
// selection's buffers never outlive the image they were lifted from.
LRESULT OnUndoStepCommand(HWND window, WORD id, WORD, LPARAM) {
    const bool forward = id == IDM_UNDO_FORWARD;
    if (!gDocument.image.info) return 0;
    if (FloatingSelection()) CommitSelection();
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
    LiftSelection(gUi.imageWindow, gDocument.image.info, gDocument.image.pixels, 0, 0,
                  gDocument.image.width, gDocument.image.height, 0);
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
