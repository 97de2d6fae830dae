// The pen and brush of the paint tools: the first two colour slots, set
// together as an index (images of 8 bits or fewer) and a colour (24 bits).
#pragma once
#include <windows.h>

#include "document/colours.h"

void SetPen(BYTE index, COLORREF colour);
void SetBrush(BYTE index, COLORREF colour);
// Black pen and brush, index 0: the state at program start (tests).
void ResetPenColours();
