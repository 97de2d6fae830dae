// The three caller-supplied progress callbacks of long operations, as the
// cores see them. Any of them may be null.
#pragma once

namespace orvlib {

struct Progress {
    void (*begin)(int steps) = nullptr;
    void (*step)() = nullptr;
    void (*end)() = nullptr;

    void Begin(int steps) const {
        if (begin) begin(steps);
    }
    void Step() const {
        if (step) step();
    }
    void Steps(int n) const {
        if (step)
            for (int i = 0; i < n; ++i)
                step();
    }
    void End() const {
        if (end) end();
    }
};

} // namespace orvlib
