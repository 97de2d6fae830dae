// The program's five working colours (pen, brush, background, transparent,
// reserved): each a palette index for images of 8 bits or fewer and a colour
// for 24-bit images. The colour map sets them; the paint tools, the floating
// selection and the dialogs that open the colour map read them. They live
// for the run of the program, except the background and transparent indexes,
// which are the settings record's and so reach the settings file.
#pragma once
#include <windows.h>

enum ColourSlot {
    kSlotPen = 0,
    kSlotBrush = 1,
    kSlotBackground = 2,
    kSlotTransparent = 3,
    kSlotReserved = 4,
    kSlotCount = 5,
};

// Written only by colours.cpp; the background and transparent indexes are
// read from gSettings.
struct ColourSlots {
    BYTE penIndex, brushIndex, reservedIndex;
    COLORREF colour[kSlotCount];
};
extern ColourSlots gColourSlots;

// A slot outside 0-4 reads as the pen slot.
BYTE SlotIndex(int slot);
COLORREF SlotColour(int slot);
// Writes nothing for a slot outside 0-4.
void SetSlotIndex(int slot, BYTE index);
void SetSlotColour(int slot, COLORREF colour);

// Every slot index not below the colour count is set back to 0, so that
// after a change of depth no slot points past the table.
void ClampSlotIndices(int colourCount);

// Back to the start of the program: every index 0, every colour black
// (tests). The background and transparent indexes are the settings'.
void ResetColourSlots();

// The pen status in part 1 of the status bar: "Pen R=%d, G=%d, B=%d" for
// 24-bit images, otherwise the pen and brush indexes.
void ShowPenStatus();
