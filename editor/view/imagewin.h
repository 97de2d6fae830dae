// The image window "ClientWin": shows the image document at one of 31 zoom
// levels with scroll bars and routes mouse input to the current tool.
#pragma once
#include <windows.h>

#include "view/imagewin_core.h"
#include "view/paint.h"

constexpr int kImageWindowId = 141;
extern const char kImageWindowClass[]; // "ClientWin"

// Tools (the toolbar chooses one); the zoom tool at start.
enum ToolId {
    kToolSelect = 500,
    kToolObjects = 501,
    kToolFloodFill = 502,
    kToolPen = 503,
    kToolZoom = 504,
    kToolText = 505,
    kToolAirbrush = 506,
    kToolCrop = 507,
};

// Tool actions of the image window's mouse messages.
enum ToolActionKind { kActionDown = 1, kActionMove = 2, kActionUp = 3, kActionRightDown = 4 };

// The image window's cursors (gView.cursors); kCursorKeep: the tool keeps
// the cursor it has.
enum CursorSlot {
    kCursorZoom,
    kCursorPen,
    kCursorFill,
    kCursorAirbrush,
    kCursorSelect,
    kCursorSize,
    kCursorKeep = -1
};

// The style bar controls a tool shows (ToolEntry::controls).
enum ToolControlsShown : unsigned {
    kShowNothing = 0,
    kShowLineWidth = 1,
    kShowObjectLists = 2,
    kShowFloodList = 4,
    kShowAirbrushSize = 8,
    kShowCropButton = 16,
};

// One row of the tool table: what the image window and the style bar need
// to know of a tool.
struct ToolEntry {
    int id;            // ToolId
    int cursor;        // CursorSlot over the picture
    unsigned controls; // ToolControlsShown
    // The mouse actions (window, window point, ToolActionKind); null: none.
    void (*action)(HWND window, int x, int y, int action);
    // Whether the point lies on what the tool moves (the size-all cursor
    // then); null: never.
    bool (*overMovable)(int x, int y);
};

struct ImageView {
    int level;             // 0-30, 15 = 1:1
    int anchorX, anchorY;  // window point of the last zoom-tool click
    scan::ViewGeometry g;  // where the picture lies and what it shows
    RECT client;           // client rectangle at the last computation
    int busy;              // ComputeView is running
    int tool;              // ToolId
    int dragFlag;          // a tool drag is on (band, pen, airbrush)
    int popupClickPending; // the next left click follows a Ctrl+right pop-up
    int movingMouse;       // a mouse move is being processed
    HDC dragDc;            // the drag's DC, painted into while scrolling
    HCURSOR cursors[6];    // zoom, pen, flood fill, airbrush, select, size-all
    HGDIOBJ nullPen, nullBrush;
};

// Written only by the image window (imagewin.cpp and the functions below).
extern ImageView gView;

// Registers "ClientWin" (tried twice); 0 on failure. Returns the existing
// class's atom when it is registered already.
ATOM RegisterImageWindowClass(HINSTANCE instance);

// Creates the image window as a child of the main window, size 0 x 0, and
// stores it in gUi.imageWindow. Also fills gDocumentLinks.resetZoom.
HWND CreateImageWindow(HWND mainWindow);

// Places the image window on the given part of the main window's client area
// (between the bars), shows it, recomputes the view (with no image, empties
// the scroll ranges) and gives it the focus.
void LayoutImageWindow(int x, int y, int width, int height);

// Modes of ComputeView.
enum ViewMode { kViewKeepAnchor = 0, kViewZoomIn = 1, kViewZoomOut = 4, kViewNoRepaint = 100 };

// Recomputes the view geometry, the scroll bars and the title. Modes 1 and 4
// store (ax, ay) as the new anchor; mode 100 does not repaint.
void ComputeView(int ax, int ay, int mode);

// Recomputes one axis after scrolling.
void ComputeViewAxis(bool vertical);

// Draws the document as the image window shows it into dc, the margins
// filled or not.
void PaintImage(HDC dc, Margins margins);

// Moves a floating selection to its window position (which repaints), or
// paints the picture.
void RepaintImage();
// Paints the image window at once as it stands, the floating selection
// neither placed nor lifted (the selection code paints through this).
void PaintImageWindowNow();

// Zoom anchor (0, 0) and level 15: every open and Fit to image.
void ResetZoom();

// The zoom anchor without recomputing the view (a crop puts it at 0, 0).
void SetZoomAnchor(int x, int y);

// The zoom level 1:1 without recomputing the view (the caller lays out).
void SetZoomOneToOne();

// A tool drag starts (with the DC it paints into while the window scrolls,
// or null) or ends.
void SetDrag(bool on, HDC dc);

// The current tool (ToolId).
void SetTool(int tool);

// Sets the zoom level (clamped to 0..30) and recomputes the view.
void SetZoomLevel(int level);

// A window point mapped to image coordinates (top-left origin).
POINT WindowPointToImage(int x, int y);

// Sets the main window's title for the current view (not in full screen).
void ShowViewTitle();

// The main window's title for the current view.
void FormatViewTitle(char* out, size_t size);

// The tool table the image window and the style bar go by. Until one is
// set, the view's own tools (select and zoom) form it. The table must live
// as long as the program.
void SetToolTable(const ToolEntry* table, int count);
// The row of a tool; null for an id not in the table.
const ToolEntry* FindTool(int tool);
// A tool's cursor at a window point; null when it keeps the one it has.
HCURSOR ToolCursor(int tool, int x, int y);

// Sends a mouse action to the current tool; nothing without an image.
void ToolAction(HWND window, int x, int y, int action);

// Zooms to level (clamped to 0..30) so that the image point under the
// window point (x, y) stays under it as far as the image's edges allow.
void ZoomAtPoint(int x, int y, int level);

// The zoom tool: left click zooms in around the point, right click out.
void ZoomToolAction(HWND window, int x, int y, int action);

// A drag of a tool that paints as the mouse moves (pen, airbrush): the
// mouse is captured and the picture is repainted into the returned DC (the
// display palette selected) until EndToolDrag. Null when no DC is to be had.
HDC BeginToolDrag(HWND window);
void EndToolDrag();

// Whether a window point lies on the displayed picture.
bool PointOnPicture(int x, int y);
