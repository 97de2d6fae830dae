#include "deflate_join.h"

#include <libdeflate.h>

#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>
#include <thread>

#include "orv/pixbuf.h"

namespace orvcodec {

namespace {

// Reads the bit stream lowest bit first, as deflate packs it. Bits past the
// end read as zeros; the position may pass the end, which the callers check.
struct BitReader {
    const uint8_t* data;
    size_t size;
    uint64_t pos = 0;

    uint32_t peek(int n) const {
        const size_t byte = size_t(pos >> 3);
        uint64_t v = 0;
        if (byte < size && size - byte >= 8) {
            for (int i = 7; i >= 0; --i)
                v = (v << 8) | data[byte + size_t(i)];
        } else {
            for (size_t i = 0; byte + i < size && i < 8; ++i)
                v |= uint64_t(data[byte + i]) << (8 * i);
        }
        return uint32_t((v >> (pos & 7)) & ((uint64_t(1) << n) - 1));
    }
    uint32_t take(int n) {
        uint32_t v = peek(n);
        pos += uint64_t(n);
        return v;
    }
    bool past() const { return pos > uint64_t(size) * 8; }
};

// A canonical Huffman code as a table indexed by the next `bits` bits of the
// stream, 0 where no code starts. A table of symbols (the code-length code)
// holds symbol << 4 | code length; the literal/length and distance tables
// the block walker uses hold what it needs to step over a symbol instead:
// the bits it takes with its extra bits (kSkipBits) and its kind.
struct Code {
    uint16_t entries[1 << 15];
    int bits = 0;
};

constexpr int kMaxCodeBits = 15;

constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint8_t kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                        6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

enum CodeKind { kSymbols, kLiteralLengths, kDistances };

// Step entries: the bits of code and extra bits (at most 15 + 13) in the low
// five bits, the kind above them. A symbol no valid stream uses (literal/
// length 286 and 287, distances 30 and 31, which only the fixed code
// defines) gets no entry, so meeting it fails the walk like a missing code.
constexpr uint16_t kSkipBits = 31;
constexpr uint16_t kLiteral = 1 << 5, kLength = 2 << 5, kEndOfBlock = 3 << 5;
constexpr uint16_t kKindMask = 3 << 5;

uint16_t EntryFor(CodeKind kind, int s, int len) {
    switch (kind) {
    case kSymbols:
        return uint16_t((s << 4) | len);
    case kLiteralLengths:
        if (s < 256) return uint16_t(kLiteral | len);
        if (s == 256) return uint16_t(kEndOfBlock | len);
        if (s > 285) return 0;
        return uint16_t(kLength | (len + kLengthExtra[s - 257]));
    case kDistances:
        return s > 29 ? 0 : uint16_t(kLiteral | (len + kDistanceExtra[s]));
    }
    return 0;
}

// False for lengths that over-subscribe the code; an incomplete code is
// allowed (its unused entries stay 0 and fail when met).
bool BuildCode(const uint8_t* lengths, int count, Code* code, CodeKind kind) {
    int perLength[kMaxCodeBits + 1] = {};
    int longest = 0;
    for (int s = 0; s < count; ++s) {
        ++perLength[lengths[s]];
        if (lengths[s] > longest) longest = lengths[s];
    }
    int left = 1;
    for (int len = 1; len <= kMaxCodeBits; ++len) {
        left = left * 2 - perLength[len];
        if (left < 0) return false;
    }
    code->bits = longest > 0 ? longest : 1;
    const uint32_t size = uint32_t(1) << code->bits;
    std::memset(code->entries, 0, size * sizeof code->entries[0]);
    uint32_t next[kMaxCodeBits + 2] = {};
    uint32_t c = 0;
    for (int len = 1; len <= kMaxCodeBits; ++len) {
        c = (c + uint32_t(perLength[len - 1] * (len > 1))) << 1;
        next[len] = c;
    }
    for (int s = 0; s < count; ++s) {
        const int len = lengths[s];
        if (!len) continue;
        uint32_t v = next[len]++, reversed = 0;
        for (int i = 0; i < len; ++i, v >>= 1)
            reversed = (reversed << 1) | (v & 1);
        const uint16_t entry = EntryFor(kind, s, len);
        for (uint32_t k = reversed; k < size; k += uint32_t(1) << len)
            code->entries[k] = entry;
    }
    return true;
}

// The symbol at the reader's position in a table of symbols, or -1 where no
// code matches.
inline int Decode(BitReader* in, const Code& code) {
    const uint16_t e = code.entries[in->peek(code.bits)];
    if (!e) return -1;
    in->pos += e & 15u;
    return e >> 4;
}

// The two tables of a compressed block; large, so kept off the stack.
struct BlockCodes {
    Code literals;
    Code distances;
};

bool ReadDynamicCodes(BitReader* in, BlockCodes* codes) {
    static const uint8_t kOrder[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                       11, 4,  12, 3, 13, 2, 14, 1, 15};
    const int literals = int(in->take(5)) + 257;
    const int distances = int(in->take(5)) + 1;
    const int lengthCodes = int(in->take(4)) + 4;
    if (literals > 286 || distances > 30) return false;
    uint8_t clLengths[19] = {};
    for (int i = 0; i < lengthCodes; ++i)
        clLengths[kOrder[i]] = uint8_t(in->take(3));
    // The code-length code is short; the literal table serves as its table.
    if (!BuildCode(clLengths, 19, &codes->literals, kSymbols)) return false;
    uint8_t lengths[286 + 30] = {};
    const int total = literals + distances;
    for (int n = 0; n < total;) {
        const int sym = Decode(in, codes->literals);
        if (sym < 0 || in->past()) return false;
        int repeat = 1;
        uint8_t value = 0;
        if (sym < 16) {
            value = uint8_t(sym);
        } else if (sym == 16) {
            if (n == 0) return false;
            value = lengths[n - 1];
            repeat = 3 + int(in->take(2));
        } else if (sym == 17) {
            repeat = 3 + int(in->take(3));
        } else {
            repeat = 11 + int(in->take(7));
        }
        if (repeat > total - n) return false;
        while (repeat-- > 0)
            lengths[n++] = value;
    }
    return BuildCode(lengths, literals, &codes->literals, kLiteralLengths) &&
           BuildCode(lengths + literals, distances, &codes->distances, kDistances);
}

void FixedCodes(BlockCodes* codes) {
    uint8_t lengths[288];
    for (int s = 0; s < 288; ++s)
        lengths[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
    BuildCode(lengths, 288, &codes->literals, kLiteralLengths);
    uint8_t distances[32];
    std::memset(distances, 5, sizeof distances);
    BuildCode(distances, 32, &codes->distances, kDistances);
}

uint64_t LoadLE64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    v = __builtin_bswap64(v);
#endif
    return v;
}

// Steps over the symbols of a compressed block up to its end-of-block code.
// This walk is most of the cost of joining the pieces (every symbol of the
// picture's stream passes through it), so while eight whole bytes remain one
// load serves a literal, or a length and its distance with their extra bits
// (at most 48 of the 57 or more bits it gives); the last bytes go the
// bounded way.
bool SkipSymbols(BitReader* in, const BlockCodes& codes) {
    const uint16_t* lit = codes.literals.entries;
    const uint16_t* dist = codes.distances.entries;
    const uint64_t litMask = (uint64_t(1) << codes.literals.bits) - 1;
    const uint64_t distMask = (uint64_t(1) << codes.distances.bits) - 1;
    const size_t fastEnd = in->size >= 8 ? in->size - 8 : 0;
    for (;;) {
        uint64_t pos = in->pos;
        const size_t byte = size_t(pos >> 3);
        uint64_t window;
        if (in->size >= 8 && byte <= fastEnd) {
            window = LoadLE64(in->data + byte) >> (pos & 7);
        } else {
            window = uint64_t(in->peek(kMaxCodeBits));
            window |= uint64_t(BitReader{in->data, in->size, pos + kMaxCodeBits}.peek(16))
                      << kMaxCodeBits;
            window |= uint64_t(BitReader{in->data, in->size, pos + kMaxCodeBits + 16}.peek(24))
                      << (kMaxCodeBits + 16);
        }
        const uint16_t e = lit[window & litMask];
        const uint16_t kind = e & kKindMask;
        if (!kind) return false;
        const unsigned took = e & kSkipBits;
        pos += took;
        if (kind == kLength) {
            const uint16_t d = dist[(window >> took) & distMask];
            if (!d) return false;
            pos += d & kSkipBits;
        }
        in->pos = pos;
        if (in->past()) return false;
        if (kind == kEndOfBlock) return true;
    }
}

} // namespace

bool FindFinalBlock(const uint8_t* data, size_t size, uint64_t* headerBit, uint64_t* endBit) {
    BlockCodes* codes = new (std::nothrow) BlockCodes;
    if (!codes) return false;
    BitReader in{data, size};
    bool found = false, fixedBuilt = false;
    for (;;) {
        const uint64_t header = in.pos;
        const bool last = in.take(1) != 0;
        const uint32_t type = in.take(2);
        if (type == 0) {
            in.pos = (in.pos + 7) & ~uint64_t(7);
            const uint32_t len = in.take(16), nlen = in.take(16);
            if ((len ^ nlen) != 0xFFFFu) break;
            in.pos += uint64_t(len) * 8;
        } else if (type == 1) {
            if (!fixedBuilt) FixedCodes(codes);
            fixedBuilt = true;
            if (!SkipSymbols(&in, *codes)) break;
        } else if (type == 2) {
            // The dynamic tables replace the fixed ones.
            fixedBuilt = false;
            if (!ReadDynamicCodes(&in, codes) || !SkipSymbols(&in, *codes)) break;
        } else {
            break;
        }
        if (in.past()) break;
        if (last) {
            *headerBit = header;
            *endBit = in.pos;
            found = true;
            break;
        }
    }
    delete codes;
    return found;
}

namespace {

// OpenStreamEnd on a buffer with room for five more bytes; returns the new
// size, or 0 when the stream cannot be parsed.
size_t OpenEnd(uint8_t* s, size_t size) {
    uint64_t header = 0, end = 0;
    if (!FindFinalBlock(s, size, &header, &end)) return 0;
    s[header >> 3] &= uint8_t(~(1u << (header & 7)));
    // Three zero bits (not final, stored) after the end-of-block code, then
    // up to the byte boundary, then LEN 0 and NLEN 0xFFFF.
    const size_t aligned = size_t((end + 3 + 7) / 8);
    for (size_t i = size; i < aligned; ++i)
        s[i] = 0;
    s[end >> 3] &= uint8_t((1u << (end & 7)) - 1);
    for (size_t i = size_t(end >> 3) + 1; i < aligned; ++i)
        s[i] = 0;
    s[aligned] = 0;
    s[aligned + 1] = 0;
    s[aligned + 2] = 0xFF;
    s[aligned + 3] = 0xFF;
    return aligned + 4;
}

} // namespace

bool OpenStreamEnd(std::vector<uint8_t>* stream) {
    const size_t size = stream->size();
    stream->resize(size + 5);
    const size_t opened = OpenEnd(stream->data(), size);
    stream->resize(opened ? opened : size);
    return opened != 0;
}

uint32_t CombineAdler32(uint32_t first, uint32_t second, uint64_t secondLength) {
    constexpr uint32_t kBase = 65521;
    const uint32_t rem = uint32_t(secondLength % kBase);
    uint32_t sum1 = first & 0xFFFF;
    uint32_t sum2 = uint32_t((uint64_t(rem) * sum1) % kBase);
    sum1 += (second & 0xFFFF) + kBase - 1;
    sum2 += (first >> 16) + (second >> 16) + kBase - rem;
    if (sum1 >= kBase) sum1 -= kBase;
    if (sum1 >= kBase) sum1 -= kBase;
    if (sum2 >= 2 * kBase) sum2 -= 2 * kBase;
    if (sum2 >= kBase) sum2 -= kBase;
    return sum1 | (sum2 << 16);
}

namespace {

int64_t PieceUnits(const DeflateJob& job) {
    return job.unitBytes >= job.pieceBytes ? 1 : int64_t(job.pieceBytes / job.unitBytes);
}

// What the threads share: the sink takes the pieces strictly in order, so a
// thread whose piece is ready waits for the piece before it to go out.
struct PieceOrder {
    std::mutex lock;
    std::condition_variable turn;
    int64_t next = 0; // the piece the sink takes next
    bool failed = false;
    uint32_t adler = 1; // of the data of the pieces handed over
};

// Compresses pieces first, first + step, first + 2 * step ... and hands each
// to the sink in its turn. Each thread holds only the piece it works on, so
// no thread keeps a band's output back and no large buffer is ever grown.
void CompressPieces(const DeflateJob& job, int64_t first, int64_t step, PieceOrder* order) {
    const int64_t pieceUnits = PieceUnits(job);
    const int64_t pieces = (job.units + pieceUnits - 1) / pieceUnits;
    libdeflate_compressor* c = libdeflate_alloc_compressor(job.level);
    const size_t inBytes = size_t(pieceUnits) * job.unitBytes;
    const size_t outBytes = c ? libdeflate_deflate_compress_bound(c, inBytes) + 8 : 0;
    // Both buffers are filled through at once: their pages are made present
    // in one call each rather than a fault at a time.
    uint8_t* in = c ? orv::PixAllocFilled(inBytes) : nullptr;
    uint8_t* out = in ? orv::PixAllocFilled(outBytes) : nullptr;
    bool ok = out != nullptr;
    try {
        for (int64_t k = first; ok && k < pieces; k += step) {
            const int64_t u = k * pieceUnits;
            const int64_t n = job.units - u < pieceUnits ? job.units - u : pieceUnits;
            const size_t bytes = size_t(n) * job.unitBytes;
            job.source(job.sourceCtx, u, n, in);
            const uint32_t adler = libdeflate_adler32(1, in, bytes);
            size_t size = libdeflate_deflate_compress(c, in, bytes, out, outBytes - 8);
            if (size && k + 1 < pieces) size = OpenEnd(out, size);
            std::unique_lock<std::mutex> hold(order->lock);
            order->turn.wait(hold, [&] { return order->failed || order->next == k; });
            ok = !order->failed && size && job.sink(job.sinkCtx, out, size);
            if (ok) {
                order->adler = CombineAdler32(order->adler, adler, bytes);
                ++order->next;
            }
            hold.unlock();
            order->turn.notify_all();
        }
    } catch (...) {
        // Memory for a source's rows, or the lock itself: the stream fails.
        ok = false;
    }
    if (!ok) {
        // The other thread may be waiting for a piece that never comes.
        {
            std::lock_guard<std::mutex> hold(order->lock);
            order->failed = true;
        }
        order->turn.notify_all();
    }
    orv::PixFree(out, outBytes);
    orv::PixFree(in, inBytes);
    libdeflate_free_compressor(c);
}

} // namespace

bool DeflateInBands(const DeflateJob& job) {
    if (job.units <= 0 || !job.unitBytes) return false;
    // CMF: deflate with a 32 KB window; FLG: the level class and the check bits.
    const int level = job.level;
    const uint8_t header[2] = {0x78, uint8_t(level < 2    ? 0x01
                                             : level < 6  ? 0x5E
                                             : level == 6 ? 0x9C
                                                          : 0xDA)};
    if (!job.sink(job.sinkCtx, header, 2)) return false;
    PieceOrder order;
    // A second thread only where there are several pieces: a thread costs
    // more than it saves on a small picture.
    const int64_t pieces = (job.units + PieceUnits(job) - 1) / PieceUnits(job);
    bool alone = job.threads < 2 || pieces < 2;
    std::thread other;
    if (!alone) {
        try {
            other = std::thread([&job, &order] { CompressPieces(job, 1, 2, &order); });
        } catch (const std::exception&) {
            alone = true;
        }
    }
    CompressPieces(job, 0, alone ? 1 : 2, &order);
    if (other.joinable()) other.join();
    if (order.failed || order.next != pieces) return false;
    const uint32_t adler = order.adler;
    const uint8_t trailer[4] = {uint8_t(adler >> 24), uint8_t(adler >> 16), uint8_t(adler >> 8),
                                uint8_t(adler)};
    return job.sink(job.sinkCtx, trailer, 4);
}

} // namespace orvcodec
