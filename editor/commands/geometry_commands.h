// The geometry commands of the Image menu: the mirrors and the quarter turn,
// Resize (dialog IDD_RSZ) and Attach Size (dialog IDD_ATTACH_SIZE).
#pragma once
#include <windows.h>

// 50254 left-right mirror, 50255 up-down mirror, 50256 quarter turn: of the
// floating selection when one floats, else of the image.
LRESULT OnRotateCommand(HWND window, WORD id, WORD code, LPARAM lParam);
LRESULT OnResizeCommand(HWND window, WORD id, WORD code, LPARAM lParam);
LRESULT OnAttachSizeCommand(HWND window, WORD id, WORD code, LPARAM lParam);

// Carries out a resize of the floating selection or the image to width x
// height (the dialog's OK, after its checks). False with a message when it
// failed; the picture then stays as it was.
bool ResizeTo(HWND window, int width, int height);

// Carries out Attach Size on the image: the new canvas is (width + left) x
// (height + top) with the picture at (left, top), filled with the
// background colour. False when memory is short (nothing changed).
bool AttachSize(int left, int top, int width, int height);
