// The paint tools: the one tool table (id, cursor, style bar controls,
// mouse handlers) the image window and the style bar go by, the tools'
// mouse actions, the colour pick, the pen status and the crop.
#pragma once
#include <windows.h>

#include "view/imagewin.h"

// The table of all eight tools.
const ToolEntry* PaintToolTable(int* count);
// Makes it the image window's table (the main window's creation does).
void InstallPaintTools();

// Takes the pen colour from the pixel under a window point of the image
// window; points off the picture are ignored. Not for the zoom tool.
void PickColour(int x, int y);

// The Crop button: crops the image to the shown crop frame.
void CropToFrame();

// Test seam: the fill the flood fill tool calls (FillCurImage unless a test
// stands in one that runs out of memory part way).
extern int (*gTestSeamFillCurImage)(HGLOBAL info, BYTE* pixels, int x, int y, BYTE index,
                                    COLORREF colour, BYTE style);

// Test seam: the ellipse drawing of the objects tool (DrawEllipse unless a
// test stands in one that finds no memory for its mask).
extern bool (*gTestSeamDrawEllipse)(int x1, int y1, int x2, int y2, HDC windowDc, HPALETTE palette,
                                    BYTE* pixels, HGLOBAL info, BYTE penIndex, BYTE brushIndex,
                                    COLORREF penColour, COLORREF brushColour, int width,
                                    int filled);

// The tools' mouse actions (window, window point, ToolActionKind).
void ObjectsToolAction(HWND window, int x, int y, int action);
void FloodFillToolAction(HWND window, int x, int y, int action);
void PenToolAction(HWND window, int x, int y, int action);
void AirbrushToolAction(HWND window, int x, int y, int action);
void CropToolAction(HWND window, int x, int y, int action);
