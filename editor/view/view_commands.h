// Command handlers of the image window and the floating selection, for the
// main window's command list.
#pragma once
#include <windows.h>

LRESULT OnZoomCommand(HWND window, WORD id, WORD code, LPARAM lParam);
LRESULT OnUndoStepCommand(HWND window, WORD id, WORD code, LPARAM lParam);
LRESULT OnSelectAllCommand(HWND window, WORD id, WORD code, LPARAM lParam);
LRESULT OnSelectionCopyCommand(HWND window, WORD id, WORD code, LPARAM lParam);
LRESULT OnSelectionRemoveCommand(HWND window, WORD id, WORD code, LPARAM lParam);

// Before the document takes another image: a floating selection is put down
// (recording a page) and the crop frame put away, so nothing of either
// outlives the image it was made on.
void BeforeImageReplaced();

// After the document took another image, or failed to: undo starts again
// from the new image, the zoom goes back to 1:1 with the anchor at (0, 0),
// and the main window is fitted to the image and laid out again (which
// recomputes the view, scroll ranges included, and repaints).
void AfterImageReplaced();
