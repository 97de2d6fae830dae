// The view arithmetic of the image window: zoom factors, which part of the
// image is shown where, scroll positions and the mapping of window points to
// image pixels. No window system here, so it is tested natively.
#pragma once

namespace scan {

constexpr int kZoomLevels = 31;
constexpr int kZoomOneToOne = 15; // levels below shrink, levels above magnify
constexpr int kZoomMin = 0, kZoomMax = 30;

// Image pixels per screen pixel below 1:1, screen pixels per image pixel
// above; 1 at 1:1. Levels outside 0..30 count as the nearest end.
int ZoomFactor(int level);

// The picture's size on screen at a level: size / factor when shrinking,
// size x factor when magnifying.
int ZoomedSize(int level, int size);

// Where the picture lies in the window and which image pixels it shows.
// Source coordinates count from the image's top-left.
struct ViewGeometry {
    int destX, destY, destWidth, destHeight;
    int sourceX, sourceY, sourceWidth, sourceHeight;
};

// Which scroll bars the picture needs. clientWidth and clientHeight are the
// client size as it is now; hadHorizontal/hadVertical say whether a bar
// currently takes room from it (barSize pixels). The outputs are the bars
// needed and the client size that remains once they are shown.
struct ScrollBarChoice {
    bool horizontal, vertical;
    int clientWidth, clientHeight;
};
ScrollBarChoice ChooseScrollBars(int zoomedWidth, int zoomedHeight, int clientWidth,
                                 int clientHeight, bool hadHorizontal, bool hadVertical,
                                 int barSize);

// One axis of the view: from the zoomed size, the client size (without bars),
// whether the axis scrolls and the zoom anchor, the destination offset and
// size and the source position and size. source holds the current position
// on entry (the anchor term is added to it, as every recomputation does).
struct ViewAxis {
    int dest, destSize;
    int source, sourceSize;
};
void ComputeAxis(int level, int imageSize, int clientSize, bool scrolls, int anchor,
                 ViewAxis* axis);

// The axis after the user scrolled: sizes from the client size, the source
// position kept inside the image.
void ScrollAxis(int level, int imageSize, int clientSize, ViewAxis* axis);

// The whole view as the window computes it, for a window whose full client
// area (no bars) is fullWidth x fullHeight and whose bars are barSize thick.
// geometry holds the current source position on entry.
struct ViewInput {
    int level;
    int imageWidth, imageHeight;
    int fullWidth, fullHeight;
    int anchorX, anchorY;
    int barSize;
};
ScrollBarChoice ComputeViewGeometry(const ViewInput& in, ViewGeometry* geometry);

// Scroll-bar page: image pixels that fit in the client size at the level.
int ScrollPage(int level, int clientSize);

// Scroll requests (the SB_ codes of the window system).
enum ScrollRequest {
    kScrollLineBack = 0,
    kScrollLineForward = 1,
    kScrollPageBack = 2,
    kScrollPageForward = 3,
    kScrollThumbTrack = 5,
};
constexpr int kScrollPageStep = 10; // image pixels, whatever the zoom

// The new source position for a scroll request, clamped to
// 0..imageSize - sourceSize + 1; -1 when the request changes nothing (an
// unknown code, or a step back from position 0).
int ScrollTarget(int request, int trackPosition, int position, int imageSize, int sourceSize);

// A window coordinate mapped to the image along one axis.
int WindowToImage(int level, int windowPos, int dest, int source);

// The source position that puts image coordinate imagePos at window
// coordinate windowPos: WindowToImage undone (the caller keeps it inside
// the image).
int SourceForPoint(int level, int imagePos, int windowPos, int dest);

// The mouse wheel. One notch is kWheelNotch of delta; finer wheels send
// less, which adds up: the whole notches of rest + delta are returned and
// what is left stays in rest.
constexpr int kWheelNotch = 120;
int TakeWheelNotches(int* rest, int delta);

// Image pixels one notch moves at a level: linesPerNotch lines of
// kWheelLinePixels screen pixels each (at least one image pixel), or the
// part shown (sourceSize) when the system scrolls a page per notch
// (kWheelPageScroll).
constexpr int kWheelLinePixels = 16;
constexpr unsigned kWheelPageScroll = ~0u;
int WheelStep(int level, unsigned linesPerNotch, int sourceSize);

// The source position after notches (positive: towards the image's end),
// kept within 0..imageSize - sourceSize; -1 when that changes nothing.
int WheelScrollTarget(int notches, int step, int position, int imageSize, int sourceSize);

} // namespace scan
