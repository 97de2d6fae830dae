/*
 * Works out, one axis at a time, how an image lies in a window at a zoom level, with integers
 * alone and no state kept between calls. ComputeViewGeometry first settles the scroll bars,
 * because each bar shortens the other axis, and then runs ComputeAxis on the client size that is
 * left. Scrolling and wheel requests yield only a new source position; ScrollAxis then derives the
 * sizes again and fits that position to the image. Sizes and positions are rounded to whole image
 * pixels, so the drawn picture and the mapping of window points agree.
 */
#include "view/imagewin_core.h"

namespace scan {

namespace {

// One byte per level: levels 0-14 shrink by 16..2, 15 is 1:1, 16-30 magnify
// by 2..16.
constexpr unsigned char kZoomFactors[kZoomLevels] = {16, 15, 14, 13, 12, 11, 10, 9,  8, 7, 6,
                                                     5,  4,  3,  2,  1,  2,  3,  4,  5, 6, 7,
                                                     8,  9,  10, 11, 12, 13, 14, 15, 16};

// Keeps the index into the factor table within its 31 entries, so a level of 40 reads the entry of
// level 30.
int ClampLevel(int level) {
    return level < kZoomMin ? kZoomMin : level > kZoomMax ? kZoomMax : level;
}

// The sizes of a scrolling axis and one partly visible extra column (or
// row) when the image goes on past the shown part. Below 1:1 the extra
// screen column shows f more image columns, so the picture keeps its scale
// all the way to the edge.
void FitScrollingAxis(int level, int imageSize, ViewAxis* a) {
    // With a client size of 100, level 13 (factor 3) starts from 99 screen and 297 image pixels
    // and grows to 100 and 300. Level 17 (also factor 3) starts from 99 and 33 and grows to 102
    // and 34, the last column being cut off by the window edge.
    const int f = ZoomFactor(level);
    if (a->source > imageSize - a->sourceSize) {
        // At the image's end nothing lies beyond the shown part, so the sizes stay as they are and
        // no extra column is added.
        a->source = imageSize - a->sourceSize;
        return;
    }
    if (a->source < 0) a->source = 0;
    if (level < kZoomOneToOne) {
        if (a->source + a->sourceSize + f <= imageSize) {
            a->destSize += 1;
            a->sourceSize += f;
        }
    } else if (a->source + a->sourceSize < imageSize) {
        a->destSize += f;
        a->sourceSize += 1;
    }
}

void ScrollingSizes(int level, int clientSize, ViewAxis* a) {
    const int f = ZoomFactor(level);
    // Rounding down to a multiple of the factor keeps destSize and sourceSize in the exact ratio
    // of the zoom, so the picture is not distorted.
    a->destSize = f * (clientSize / f);
    a->sourceSize = level < kZoomOneToOne ? a->destSize * f : a->destSize / f;
}

} // namespace

int ZoomFactor(int level) {
    return kZoomFactors[ClampLevel(level)];
}

int ZoomedSize(int level, int size) {
    const int f = ZoomFactor(level);
    // The division drops the remainder: 10 pixels at level 0 (factor 16) give a size of 0.
    return level <= kZoomOneToOne ? size / f : size * f;
}

ScrollBarChoice ChooseScrollBars(int zoomedWidth, int zoomedHeight, int clientWidth,
                                 int clientHeight, bool hadHorizontal, bool hadVertical,
                                 int barSize) {
    // Adding back the room of the bars now shown makes the answer independent of them; otherwise a
    // bar could keep itself needed.
    int cw = clientWidth + (hadVertical ? barSize : 0);
    int ch = clientHeight + (hadHorizontal ? barSize : 0);
    const int fullWidth = cw, fullHeight = ch;
    ScrollBarChoice c{};
    c.horizontal = zoomedWidth > cw;
    if (c.horizontal) ch -= barSize;
    c.vertical = zoomedHeight > ch;
    // A vertical bar narrows the window, which can make the horizontal one necessary too. A 495 x
    // 600 picture in a 500 x 400 area with bars of 17 fits in width at first, but not in the 483
    // left beside the vertical bar, so both appear and 483 x 383 remains.
    if (c.vertical && !c.horizontal) {
        cw -= barSize;
        c.horizontal = zoomedWidth > cw;
    }
    c.clientWidth = fullWidth - (c.vertical ? barSize : 0);
    c.clientHeight = fullHeight - (c.horizontal ? barSize : 0);
    return c;
}

void ComputeAxis(int level, int imageSize, int clientSize, bool scrolls, int anchor, ViewAxis* a) {
    const int f = ZoomFactor(level);
    a->destSize = ZoomedSize(level, imageSize);
    if (!scrolls) {
        a->sourceSize = imageSize;
        a->source = 0;
        a->dest = (clientSize - a->destSize) / 2;
        return;
    }
    // destSize is still the whole zoomed size here; ScrollingSizes overwrites it, so the offset
    // has to be taken first.
    const int centre = clientSize - a->destSize;
    a->dest = centre > 0 ? centre / 2 : 0;
    ScrollingSizes(level, clientSize, a);
    // The anchor term: the point of the last zoom click moves towards the
    // middle of the window.
    if (level < kZoomOneToOne)
        a->source += (f * anchor) / 2 + f * (anchor - clientSize / 2);
    else
        a->source += (anchor / f) / 2 + (anchor - clientSize / 2) / f;
    // The anchor term can push source out of the image. At level 13 with source 0, client size 400
    // and anchor 30 it adds 45 - 510 = -465, which is brought back to 0 here.
    FitScrollingAxis(level, imageSize, a);
}

// Has no anchor term, unlike ComputeAxis, so a scroll moves the picture only by what was asked.
// dest is left alone.
void ScrollAxis(int level, int imageSize, int clientSize, ViewAxis* a) {
    ScrollingSizes(level, clientSize, a);
    FitScrollingAxis(level, imageSize, a);
}

ScrollBarChoice ComputeViewGeometry(const ViewInput& in, ViewGeometry* g) {
    const int zw = ZoomedSize(in.level, in.imageWidth);
    const int zh = ZoomedSize(in.level, in.imageHeight);
    ScrollBarChoice bars =
        ChooseScrollBars(zw, zh, in.fullWidth, in.fullHeight, false, false, in.barSize);
    // Only the source positions carry over from the previous geometry; ComputeAxis sets the other
    // fields.
    ViewAxis x{0, 0, g->sourceX, 0}, y{0, 0, g->sourceY, 0};
    ComputeAxis(in.level, in.imageWidth, bars.clientWidth, bars.horizontal, in.anchorX, &x);
    ComputeAxis(in.level, in.imageHeight, bars.clientHeight, bars.vertical, in.anchorY, &y);
    *g = {x.dest, y.dest, x.destSize, y.destSize, x.source, y.source, x.sourceSize, y.sourceSize};
    return bars;
}

int ScrollPage(int level, int clientSize) {
    const int f = ZoomFactor(level);
    return level < kZoomOneToOne ? f * clientSize : clientSize / f;
}

int ScrollTarget(int request, int trackPosition, int position, int imageSize, int sourceSize) {
    int target;
    switch (request) {
    case kScrollLineBack:
        target = position - 1;
        break;
    case kScrollLineForward:
        target = position + 1;
        break;
    case kScrollPageBack:
        target = position - kScrollPageStep;
        break;
    case kScrollPageForward:
        target = position + kScrollPageStep;
        break;
    case kScrollThumbTrack:
        target = trackPosition & 0xFFFF;
        break;
    default:
        return -1;
    }
    if (target == -1) return -1;
    // The extra column counts in sourceSize, so the last position is one further on. At level 17
    // with client size 100 and 200 image pixels, sourceSize is 34 and last is 167, from where the
    // 33 whole columns end exactly at 200.
    const int last = imageSize - sourceSize + 1;
    if (target > last) target = last;
    if (target < 0) target = 0;
    return target;
}

// The result is not clamped: a point outside the picture can map outside the image. With dest 0
// and source 50, window position 100 gives 350 at level 13 and 83 at level 17.
int WindowToImage(int level, int windowPos, int dest, int source) {
    const int f = ZoomFactor(level);
    return level <= kZoomOneToOne ? source + f * (windowPos - dest)
                                  : source + (windowPos - dest) / f;
}

// Uses the same rounded offset as WindowToImage, so the two cancel exactly: at level 17, image
// position 83 at window position 100 with dest 0 gives source 50 again.
int SourceForPoint(int level, int imagePos, int windowPos, int dest) {
    const int f = ZoomFactor(level);
    return level <= kZoomOneToOne ? imagePos - f * (windowPos - dest)
                                  : imagePos - (windowPos - dest) / f;
}

int TakeWheelNotches(int* rest, int delta) {
    // A turn the other way drops what the last direction left over.
    if ((*rest > 0 && delta < 0) || (*rest < 0 && delta > 0)) *rest = 0;
    const long long sum = static_cast<long long>(*rest) + delta;
    // Division rounds towards zero, so the rest keeps the sign of the turn: three deltas of 50
    // return 0, 0 and 1 and leave 30, while -150 returns -1 and leaves -30.
    const long long notches = sum / kWheelNotch;
    *rest = int(sum - notches * kWheelNotch);
    return int(notches);
}

int WheelStep(int level, unsigned linesPerNotch, int sourceSize) {
    // The page value is the largest unsigned number, so it must be caught before it is used as a
    // line count.
    if (linesPerNotch == kWheelPageScroll) return sourceSize > 1 ? sourceSize : 1;
    if (linesPerNotch == 0) return 0;
    const int f = ZoomFactor(level);
    // Three lines per notch move 3 x 48 = 144 image pixels at level 13 and 3 x 5 = 15 at level 17.
    const int line = level < kZoomOneToOne ? kWheelLinePixels * f : kWheelLinePixels / f;
    const long long step = static_cast<long long>(line > 0 ? line : 1) * linesPerNotch;
    // The cap keeps a huge line count within int.
    return step > (1 << 24) ? 1 << 24 : int(step);
}

int WheelScrollTarget(int notches, int step, int position, int imageSize, int sourceSize) {
    const long long last = imageSize - sourceSize > 0 ? imageSize - sourceSize : 0;
    // The product is formed in 64 bits, so many notches with a large step reach the clamps below
    // instead of overflowing.
    long long target = position + static_cast<long long>(notches) * step;
    if (target > last) target = last;
    if (target < 0) target = 0;
    return target == position ? -1 : int(target);
}

} // namespace scan
