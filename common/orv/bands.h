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

// Work below which a second thread costs more than it saves: starting and
// joining one takes milliseconds under Wine, longer than a pass over a few
// megabytes, and a folder of small pictures pays it for every file.
constexpr int64_t kMinRowsToSplit = 64;
constexpr uint64_t kMinBytesToSplit = uint64_t(4) << 20;

// True when rows of rowBytes each are worth a second thread.
inline bool WorthSplitting(int64_t rows, uint64_t rowBytes) {
    return rows >= kMinRowsToSplit && rowBytes > 0 &&
           uint64_t(rows) >= (kMinBytesToSplit + rowBytes - 1) / rowBytes;
}

// Calls band(first, end) for consecutive ranges of [0, rows) of rowBytes
// each, one per thread (the calling thread takes the first). Falls back to
// one call on the calling thread when the work is small or a thread cannot
// be started. band must not throw.
template <class Band> void RunInBands(int64_t rows, uint64_t rowBytes, int threads, Band band) {
    if (threads < 2 || !WorthSplitting(rows, rowBytes)) {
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
