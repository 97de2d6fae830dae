// The animation settings and the one call of the library's animation engine
// that the border, animation and text commands share.
#pragma once
#include <windows.h>

#include "document/image.h"

// Kept for the run of the program, never saved.
struct AnimationSettings {
    int start;       // 0 left, 1 right, 2 top, 3 bottom
    int pixelOption; // 0 transparent pixels, 1 image pixels, 2 all
    BYTE fromIndex, toIndex;
    COLORREF fromColour, toColour;
    int increase[3]; // red, green, blue steps of a 24-bit sweep, 0-255
};

// Written only by animation.cpp.
extern AnimationSettings gAnimation;
void SetAnimationSettings(const AnimationSettings& settings);
// Back to the start of the program (tests).
void ResetAnimationSettings();

enum AnimationEffect { kEffectOutline = 0, kEffectSweep = 1 };

// Runs the engine on the target's pixels in place with the pen and
// transparent slots and the settings, at the image's logical depth; the
// sweep reports progress on the status bar. The target keeps its buffer.
void RunAnimationEngine(const ImageRecord& target, int effect);

// Mode of the dialog opened from the font dialog: OK only keeps the
// settings. Any other mode (the command passes its id) sweeps on OK.
constexpr int kAnimationTextMode = 3;

// Dialog IDD_ANIMATIONS over owner: 1 when it ended with OK, else 0.
INT_PTR OpenAnimationDialog(HWND owner, int mode);
