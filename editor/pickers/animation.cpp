/*
 * Holds the current animation settings and applies them to an image in place, passing the engine
 * the pen and transparent slots and the status bar's progress callbacks.
 */
#include "pickers/animation.h"

#include "document/colours.h"
#include "document/document.h"
#include "orvlib.h"
#include "ui/statusbar.h"

namespace {

const AnimationSettings kStartSettings = {2, 1, 0, 0, RGB(0, 0, 0), RGB(0, 0, 0), {1, 1, 1}};

// Limits the increases before they become bytes: -5 gives 0 and 300 gives 255, where a plain cast
// would wrap.
BYTE Clamp255(int v) {
    return BYTE(v < 0 ? 0 : v > 255 ? 255 : v);
}

} // namespace

AnimationSettings gAnimation = kStartSettings;

void SetAnimationSettings(const AnimationSettings& settings) {
    gAnimation = settings;
}

void ResetAnimationSettings() {
    gAnimation = kStartSettings;
}

// The depth comes from the document, not from the target, so the target's pixels must have the
// document's depth.
void RunAnimationEngine(const ImageRecord& target, int effect) {
    if (!ImageHolds(target)) return;
    const AnimationSettings& a = gAnimation;
    // The engine works in place and returns the same buffer.
    KovAnimations(target.info, gDocument.image.logicalDepth, target.pixels, BYTE(a.start),
                  BYTE(a.pixelOption), SlotIndex(kSlotPen), SlotIndex(kSlotTransparent),
                  a.fromIndex, a.toIndex, Clamp255(a.increase[0]), Clamp255(a.increase[1]),
                  Clamp255(a.increase[2]), SlotColour(kSlotPen), SlotColour(kSlotTransparent),
                  a.fromColour, a.toColour, BYTE(effect), ProgressBegin, ProgressStep, ProgressEnd);
}
