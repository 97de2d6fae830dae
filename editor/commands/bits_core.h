// The bits-per-pixel command's rules without any window: the two kept
// values typed into the dialog, which edits a target depth enables, and the
// chain of library steps that takes an image from one depth to another.
#pragma once

namespace scan {

constexpr int kLockHighestMax = 15;
constexpr int kNearestRgbMax = 100;
constexpr int kLockHighestAtStart = 5;
constexpr int kNearestRgbAtStart = 50;
// Only this many characters of a field are read.
constexpr int kKeptValueChars = 4;

// The value a field's text stands for: empty is 0, a number within 0..max is
// itself, anything else (too large, not a number) is max and the field must
// show it (rewrite is set).
int ReadKeptValue(const char* text, int max, bool* rewrite);

// Which of the two edits a target depth enables from the image's depth.
struct EditChoice {
    bool lockHighest, nearestRgb;
};
EditChoice EditsFor(int target, int depth);

enum class DepthStep {
    kExpandTo24, // every index becomes its table colour (8 bits in memory to 24)
    kReduceTo8,  // 24 bits to 256 colours: the image's own colours or its palette
    kReduceTo4,  // 256 colours to the sixteen most important ones
    kReduceTo1,  // to black and white by brightness
};

// The steps from depth to target in order, at most two. A change between
// palette depths that needs no new pixels (1 or 4 to 8, 1 to 4) has no
// steps: only the logical depth changes. count 0 for the same depth.
struct DepthPlan {
    DepthStep steps[2];
    int count;
};
DepthPlan PlanDepthChange(int depth, int target);

} // namespace scan
