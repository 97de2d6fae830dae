// The style bar's tool controls as every layer reads them: the shell makes
// the controls and hands their windows here, and the tools read the values
// when they start (and enable the Crop button) without knowing the shell.
#pragma once
#include <windows.h>

struct StyleControlWindows {
    HWND widthSpin;    // line width, 1-99
    HWND objectList;   // "Rect", "Line", "Circle"
    HWND fillList;     // "Empty", "Filled"
    HWND floodList;    // "Normal", "Global", "X-Direct", "Color"
    HWND airbrushSpin; // airbrush size
    HWND cropButton;
};

// Written only by stylecontrols.cpp.
extern StyleControlWindows gStyleControls;

// The shell's controls (all null when the style bar goes).
void UiSetStyleControls(const StyleControlWindows& windows);

// What the style bar's controls hold, as the tools read them.
struct StyleValues {
    int objectKind;   // 0 rectangle, 1 line, 2 ellipse
    int fillStyle;    // 0 empty, 1 filled
    int floodStyle;   // 0-3
    int lineWidth;    // the up-down's position
    int airbrushSize; // the up-down's position
};
// Without a style bar: rectangle, empty, normal fill, width 1, size 20.
StyleValues ReadStyleValues();

// The Crop button works only while a crop frame is shown.
void EnableCropButton(bool enabled);
