/*
 * Sets the pen and brush slots, writing the index and the colour together so neither goes stale.
 */
#include "document/pen.h"

void SetPen(BYTE index, COLORREF colour) {
    SetSlotIndex(kSlotPen, index);
    SetSlotColour(kSlotPen, colour);
}

void SetBrush(BYTE index, COLORREF colour) {
    SetSlotIndex(kSlotBrush, index);
    SetSlotColour(kSlotBrush, colour);
}

void ResetPenColours() {
    SetPen(0, RGB(0, 0, 0));
    SetBrush(0, RGB(0, 0, 0));
}
