// The shapes the paint tools draw straight into an image's pixels: lines and
// boxes through the draw core, ellipses through GDI. The 8-bit forms take
// palette indexes, the 24-bit forms COLORREFs. Coordinates from the
// top-left; pixels outside the image are skipped.
#pragma once
#include <windows.h>

void DrawLine(int x1, int y1, int x2, int y2, BYTE* pixels, HGLOBAL info, BYTE index, int width);
void DrawLine(int x1, int y1, int x2, int y2, BYTE* pixels, HGLOBAL info, COLORREF colour,
              int width);

// x2 and y2 exclusive.
void DrawBox(int x1, int y1, int x2, int y2, BYTE* pixels, HGLOBAL info, BYTE pen, BYTE brush,
             int width, int filled);
void DrawBox(int x1, int y1, int x2, int y2, BYTE* pixels, HGLOBAL info, COLORREF pen,
             COLORREF brush, int width, int filled);

// The ellipse GDI draws in (x1, y1, x2, y2) with an inside-frame pen of the
// width, filled with the brush when filled is 1. The pixels take the exact
// pen and brush (index or colour), whatever the palette. False when memory
// or GDI objects are short; the pixels are then unchanged.
bool DrawEllipse(int x1, int y1, int x2, int y2, HDC windowDc, HPALETTE palette, BYTE* pixels,
                 HGLOBAL info, BYTE penIndex, BYTE brushIndex, COLORREF penColour,
                 COLORREF brushColour, int width, int filled);
