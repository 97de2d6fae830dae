// Painting a picture as a view shows it: one function for the image window,
// and for anything else that draws an image record at a zoom level into a
// DC (previews, the viewer, printing).
#pragma once
#include <windows.h>

#include <cstdint>

#include "document/image.h"
#include "view/imagewin_core.h"

// Where the picture goes and which part of it: the zoom level and the view
// geometry (destination in the DC, source in image pixels from the top-left).
struct PictureView {
    int level;
    scan::ViewGeometry g;
};

// The visible part of an image painted through a copy (below 1:1, and
// images larger than the screen): the copy is kept between paints, so a
// caller that paints often holds one of these.
struct VisibleCopy {
    BYTE* pixels;
    uint32_t bytes;
    int width, height, bits;
};
void FreeVisibleCopy(VisibleCopy* copy);

enum class Margins { kFill, kSkip };

// Paints image into dc as view shows it. With Margins::kFill the parts of
// area the picture leaves are filled with the background brush. Below 1:1,
// or when the image is larger than screenWidth x screenHeight, the picture
// goes through a copy of just its visible part (one pixel per screen pixel
// when shrinking, the middle pixel of each block as nearest-neighbour
// sampling takes it), so StretchDIBits never gets more than a window of
// source pixels. The geometry is clamped to the image, so a view computed
// for another image never reads outside this one. copy may be null: a copy
// is then made and freed for this paint. False when nothing was drawn (no
// picture, no memory for the copy, or the device refused the stretch).
bool PaintPicture(HDC dc, const RECT& area, const ImageRecord& image, HPALETTE palette,
                  const PictureView& view, Margins margins, int screenWidth, int screenHeight,
                  VisibleCopy* copy);
