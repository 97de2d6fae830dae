// Undo pages: after every change the whole image is copied into a page, and
// Undo Back / Undo Foward step through them.
#pragma once
#include <windows.h>

#include "document/image.h"

// 50 pages after page 0 at the largest limit.
constexpr int kMaxUndoPages = 51;
constexpr int kUndoLimitMin = 1, kUndoLimitMax = 50, kUndoLimitDefault = 10;

struct UndoPages {
    // A copy of the image as it was, logical depth included; empty when the
    // copy could not be made.
    ImageRecord pages[kMaxUndoPages];
    int newest;  // index of the newest page
    int current; // the page the image now shows
    int limit;   // 1-50; the Options dialog sets it, 10 at every start
};

// Written only by undo.cpp.
extern UndoPages gUndo;

// The Options dialog's page limit, clamped to 1..50.
void SetUndoLimit(int limit);

// Stores the current image as a new page after a change and sets the
// modified flag. Pages ahead of the current one are discarded; a full store
// collapses to the newest page and the new one.
void RecordPage();

// Discards every page and stores the current image as page 0; clears the
// modified flag. Called after every load and new image.
void ResetPages();

// Moves one page forward or back: the document takes the page's image (a
// new pixel buffer, which is returned; the old one is kept for reuse) with
// its header, size and logical depth. Null, with nothing changed, when there is
// no image, no page to go to, the page is empty or memory is short: the new
// buffer is allocated before anything of the document is touched.
BYTE* StepPage(bool forward);

// Whether the image's pixels, size and logical depth are those of the
// current page: nothing has changed since it was stored.
bool ImageMatchesCurrentPage();

// Whether Undo Foward / Undo Back would do anything: an image exists and a
// page lies ahead of / behind the current one.
bool CanUndoForward();
bool CanUndoBack();

// Frees every page (program end, tests); the limit goes back to 10.
void FreeAllPages();
