// The crop tool's frame: a rectangle in window coordinates drawn over the
// picture with R2_NOT, which the crop tool drags out, moves and crops to.
// Kept by the view, since the image window draws it after every repaint and
// puts it away when another tool clicks.
#pragma once
#include <windows.h>

enum CropFrameState : BYTE { kFrameNone = 0, kFrameShown = 1, kFrameMoving = 2 };

struct CropFrame {
    BYTE state;                  // CropFrameState
    RECT rect;                   // window coordinates, corners ordered
    POINT last;                  // last mouse point while it is moved
    bool onView;                 // drawn on the window now (R2_NOT: drawing again erases)
    int imageWidth, imageHeight; // the picture's size when the frame was drawn
};

// Written only by cropframe.cpp.
extern CropFrame gCropFrame;

bool CropFrameShown();
// Shows the frame at the ordered rectangle and enables the Crop button.
void ShowCropFrame(const RECT& rect);
// Erases the frame, state none, the Crop button disabled.
void HideCropFrame();
// Starts moving the frame from a window point (state moving).
void GrabCropFrame(int x, int y);
// Moves a grabbed frame with the mouse.
void DragCropFrame(int x, int y);
// A moved frame is let go (state shown).
void ReleaseCropFrame();
bool PointInCropFrame(int x, int y);
// A turn, a resize, a crop or an undo step that changes the picture's size
// moves every pixel under the frame's window corners: the frame goes.
void HideCropFrameIfImageResized();
// Forgets the frame without drawing (a new image, tests).
void ForgetCropFrame();
// The image window draws a shown frame after every repaint.
void DrawCropFrameAfterPaint(HDC dc);
