#include "tiff_lzw.h"

#include <cstring>

namespace orvcodec {

namespace {

constexpr uint32_t kClear = 256, kEnd = 257, kFirst = 258;
constexpr uint32_t kFull = 4094; // the last code a 12-bit table assigns, plus one
constexpr int kMinBits = 9;

// Codes packed from the most significant bit into whole bytes.
class CodeWriter {
  public:
    explicit CodeWriter(std::vector<uint8_t>* out) : out_(out) {}
    void Put(uint32_t code, int bits) {
        pending_ = pending_ << bits | code;
        count_ += bits;
        while (count_ >= 8) {
            count_ -= 8;
            out_->push_back(uint8_t(pending_ >> count_));
        }
    }
    void Finish() {
        if (count_ > 0) out_->push_back(uint8_t(pending_ << (8 - count_)));
        count_ = 0;
    }

  private:
    std::vector<uint8_t>* out_;
    uint64_t pending_ = 0;
    int count_ = 0;
};

// The strings seen so far, as (code, next byte) -> code. 16384 slots of
// one word each (64 KB): at most 3836 are used before the table is full,
// so it stays under a quarter full and a lookup rarely probes a second
// slot. A slot holds the key above its code; 0 is empty (no code below 258
// is ever stored).
class CodeTable {
  public:
    static constexpr uint32_t kSlots = 16384;

    void Clear() { std::memset(slots_, 0, sizeof slots_); }
    // The slot of key: where it is stored, or the empty slot it would take.
    uint32_t Find(uint32_t key) const {
        uint32_t at = (key * 0x9E3779B1u) >> 18;
        while (slots_[at] && (slots_[at] >> 12) != key)
            at = (at + 1) & (kSlots - 1);
        return at;
    }
    uint32_t Code(uint32_t slot) const { return slots_[slot] & 0xFFF; }
    bool Holds(uint32_t slot) const { return slots_[slot] != 0; }
    void Store(uint32_t slot, uint32_t key, uint32_t code) { slots_[slot] = key << 12 | code; }

  private:
    uint32_t slots_[kSlots];
};

} // namespace

void LzwEncodeStrip(const uint8_t* in, size_t n, std::vector<uint8_t>* out) {
    CodeWriter w(out);
    int bits = kMinBits;
    w.Put(kClear, bits);
    if (n == 0) {
        w.Put(kEnd, bits);
        w.Finish();
        return;
    }
    CodeTable table;
    table.Clear();
    uint32_t next = kFirst, prefix = in[0];
    for (size_t i = 1; i < n; ++i) {
        const uint32_t key = prefix << 8 | in[i];
        const uint32_t slot = table.Find(key);
        if (table.Holds(slot)) {
            prefix = table.Code(slot);
            continue;
        }
        w.Put(prefix, bits);
        table.Store(slot, key, next++);
        if (next == kFull) {
            w.Put(kClear, bits);
            table.Clear();
            next = kFirst;
            bits = kMinBits;
        } else if (next > (1u << bits) - 1) {
            ++bits;
        }
        prefix = in[i];
    }
    // The reader adds a code for the last one too, and may widen its codes
    // before it reads the end code: the writer keeps step.
    w.Put(prefix, bits);
    if (++next == kFull) {
        w.Put(kClear, bits);
        bits = kMinBits;
    } else if (next > (1u << bits) - 1) {
        ++bits;
    }
    w.Put(kEnd, bits);
    w.Finish();
}

void PredictRow(uint8_t* row, size_t samples, int perPixel) {
    for (size_t i = samples; i-- > size_t(perPixel);)
        row[i] = uint8_t(row[i] - row[i - size_t(perPixel)]);
}

} // namespace orvcodec
