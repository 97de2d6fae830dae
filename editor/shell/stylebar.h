// The style bar: the strip of class "StyleBar" at the top of the main
// window holding the toolbar and, to its right, the controls of the current
// tool; and the program-wide tool state those controls set.
#pragma once
#include <windows.h>

#include "document/colours.h"

// The tools (ToolId, 500-507) are the image window's: gView.tool holds the
// current one. 505 opens the text tool's dialog and never stays current.

// Ids of the style bar's controls.
enum StyleBarControl {
    kIdWidthEdit = 100, // the line width and airbrush size edits share it
    kIdLineWidthSpin = 101,
    kIdObjectList = 102,
    kIdFillList = 103,
    kIdFloodList = 104,
    kIdAirbrushSpin = 105,
    kIdCropButton = 106,
};

// The text tool's dialog, owned by the main window: 1 when text was made,
// so the select tool takes over. Null while the program has no text tool.
extern int (*gTextToolDialog)(HWND owner);
// Crops the image to the shown crop frame (the Crop button). Null while the
// program has no crop tool.
extern void (*gCropToFrame)();

// Registers class "StyleBar" (and the common controls it uses); 0 on
// failure. Registering again is harmless.
ATOM RegisterStyleBarClass(HINSTANCE instance);

// Creates the strip as a child of the main window; null on failure.
HWND CreateStyleBar(HWND mainWindow);

// What the style bar's controls hold, as the tools read them.
struct StyleValues {
    int objectKind;   // 0 rectangle, 1 line, 2 ellipse
    int fillStyle;    // 0 empty, 1 filled
    int floodStyle;   // 0-3
    int lineWidth;    // 1-99
    int airbrushSize; // the up-down's position
};
StyleValues ReadStyleValues();

// Chooses a tool as its button does (500-507).
void ChooseTool(WORD tool);

// The Crop button works only while a crop frame is shown.
void EnableCropButton(bool enabled);
