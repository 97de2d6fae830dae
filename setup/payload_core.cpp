/*
 * Reads the setup data and also builds it. Gunzip inflates one gzip member into memory under a
 * size cap; ParseArchive then splits the result into the expected number of records, each a length
 * byte, a name, a 32-bit little-endian size and the data. AppendRecord and GzipMember write the
 * same two layers. The parsed entries point into the archive buffer instead of copying file data,
 * so that buffer must stay alive and unchanged while they are used.
 */
#include "payload_core.h"

#include <cstring>
#include <utility>

#include <zlib.h>

namespace payload {

namespace {

uint32_t LittleEndian32(const uint8_t* p) {
    // Each byte is widened before the shift, since a byte of 0x80 or more shifted by 24 would
    // overflow an int. The bytes 78 56 34 12 give 0x12345678.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// zlib counts in 32-bit units; feed and drain it in pieces of this size.
constexpr size_t kChunk = size_t(1) << 20;

bool IsDeviceName(const char* component, size_t length) {
    // The part before the first dot decides: "nul.txt" is the device too.
    size_t stem = 0;
    while (stem < length && component[stem] != '.')
        ++stem;
    auto upper = [&](size_t i) {
        char c = component[i];
        return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
    };
    auto is = [&](const char* device) {
        size_t n = std::strlen(device);
        // The whole stem must match, so "console.txt" is not taken for CON.
        if (n != stem) return false;
        for (size_t i = 0; i < n; ++i)
            if (upper(i) != device[i]) return false;
        return true;
    };
    if (is("CON") || is("PRN") || is("AUX") || is("NUL") || is("CONIN$") || is("CONOUT$"))
        return true;
    // "lpt1.log" has the stem "lpt1" and is refused; "COM10" has five characters and passes.
    if (stem == 4 && upper(3) >= '1' && upper(3) <= '9') {
        char head[4] = {upper(0), upper(1), upper(2), 0};
        if (std::strcmp(head, "COM") == 0 || std::strcmp(head, "LPT") == 0) return true;
    }
    return false;
}

bool IsSafeComponent(const char* component, size_t length) {
    if (length == 0) return false; // leading, trailing or doubled separator
    // Windows drops trailing dots and spaces, so the file opened would not have the name that was
    // checked.
    if (component[length - 1] == '.' || component[length - 1] == ' ') return false;
    for (size_t i = 0; i < length; ++i) {
        // Unsigned, so that bytes from 0x80 up are not negative and taken for control characters.
        unsigned char c = static_cast<unsigned char>(component[i]);
        // The colon also rules out drive prefixes and alternate data streams. The backslash is not
        // listed because IsSafeEntryName has already split the name at it.
        if (c < 0x20 || c == 0x7F || std::strchr("<>:\"/|?*", c)) return false;
    }
    return !IsDeviceName(component, length);
}

} // namespace

bool IsSafeEntryName(const char* name, size_t length) {
    // 255 is the most that a record's single length byte can hold.
    if (length == 0 || length > 255) return false;
    size_t start = 0;
    // Runs one step past the end so that the last component is checked too: "a\b" checks "a" at i
    // = 1 and "b" at i = 3.
    for (size_t i = 0; i <= length; ++i) {
        if (i < length && name[i] != '\\') continue;
        // "." and ".." end in a dot and are refused with every other such
        // component.
        if (!IsSafeComponent(name + start, i - start)) return false;
        start = i + 1;
    }
    return true;
}

bool Gunzip(const uint8_t* member, size_t size, size_t cap, std::vector<uint8_t>* out,
            std::string* error) {
    out->clear();
    // A gzip member is at least a 10-byte header, an empty deflate block
    // and the 8-byte trailer.
    if (size < 18 || member[0] != 0x1F || member[1] != 0x8B || member[2] != 8) {
        *error = "not in gzip format";
        return false;
    }
    // The trailer's length is only a hint for the reservation (zlib checks
    // it); a damaged trailer must not decide the message.
    uint32_t claimed = LittleEndian32(member + size - 4);
    // Bounded by the cap, so a false length cannot force a huge allocation.
    out->reserve(claimed < cap ? claimed : cap);

    z_stream z;
    std::memset(&z, 0, sizeof z);
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) { // gzip wrapper only
        *error = "out of memory";
        return false;
    }
    size_t consumed = 0;
    int result = Z_OK;
    uint8_t buffer[16384];
    while (result == Z_OK) {
        // New input is given only when zlib has used up the last piece; otherwise unread bytes
        // would be skipped.
        if (z.avail_in == 0 && consumed < size) {
            size_t piece = size - consumed < kChunk ? size - consumed : kChunk;
            z.next_in = const_cast<uint8_t*>(member + consumed);
            z.avail_in = uInt(piece);
            consumed += piece;
        }
        z.next_out = buffer;
        z.avail_out = sizeof buffer;
        result = inflate(&z, Z_NO_FLUSH);
        size_t produced = sizeof buffer - z.avail_out;
        // Checked before the bytes are appended, so the output never grows beyond the cap.
        if (out->size() + produced > cap) {
            *error = "the setup data is larger than allowed";
            inflateEnd(&z);
            return false;
        }
        out->insert(out->end(), buffer, buffer + produced);
        // Z_BUF_ERROR means no progress was possible. With all input handed over and used, the
        // stream is cut short, and going on would loop forever.
        if (result == Z_BUF_ERROR && z.avail_in == 0 && consumed == size) break;
        if (result == Z_BUF_ERROR) result = Z_OK; // room was made, go on
    }
    bool ok = result == Z_STREAM_END;
    if (!ok) {
        *error = result == Z_BUF_ERROR || result == Z_OK ? "unexpected end of file"
                 : z.msg                                 ? z.msg
                                                         : "corrupt data";
    } else if (z.avail_in != 0 || consumed != size) {
        // The input must be exactly one member, so bytes left in zlib or not yet handed to it are
        // an error.
        ok = false;
        *error = "data after the end of the compressed setup data";
    }
    inflateEnd(&z);
    if (!ok) out->clear();
    return ok;
}

bool ParseArchive(const uint8_t* archive, size_t size, int count, std::vector<Entry>* entries,
                  std::string* error) {
    // Filled from a local list only after the last check, so the caller gets all records or none.
    entries->clear();
    std::vector<Entry> found;
    size_t at = 0;
    for (int i = 0; i < count; ++i) {
        std::string where = "record " + std::to_string(i + 1) + ": ";
        // The length checks compare with the remainder, size - at. Since at never passes size,
        // this cannot wrap, while at plus a length from the data could on a 32-bit build.
        if (size - at < 1) {
            *error = where + "the setup data ends early";
            return false;
        }
        size_t nameLength = archive[at++];
        if (size - at < nameLength + 4) {
            *error = where + "the setup data ends early";
            return false;
        }
        const char* name = reinterpret_cast<const char*>(archive + at);
        if (!IsSafeEntryName(name, nameLength)) {
            *error = where + "a file name leads outside the program folder: " +
                     std::string(name, nameLength);
            return false;
        }
        at += nameLength;
        uint32_t fileSize = LittleEndian32(archive + at);
        at += 4;
        if (size - at < fileSize) {
            *error = where + "the setup data ends early";
            return false;
        }
        // The name is copied, but the data stays in the archive.
        found.push_back(Entry{std::string(name, nameLength), archive + at, fileSize});
        at += fileSize;
    }
    if (at != size) {
        *error = "the setup data holds more than its files";
        return false;
    }
    *entries = std::move(found);
    return true;
}

bool AppendRecord(std::vector<uint8_t>* archive, const std::string& name, const uint8_t* data,
                  size_t size) {
    // These are the limits of the record's fields, one byte for the name length and four for the
    // size. The characters of the name are checked only on reading.
    if (name.empty() || name.size() > 255 || size > 0xFFFFFFFFu) return false;
    archive->push_back(uint8_t(name.size()));
    archive->insert(archive->end(), name.begin(), name.end());
    // Lowest byte first, as LittleEndian32 reads it: a size of 1000 (0x3E8) is written as E8 03 00
    // 00.
    for (int shift = 0; shift < 32; shift += 8)
        archive->push_back(uint8_t(uint64_t(size) >> shift));
    archive->insert(archive->end(), data, data + size);
    return true;
}

bool GzipMember(const uint8_t* data, size_t size, std::vector<uint8_t>* member) {
    // The trailer's length field has 32 bits.
    if (size > 0xFFFFFFFFu) return false;
    // Magic, deflate, no flags, time 0, extra flags 0, operating system 11.
    const uint8_t header[10] = {0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 0, 11};
    member->assign(header, header + sizeof header);

    z_stream z;
    std::memset(&z, 0, sizeof z);
    // A raw deflate stream: the gzip header and trailer are written here.
    if (deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY) != Z_OK) return false;
    size_t consumed = 0;
    int result = Z_OK;
    uint8_t buffer[16384];
    while (result != Z_STREAM_END) {
        if (z.avail_in == 0 && consumed < size) {
            size_t piece = size - consumed < kChunk ? size - consumed : kChunk;
            z.next_in = const_cast<uint8_t*>(data + consumed);
            z.avail_in = uInt(piece);
            consumed += piece;
        }
        z.next_out = buffer;
        z.avail_out = sizeof buffer;
        // Z_FINISH is passed only once zlib has taken all the input, and again on each round until
        // Z_STREAM_END, as the rest may need several buffers. Empty data starts with it at once.
        result = deflate(&z, consumed == size && z.avail_in == 0 ? Z_FINISH : Z_NO_FLUSH);
        // Z_BUF_ERROR is not fatal here, because the next round offers an empty buffer.
        if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) {
            deflateEnd(&z);
            return false;
        }
        member->insert(member->end(), buffer, buffer + (sizeof buffer - z.avail_out));
    }
    deflateEnd(&z);
    // The checksum covers the uncompressed data and is taken in pieces because zlib's length
    // argument is a uInt.
    uLong crc = crc32(0, Z_NULL, 0);
    for (size_t done = 0; done < size;) {
        size_t piece = size - done < kChunk ? size - done : kChunk;
        crc = crc32(crc, data + done, uInt(piece));
        done += piece;
    }
    // The trailer is the checksum and then the length; Gunzip reads its reservation hint from
    // those last four bytes.
    for (int shift = 0; shift < 32; shift += 8)
        member->push_back(uint8_t(uint32_t(crc) >> shift));
    for (int shift = 0; shift < 32; shift += 8)
        member->push_back(uint8_t(uint32_t(size) >> shift));
    return true;
}

} // namespace payload
