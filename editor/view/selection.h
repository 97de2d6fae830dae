// The floating selection: a rectangle lifted out of the image that floats
// over it, drawn into the image's own pixels while the covered pixels wait
// in the under buffer, until it is put down or removed. Also the rubber
// band the select tool (and the shape and crop tools) drags out.
#pragma once
#include <windows.h>

#include "document/image.h"

struct SelectionState {
    int active; // 1 while a selection floats
    // The selection's own picture (what is drawn and saved): a copy of the
    // image's info block with the selection's size, and its pixels.
    ImageRecord image;
    BYTE* reserve;        // same size as the pixels, for filter previews
    BYTE* under;          // image pixels the selection covers; only while floating
    int placedX, placedY; // image position (top-left) where it is drawn
    int screenX, screenY; // window rectangle of the selection
    int screenWidth, screenHeight;
    BYTE outlineState;     // 0 blinking, 1 being dragged, 2 the window is scrolling
    int outlinePhase;      // 0 or 1, flips on every blink
    int grabX, grabY;      // mouse position of a drag in zoomed units
    int movePending;       // the timer lets a drag step run
    int dragging;          // a selection drag is on (left button down inside it)
    UINT_PTR outlineTimer; // 1112 while the selection floats, else 0
};

// Written only by selection.cpp.
extern SelectionState gSelection;

// True while a selection floats. With non-null arguments also gives the
// selection's info block (owned by the selection: do not free it) and its
// working pixels (bottom-up rows of the info block's biSizeImage bytes), as
// "Save Selected" writes them.
bool FloatingSelection(HGLOBAL* info = nullptr, BYTE** pixels = nullptr);

// Lifts the image rectangle [left, right) x [top, bottom) (top-left origin)
// into a new floating selection; a floating one is dropped first. Mode 5
// only makes the buffers (text tool), of the rectangle's full size even
// where it reaches past the picture. 1 on success; 0 when the rectangle
// holds no image pixel or memory is short.
int LiftSelection(HWND window, HGLOBAL info, BYTE* pixels, int left, int top, int right, int bottom,
                  int mode);

enum class Placement {
    kRemove,        // restore the covered pixels
    kPlace,         // draw the selection in at its window position
    kMove,          // remove, then place
    kFillBackground // fill the placed rectangle with the background colour
};

// Repaints the image window.
void PlaceSelection(Placement how);

// Begin / end the floating state: the under buffer and the outline timer.
void StartFloating(int how);
void EndFloating();

// Records a page (the image with the selection in it), takes the selection
// out of the image and frees it.
void DropSelection();

// Put the selection down where it lies / take it out of the image.
void CommitSelection();
void CancelSelection();

// Puts the selection down where it lies without recording a page, for when
// the image with it drawn in still is the current page.
void SettleSelectionWithoutPage();

// The main window's WM_TIMER for the outline (1112) and auto-scroll (1114).
void SelectionTimer(HWND mainWindow, UINT_PTR id);

// Whether the window point lies inside the floating selection's rectangle.
bool PointInSelection(int x, int y);

// The select tool's mouse actions (1 left down, 2 move, 3 left up, 4 right
// down) at a window point of the image window.
void SelectToolAction(HWND window, int x, int y, int action);

// Rubber band kinds.
enum BandKind { kBandRectangle = 0, kBandLine = 1, kBandEllipse = 2, kBandSelection = 100 };

struct RubberBand {
    int active;         // a band is being dragged
    int kind;           // BandKind
    RECT rect;          // window coordinates: fixed corner, moving corner
    int startX, startY; // band start in image coordinates
    HDC dc;             // the image window's DC while dragging
    HGDIOBJ oldPen, oldBrush;
    HPALETTE oldPalette;
    int oldRop;
    int lineWidth;       // style bar width, 1-99
    int fillStyle;       // 0 empty, 1 filled
    int scrollDirection; // 0 left, 1 right, 2 up, 3 down, 10 none
    POINT last;          // last mouse point
    HWND window;         // the window the band is dragged in
    int drawn;           // the band is on the screen (drawn once, R2_NOT)
};

// Written only by selection.cpp.
extern RubberBand gBand;

// Band steps for the tools that drag one (select, objects, crop).
void StartBand(HWND window, int x, int y, int kind);
void MoveBand(HWND window, int x, int y);

// What a band of kind 0-2 ends with: image coordinates, ordered for
// rectangles and ellipses (x2 and y2 exclusive), the line's two ends for
// kind 1.
struct BandShape {
    int kind;
    int x1, y1, x2, y2;
};

// Ends the band at a window point. Kind 100 lifts the selection and gives
// false. The other kinds erase the band and give true with the shape, the
// band's DC still held, so the tool can draw and then call CloseBand; an
// empty rectangle or ellipse closes the band and gives false.
bool EndBand(HWND window, int x, int y, BandShape* shape);

// After EndBand gave a shape: with changed, the picture is repainted into
// the band's DC; the band lets go of the DC and the mouse; with changed, a
// page is recorded.
void CloseBand(bool changed);

// The outline's state: 0 blinking, 1 being dragged, 2 the window is scrolling.
void SetOutlineState(BYTE state);

// After the view changed (zoom, size, scrolling): the selection's window
// rectangle follows its image position at the new view.
void SyncSelectionToView();

// The selection's pixels become the given buffer, described by block (copied
// into the selection's own info block). Returns the old buffer for the
// caller to free; null with nothing changed when no selection floats.
BYTE* ReplaceSelectionPixels(const orv::InfoBlock& block, BYTE* pixels);

// A picture from outside (Paste) becomes the floating selection: the
// selection takes over info (its header at the image's bits per pixel) and
// pixels, makes its reserve and under buffers, lies with its top-left at
// the image point shown in the window's top-left corner, and is drawn in. A
// floating one must have been dropped first. False when memory is short;
// info and pixels are then still the caller's.
bool FloatPicture(HGLOBAL info, BYTE* pixels, int logicalDepth);

// The floating selection takes a picture of another size (a resize or a
// turn): it is taken out of the image, its working, reserve and under
// buffers are all made anew at the new size, and it is drawn in again where
// it lay. The pixels are taken over; false when no selection floats or
// memory is short, and then nothing changed and pixels are the caller's.
bool ResizeSelectionPicture(const orv::InfoBlock& block, BYTE* pixels);

// Drops a floating selection, if any, without asking (loads, new images).
void DropFloatingSelection();

// Frees everything of the selection without recording (program end, tests).
void DiscardSelection();

// Test seam: how the under buffer is allocated (tests make it fail to see
// lifts, pastes and resizes refuse with the image left as it was).
extern BYTE* (*gTestSeamUnderAlloc)(uint64_t bytes);
