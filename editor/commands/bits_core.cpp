/*
 * Holds the decisions behind a depth change as plain functions without shared state: one limits a
 * typed number, one picks the edits that matter, and one lists the conversion steps in running
 * order. The caller carries the steps out.
 */
#include "commands/bits_core.h"

#include <cstring>

namespace scan {

int ReadKeptValue(const char* text, int max, bool* rewrite) {
    *rewrite = false;
    char kept[kKeptValueChars + 1] = {};
    // The copy stops one short of the zeroed array's end, so the text stays terminated: "12345" is
    // read as 1234.
    std::strncpy(kept, text ? text : "", kKeptValueChars);
    if (!kept[0]) return 0;
    int value = 0;
    for (const char* p = kept; *p; ++p) {
        if (*p < '0' || *p > '9') {
            *rewrite = true;
            return max;
        }
        value = value * 10 + (*p - '0'); // four digits cannot overflow
    }
    if (value > max) {
        *rewrite = true;
        return max;
    }
    return value;
}

EditChoice EditsFor(int target, int depth) {
    // The values matter only when colours are lost.
    if (target >= depth) return {false, false};
    if (target == 1) return {false, true};
    if (target == 4) return {true, true};
    return {false, false}; // 8 from 24 asks for nothing
}

DepthPlan PlanDepthChange(int depth, int target) {
    DepthPlan plan{};
    auto add = [&plan](DepthStep s) { plan.steps[plan.count++] = s; };
    if (depth == target) return plan;
    switch (target) {
    case 24:
        add(DepthStep::kExpandTo24);
        break;
    case 8:
        if (depth == 24) add(DepthStep::kReduceTo8);
        break;
    case 4:
        // From 24 bits the 256-colour step must come first, as the next one starts from a palette
        // image.
        if (depth == 24) add(DepthStep::kReduceTo8);
        if (depth == 24 || depth == 8) add(DepthStep::kReduceTo4);
        break;
    case 1:
        if (depth == 24) add(DepthStep::kReduceTo8);
        add(DepthStep::kReduceTo1);
        break;
    default:
        break;
    }
    return plan;
}

} // namespace scan
