// The text tool: dialog FONTDATA, where the user types text and picks its
// font and effects, and the rendering of that text into a floating
// selection of exactly the text's size, in the brush colour on the
// transparent colour, at the top-left corner of the visible picture.
#pragma once
#include <windows.h>

// Longest text the tool takes, in characters.
constexpr int kTextMaxChars = 4000;
// Face table: the first 49 font families the system enumerates.
constexpr int kFaceTableSize = 49;
// The size list: 8-12, then every even size to 72.
constexpr int kFontSizeCount = 35;

enum TextStyle { kStyleRegular = 0, kStyleItalic = 1, kStyleBold = 2, kStyleBoldItalic = 3 };

// Kept for the run of the program; written only by text.cpp.
struct FontSettings {
    char text[kTextMaxChars + 1]; // lines separated by CR LF
    int facePosition;             // in the sorted face list
    int stylePosition;            // TextStyle
    int sizePosition;             // in the size list; 4 is size 12
    bool underline, strikeout;
    bool sweep;  // "Anim-Colors": the animation sweep over the letters
    bool border; // "Add border": the animation outline around them
};
extern FontSettings gFontSettings;

// Back to the start of the program (tests).
void ResetFontSettings();

// The size of a size list position (8 for a position outside the list).
int FontSizeAt(int position);

// Dialog FONTDATA over owner. On OK the text is rendered into a floating
// selection and the result is 1 (the select tool then takes over);
// Cancel gives 0.
int OpenTextToolDialog(HWND owner);

// Renders text with the font as the dialog's OK does: nothing happens for
// an empty text or without an image. 1 when a selection floats with it.
int RenderText(HFONT font, bool italic, const char* text);

// Test seam: the record of the font the dialog last built (the text is
// rendered with it); false before the dialog has built one.
bool LastTextFont(LOGFONTA* out);
