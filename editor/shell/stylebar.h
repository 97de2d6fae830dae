// The style bar: the strip of class "StyleBar" at the top of the main
// window holding the toolbar and, to its right, the controls of the current
// tool; and the program-wide tool state those controls set.
#pragma once
#include <windows.h>

#include "document/colours.h"
#include "document/pen.h"
#include "paint/tools.h"
#include "ui/stylecontrols.h"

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

// Registers class "StyleBar" (and the common controls it uses); 0 on
// failure. Registering again is harmless.
ATOM RegisterStyleBarClass(HINSTANCE instance);

// Creates the strip as a child of the main window; null on failure.
HWND CreateStyleBar(HWND mainWindow);
// Makes the strip again at the current resolution, keeping the tool
// controls' values; null on failure.
HWND RebuildStyleBar(HWND mainWindow);

// Chooses a tool as its button does (500-507).
void ChooseTool(WORD tool);
