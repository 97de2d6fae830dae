// Little-endian field access and a bounded reader for parsing untrusted files.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace orv {

inline uint16_t LoadLE16(const uint8_t* p) {
    return uint16_t(p[0] | (p[1] << 8));
}
inline uint32_t LoadLE32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline void StoreLE16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void StoreLE32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

// Reads from a byte range without ever stepping past its end. A read that
// would overrun sets the sticky failure flag and yields zeros, so a parser can
// read a whole header and check ok() once.
struct ByteCursor {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t pos = 0;
    bool failed = false;

    ByteCursor() = default;
    ByteCursor(const uint8_t* d, size_t n) : data(d), size(n) {}

    bool ok() const { return !failed; }
    size_t remaining() const { return size - pos; }
    bool atEnd() const { return pos >= size; }
    const uint8_t* here() const { return data + pos; }

    bool need(size_t n) {
        if (failed || n > size - pos) {
            failed = true;
            return false;
        }
        return true;
    }
    uint8_t u8() {
        if (!need(1)) return 0;
        return data[pos++];
    }
    uint16_t u16() {
        if (!need(2)) return 0;
        uint16_t v = LoadLE16(data + pos);
        pos += 2;
        return v;
    }
    uint32_t u32() {
        if (!need(4)) return 0;
        uint32_t v = LoadLE32(data + pos);
        pos += 4;
        return v;
    }
    int32_t i32() { return int32_t(u32()); }
    // Copies n bytes out; on overrun copies nothing and fails.
    bool bytes(void* out, size_t n) {
        if (!need(n)) return false;
        if (n) std::memcpy(out, data + pos, n);
        pos += n;
        return true;
    }
    // Returns a pointer to the next n bytes and steps over them, or null.
    const uint8_t* take(size_t n) {
        if (!need(n)) return nullptr;
        const uint8_t* p = data + pos;
        pos += n;
        return p;
    }
    bool skip(size_t n) { return take(n) != nullptr || n == 0; }
    bool seek(size_t off) {
        if (failed || off > size) {
            failed = true;
            return false;
        }
        pos = off;
        return true;
    }
};

} // namespace orv
