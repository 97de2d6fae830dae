/*
 * Does the status bar's arithmetic without touching a window. Part edges and meter share one width
 * rule. A meter must be begun before it is stepped; each step yields a number of columns, and the
 * caller advances once per column painted.
 */
#include "ui/statusbar_core.h"

#include <cstdint>
#include <cstring>

namespace scan {
namespace {

// Below this width the 150-pixel pen part would not fit beside part 0.
constexpr int kNarrowBar = 170;
constexpr int kPenPartWide = 150;
constexpr int kPenPartNarrow = 16;
constexpr int kDigitsScale = 10000; // four decimal digits

constexpr int kBaseDpi = 96;

int Scaled(int pixels, int dpi) {
    return int(int64_t(pixels) * (dpi > 0 ? dpi : kBaseDpi) / kBaseDpi);
}

// At 96 DPI a width of 171 leaves 21 pixels, while 170 takes the narrow case and leaves 154.
int MeterWidth(int clientWidth, int dpi) {
    return clientWidth > Scaled(kNarrowBar, dpi) ? clientWidth - Scaled(kPenPartWide, dpi)
                                                 : clientWidth - Scaled(kPenPartNarrow, dpi);
}

} // namespace

void StatusPartEdges(int clientWidth, int edges[2], int dpi) {
    edges[0] = MeterWidth(clientWidth, dpi);
    edges[1] = clientWidth;
}

void BeginMeter(ProgressMeter* m, int clientWidth, int steps, int dpi) {
    BeginMeterOfWidth(m, MeterWidth(clientWidth, dpi), steps);
}

void BeginMeterOfWidth(ProgressMeter* m, int width, int steps) {
    std::memset(m, 0, sizeof *m);
    m->width = width;
    // A meter of one column or less has nowhere to move.
    if (m->width <= 1 || steps <= 0) return;
    // Long division to four decimals: width 250 in 100 steps gives whole 2 and digits 5000.
    int64_t rest = m->width % steps;
    m->ratioWhole = m->width / steps;
    for (int i = 0; i < 4; ++i) {
        rest *= 10;
        m->ratioDigits = m->ratioDigits * 10 + int(rest / steps);
        rest %= steps;
    }
    m->active = true;
}

int StepMeterColumns(ProgressMeter* m) {
    if (!m->active) return 0;
    m->accDigits += m->ratioDigits;
    if (m->accDigits >= kDigitsScale) {
        m->accDigits -= kDigitsScale;
        ++m->accWhole;
    }
    // Returns the columns gathered by earlier steps plus any carry, then reloads the whole part.
    // With 2 and 5000 the steps return 0, 3, 2, 3. Below one column per step, only carries count:
    // digits 3000 first return 1 on the fourth step.
    if (m->ratioWhole != 0) {
        int columns = m->accWhole;
        m->accWhole = m->ratioWhole;
        return columns;
    }
    if (m->accWhole <= 0) return 0;
    --m->accWhole;
    return 1;
}

bool AdvanceMeterColumn(ProgressMeter* m) {
    ++m->left;
    // Wraps two short of the width: at width 10, left runs from 0 to 7.
    if (m->left + 1 < m->width - 1) return false;
    m->left = 0;
    return true;
}

// "Open;Opens a file" gives the tooltip "Open" and the status text "Opens a file". The status text
// points into the caller's string, so that must outlive it.
void SplitHelpString(const char* text, char* tooltip, size_t tooltipBytes,
                     const char** statusText) {
    if (!text) text = "";
    const char* semicolon = std::strchr(text, ';');
    size_t n = semicolon ? size_t(semicolon - text) : std::strlen(text);
    if (n > kTooltipChars) n = kTooltipChars;
    if (tooltipBytes) {
        if (n > tooltipBytes - 1) n = tooltipBytes - 1;
        std::memcpy(tooltip, text, n);
        tooltip[n] = '\0';
    }
    *statusText = semicolon ? semicolon + 1 : "";
}

} // namespace scan
