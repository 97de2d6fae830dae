// Page layout of a print job: where the picture lands on the page for each
// size choice of Page Setup. No window system here.
#pragma once

namespace scan {

// The size choices of Page Setup; the values are its radio buttons' ids.
enum PrintSizeMode {
    kPrintComputeSize = 200, // the page's width, the picture's proportions
    kPrintFitToPage = 201,   // the whole printable page
    kPrintCustomSize = 202,  // a size in hundredths of an inch
};

// What the printer says of its page: the printable size in device pixels and
// its dots per inch across and down.
struct PrinterPage {
    int width, height; // HORZRES, VERTRES
    int dpiX, dpiY;    // LOGPIXELSX, LOGPIXELSY
};

// The target rectangle on the page (its top-left is the page's).
struct PageTarget {
    int width, height;
};

// The target of an imageWidth x imageHeight picture:
// - Compute Size: the page's width with the picture's proportions (dots that
//   are not square corrected); a picture that would then run off the bottom
//   takes the page's height instead, and the width follows it;
// - Custom: customX x customY hundredths of an inch at the printer's dots
//   per inch;
// - Fit to Page and anything else: the whole page.
// False when the target or anything it is made from is empty (a custom size
// of 0 or less, a page the printer reports as empty).
bool ComputePageTarget(int mode, int customX, int customY, int imageWidth, int imageHeight,
                       const PrinterPage& page, PageTarget* out);

// Hundredths of an inch as device pixels at dpi, rounded to nearest, never
// beyond the int range (MulDiv's rule); 0 or less stays 0.
int HundredthsToDots(int hundredths, int dpi);

// Centring a w x h dialog over its owner's rectangle on a screen of
// screenW x screenH pixels: the top-left corner, kept on the screen.
struct DialogPlace {
    int x, y;
};
DialogPlace CentreOver(int ownerLeft, int ownerTop, int ownerWidth, int ownerHeight, int w, int h,
                       int screenW, int screenH);

} // namespace scan
