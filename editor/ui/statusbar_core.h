// The arithmetic of the status bar that needs no window system: where its
// two parts end, how the progress meter spreads its width over the steps of
// an operation, and how a command's help string splits into tooltip and
// status text. Tested natively.
#pragma once
#include <cstddef>

namespace scan {

// Right edges of part 0 and part 1 for a client width: part 1 takes the last
// 150 pixels (16 on a narrow bar, where 150 would leave part 0 nothing).
// These pixel counts are at 96 dots per inch and grow with the resolution.
void StatusPartEdges(int clientWidth, int edges[2], int dpi = 96);

// The progress meter: W / steps pixel columns per step as a whole number and
// four decimal digits; an accumulator collects the fractions so that the
// columns painted over a run add up to the meter's width.
struct ProgressMeter {
    bool active;     // a run is in progress and has room to paint
    int width;       // W: the meter ends at column W - 1
    int ratioWhole;  // W / steps
    int ratioDigits; // the next four decimal digits of W / steps
    int accWhole;
    int accDigits; // 0-9999
    int left;      // column of the next painted one-pixel column
};

// Starts a run over steps steps on a status bar of the client width. With no
// steps (a caller that has nothing to do) or no room the meter stays idle.
void BeginMeter(ProgressMeter* m, int clientWidth, int steps, int dpi = 96);
// The same for a meter control of its own that is width columns wide.
void BeginMeterOfWidth(ProgressMeter* m, int width, int steps);

// Columns to paint for one step (0 when idle).
int StepMeterColumns(ProgressMeter* m);

// Moves past one painted column; true when the meter was full and starts
// again at the left edge (the caller clears the bar first).
bool AdvanceMeterColumn(ProgressMeter* m);

// A command's help string is "tooltip; status text". The tooltip is the text
// before the first ';' (at most 50 characters); the status text is what
// follows the ';', empty without one.
constexpr size_t kTooltipChars = 50;
void SplitHelpString(const char* text, char* tooltip, size_t tooltipBytes, const char** statusText);

} // namespace scan
