// Work split into bands of rows for both processor cores. Each band runs on a
// thread of its own and gets whole rows, so any operation whose rows do not
// depend on each other gives the same bytes however it is split.
#pragma once
#include <cstdint>
#include <exception>
#include <thread>

namespace orv {

// Cores worth using: this machine and the ones it is written for have two,
// and a third thread only adds start-up cost to passes of a few milliseconds.
inline int BandThreads() {
    unsigned n = std::thread::hardware_concurrency();
    return n >= 2 ? 2 : 1;
}

// Rows below which a second thread costs more than it saves.
constexpr int64_t kMinRowsToSplit = 64;

// Calls band(first, end) for consecutive ranges of [0, rows), one per thread
// (the calling thread takes the first). Falls back to one call on the
// calling thread when there are few rows or a thread cannot be started.
// band must not throw.
template <class Band> void RunInBands(int64_t rows, int threads, Band band) {
    if (threads < 2 || rows < kMinRowsToSplit) {
        band(int64_t(0), rows);
        return;
    }
    const int64_t split = rows / 2;
    std::thread other;
    try {
        other = std::thread([&band, split, rows] { band(split, rows); });
    } catch (const std::exception&) {
        band(int64_t(0), rows);
        return;
    }
    band(int64_t(0), split);
    other.join();
}

} // namespace orv
