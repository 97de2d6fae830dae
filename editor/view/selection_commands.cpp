// Commands of the undo pages and the floating selection.
#include "document.h"
#include "imagewin.h"
#include "resource.h"
#include "selection.h"
#include "shell/modules.h"
#include "shell/shell.h"
#include "undo.h"

namespace {

// Undo Foward (50100) and Undo Back (50101). A floating selection is put
// down first, so the step starts from a page that holds it and the
// selection's buffers never outlive the image they were lifted from.
LRESULT OnUndoStep(HWND window, WORD id, WORD, LPARAM) {
    const bool forward = id == IDM_UNDO_FORWARD;
    if (!gDocument.info) return 0;
    if (FloatingSelection()) CommitSelection();
    if (forward ? !CanUndoForward() : !CanUndoBack()) return 0;
    HCURSOR old = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    SetCapture(window);
    StepPage(forward);
    SetCursor(old ? old : LoadCursor(nullptr, IDC_ARROW));
    ReleaseCapture();
    ComputeView(gView.anchorX, gView.anchorY, kViewKeepAnchor);
    return 0;
}

// Cut: the placed rectangle takes the background colour, then Copy commits
// the selection over it and puts it on the clipboard. Should Copy leave it
// floating (no clipboard), it is dropped here: exactly once either way.
LRESULT OnCut(HWND window, WORD, WORD, LPARAM) {
    if (!FloatingSelection()) return 0;
    PlaceSelection(10);
    SendMessageA(window, WM_COMMAND, IDM_COPY, 0);
    if (FloatingSelection()) DropSelection();
    return 0;
}

LRESULT OnSelectAll(HWND, WORD, WORD, LPARAM) {
    if (!gDocument.info || !gDocument.pixels) return 0;
    if (FloatingSelection()) DropSelection();
    LiftSelection(gShell.imageWindow, gDocument.info, gDocument.pixels, 0, 0, gDocument.width,
                  gDocument.height, 0);
    return 0;
}

LRESULT OnSelectionCopy(HWND, WORD, WORD, LPARAM) {
    CommitSelection();
    return 0;
}

LRESULT OnSelectionRemove(HWND, WORD, WORD, LPARAM) {
    CancelSelection();
    return 0;
}

const CommandEntry kCommands[] = {
    {IDM_UNDO_FORWARD, OnUndoStep},
    {IDM_UNDO_BACK, OnUndoStep},
    {IDM_CUT, OnCut},
    {IDM_SELECT_ALL, OnSelectAll},
    {IDM_SELECTION_COPY, OnSelectionCopy},
    {IDM_SELECTION_REMOVE, OnSelectionRemove},
};

} // namespace

const CommandTable kSelectionCommandTable = {ORV_TABLE_SIZE(kCommands), kCommands,
                                             kDefaultWindowProc};
