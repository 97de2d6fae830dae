// One zlib stream compressed in bands on both cores with libdeflate. The
// library only makes complete streams, whose last block is marked final; to
// join them, the final block of every band but the last is found, its mark
// cleared, and the band closed with an empty stored block, which ends it on a
// byte boundary, so the next band's blocks follow as they are. The Adler-32
// checksums of the bands are combined for the trailer.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvcodec {

// Where the last block of a raw deflate stream starts (the bit of its header,
// counted from the first byte's lowest bit) and ends (the bit after its
// end-of-block code). False when the bytes are not a complete, valid stream
// (every read is bounded by size).
bool FindFinalBlock(const uint8_t* data, size_t size, uint64_t* headerBit, uint64_t* endBit);

// Turns a complete raw deflate stream into one that does not end the data:
// the final mark cleared and an empty stored block appended, so that the next
// stream's bytes may follow. False when the stream cannot be parsed.
bool OpenStreamEnd(std::vector<uint8_t>* stream);

// The Adler-32 of two pieces of data joined, from their own checksums and the
// length of the second.
uint32_t CombineAdler32(uint32_t first, uint32_t second, uint64_t secondLength);

// Produces units [first, first + count) of the data to compress (each
// unitBytes long) into out. Called from the worker threads with disjoint
// ranges.
using UnitSource = void (*)(void* ctx, int64_t first, int64_t count, uint8_t* out);

// Receives the zlib stream in order. False stops the work.
using StreamSink = bool (*)(void* ctx, const uint8_t* data, size_t size);

struct DeflateJob {
    int64_t units = 0;
    size_t unitBytes = 0;
    UnitSource source = nullptr;
    void* sourceCtx = nullptr;
    StreamSink sink = nullptr;
    void* sinkCtx = nullptr;
    int level = 6; // libdeflate's 0-12
    int threads = 1;
    // Bytes compressed at a time: each piece starts with an empty window,
    // which on pictures costs well under a thousandth of the size, and only
    // the pieces the threads work on are held in memory.
    size_t pieceBytes = size_t(4) << 20;
};

// Compresses the units into one zlib stream (header, blocks, Adler-32) handed
// to the sink in order. The threads take the pieces in turn (the first thread
// pieces 0, 2, 4 ..., the second 1, 3, 5 ...) and each piece goes to the sink
// as soon as the one before it has, so only the pieces being worked on are
// ever held in memory. False when memory runs out or the sink refuses.
bool DeflateInBands(const DeflateJob& job);

} // namespace orvcodec
