/*
 * Keeps an index and a colour for each slot, stored apart, so setting one leaves the other as it
 * was. The background and transparent indexes are the exception in storage: they are read from
 * gSettings and changed through its setters. Reads turn an unknown slot into the pen, while writes
 * drop it.
 */
#include "document/colours.h"

#include <cstdio>

#include "document/document.h"
#include "document/settings.h"
#include "ui/statusbar.h"

ColourSlots gColourSlots;

namespace {

int ValidSlot(int slot) {
    return slot >= 0 && slot < kSlotCount ? slot : int(kSlotPen);
}

} // namespace

BYTE SlotIndex(int slot) {
    switch (ValidSlot(slot)) {
    case kSlotBrush:
        return gColourSlots.brushIndex;
    case kSlotBackground:
        return BYTE(gSettings.backgroundIndex & 0xFF);
    case kSlotTransparent:
        return BYTE(gSettings.transparentIndex & 0xFF);
    case kSlotReserved:
        return gColourSlots.reservedIndex;
    default:
        return gColourSlots.penIndex;
    }
}

COLORREF SlotColour(int slot) {
    return gColourSlots.colour[ValidSlot(slot)];
}

void SetSlotIndex(int slot, BYTE index) {
    // Switches on the slot as given, not through ValidSlot, or a bad slot would overwrite the pen.
    switch (slot) {
    case kSlotPen:
        gColourSlots.penIndex = index;
        break;
    case kSlotBrush:
        gColourSlots.brushIndex = index;
        break;
    case kSlotBackground:
        SetBackgroundIndex(index);
        break;
    case kSlotTransparent:
        SetTransparentIndex(index);
        break;
    case kSlotReserved:
        gColourSlots.reservedIndex = index;
        break;
    default:
        break;
    }
}

void SetSlotColour(int slot, COLORREF colour) {
    if (slot >= 0 && slot < kSlotCount) gColourSlots.colour[slot] = colour;
}

// With 16 colours an index of 15 stays and 16 becomes 0. With 256 nothing changes, since a byte
// cannot reach the count.
void ClampSlotIndices(int colourCount) {
    for (int slot = 0; slot < kSlotCount; ++slot)
        if (SlotIndex(slot) >= colourCount) SetSlotIndex(slot, 0);
}

void ResetColourSlots() {
    gColourSlots = {};
}

void ShowPenStatus() {
    char text[64];
    // With no image open the indexes are shown.
    if (HasImage() && gDocument.image.logicalDepth == 24)
        std::snprintf(
            text, sizeof text, "Pen R=%d, G=%d, B=%d", GetRValue(gColourSlots.colour[kSlotPen]),
            GetGValue(gColourSlots.colour[kSlotPen]), GetBValue(gColourSlots.colour[kSlotPen]));
    else
        std::snprintf(text, sizeof text, "Pen = %d,  Brush = %d", gColourSlots.penIndex,
                      gColourSlots.brushIndex);
    SetStatusText(text, 1, 0);
}
