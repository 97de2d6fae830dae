// The one way an image becomes the document's: Open, New, Paste Window, the
// first image at start, a capture and the viewer's double click all end
// here, so every arrival leaves the same state behind.
#pragma once
#include <windows.h>

#include "document/image.h"

// What differs between arrivals besides the record, the path and the code.
struct ArrivalDetails {
    const char* title = nullptr;  // the title's name; null: the path
    int paletteMode = 0;          // the display palette (RebuildDisplayPalette); -1 none
    int gifTransparentIndex = -1; // a GIF's transparent colour, -1 none
};

// The document takes record (its owner from now on): a floating selection
// is dropped and the crop frame put away, the old image freed, the display
// palette rebuilt, the undo pages start again with the new image as page 0
// (unmodified), the path and format become the document's (a null path
// names the image "Untiled<n>.bmp" in the program folder and counts the
// number on), the title is set, and the main window is fitted, laid out and
// painted once.
void ReplaceDocumentImage(const ImageRecord& record, const char* path, int code,
                          const ArrivalDetails& details = {});

// Reads path in the format of code and, when it could be read, makes it the
// document's image. False after the failure was reported: the image open
// before stays as it was, with its name, undo pages and view.
bool OpenImageFile(const char* path, int code, const char* title = nullptr);

// New: a blank image from the new-image choices becomes the document's,
// unnamed. 1 on success; 0 when the choices are unusable or memory is
// short, and then the old image stays.
int CreateNewImage();
