// The installer's payload: one gzip member whose content is the archive of
// the product's files, each record a name length (1 byte), the name, a
// 32-bit little-endian size and the bytes. Platform-free: the installer
// reads it, the build writes it, and the fuzz target attacks the reader.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace payload {

// No shipped file comes near this; an archive claiming more is damaged, and
// the cap keeps a hostile member from exhausting memory.
inline constexpr size_t kMaxArchiveBytes = size_t(64) << 20;

struct Entry {
    std::string name;    // relative path, folders separated by "\"
    const uint8_t* data; // points into the archive
    uint32_t size;
};

// Decompresses exactly one gzip member of any valid form (optional header
// fields allowed), checking its CRC-32 and length. Nothing may follow the
// member. On failure returns false and a short reason in *error.
bool Gunzip(const uint8_t* member, size_t size, size_t cap, std::vector<uint8_t>* out,
            std::string* error);

// Splits an archive into exactly count records, checking every name with
// IsSafeEntryName and every size against the bytes left. Nothing may follow
// the last record. On failure returns false with the reason in *error.
bool ParseArchive(const uint8_t* archive, size_t size, int count, std::vector<Entry>* entries,
                  std::string* error);

// A name may only address a file inside the program directory: printable
// text without a drive, a leading or doubled separator, "." or ".."
// components, characters Windows refuses in names, components ending in a
// dot or space (Windows strips those), or device names such as "NUL".
bool IsSafeEntryName(const char* name, size_t length);

// Build side: appends one record; the name must be 1 to 255 bytes.
bool AppendRecord(std::vector<uint8_t>* archive, const std::string& name, const uint8_t* data,
                  size_t size);

// Build side: one gzip member at level 9 with the fixed header (no name, no
// time stamp, operating system 11), so that builds are reproducible.
bool GzipMember(const uint8_t* data, size_t size, std::vector<uint8_t>* member);

} // namespace payload
