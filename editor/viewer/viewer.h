// The image viewer: a window beside the editor with the drives and folders
// as a tree, the images of the chosen folder as thumbnails, the last five
// folders and the file operations on the thumbnail clicked last.
#pragma once
#include <windows.h>

constexpr char kViewerClass[] = "ORVVIEWER";

// Registered at program start; a failure is tried once more.
ATOM RegisterViewerClass(HINSTANCE instance);

// Command 50005 of the main window: opens the viewer (or brings the open
// one forward).
LRESULT OnViewerCommand(HWND mainWindow, WORD id, WORD code, LPARAM lParam);

// The viewer's window; null while it is closed.
HWND ViewerWindow();

// The system colours changed: the thumbnail list takes the new button face
// and the tree hears of it too.
void ViewerSysColorChange(COLORREF buttonFace);
