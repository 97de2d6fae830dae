// What the TGA, PPM and PCX cores share: the diagnostics a load collects for
// the library edge to show, and the result of a save.
#pragma once
#include <cstddef>
#include <cstdint>

#include "orv/dibtypes.h"
#include "orv/imagesize.h"

namespace trifmt {

// Every message the codecs can give. The texts live in one table
// (codec.cpp); the cores only record codes and their numbers.
enum DiagCode : uint8_t {
    kDiagTgaIdField,     // the identification field is cut short
    kDiagTgaGetByte,     // a header, map or packet byte is missing
    kDiagTgaPixelRead,   // an 8-bit row is cut short
    kDiagTgaGetBlock,    // (stream) how much of that row arrived: a of b
    kDiagTgaRowRead,     // a row of wider pixels is cut short (a = picture row)
    kDiagTgaRleRowRead,  // the pixel of a run packet is missing (a = picture row)
    kDiagTgaRawRead,     // pixels of a raw packet are missing (a = picture row)
    kDiagTgaOverread,    // packets go on past the last row
    kDiagTgaSaveOpen,    // the new file cannot be created
    kDiagPpmOpen,        // the file cannot be opened
    kDiagPpmNotPpm,      // the file does not start with 'P'
    kDiagPcxRepeatSpans, // a run reaches past the end of the picture
    kDiagPcxPaletteMark, // an 8-bit file lacks the 0x0C palette marker
    kDiagPcxManyPlanes,  // more than 4 bit planes
    kDiagPcxManyBits,    // bit planes of more than one bit
    kDiagCount
};

// How a diagnostic reaches the user.
enum DiagSink : uint8_t {
    kSinkBox,      // plain message box
    kSinkBoxError, // message box with the error icon
    kSinkStream,   // standard error only
};

struct Diagnostic {
    DiagCode code;
    int a;
    int b;
};

// The diagnostics of one call, in the order they arose. Loads stop at their
// first pixel-data error, so a handful is plenty; later ones are dropped.
struct Diagnostics {
    Diagnostic items[8];
    int count = 0;

    void add(DiagCode code, int a = 0, int b = 0) {
        if (count < int(sizeof items / sizeof items[0])) items[count++] = Diagnostic{code, a, b};
    }
    bool has(DiagCode code) const {
        for (int i = 0; i < count; ++i)
            if (items[i].code == code) return true;
        return false;
    }
};

DiagSink SinkOf(DiagCode code);

// Writes the user-visible text of d into out (always NUL-terminated).
void FormatDiagnostic(const Diagnostic& d, char* out, size_t outSize);

enum SaveStatus {
    kSaveOk,
    kSaveBadImage, // depth or size the format cannot hold, or no pixels
    kSaveCannotCreate,
    kSaveWriteFailed, // a write, the close or the replace failed; the old file is intact
};

// Fills the header of a loaded image: one plane, uncompressed, no
// resolution, rows of the given depth padded to 4 bytes.
void SetLoadedHeader(orv::DibHeader* h, int width, int height, int bits, uint32_t clrUsed);

// Largest buffer a load may allocate: the system-wide cap by default; the
// fuzz targets pass less so that a tiny header cannot make every run slow.
constexpr uint64_t kDefaultLoadCap = orv::kMaxImageBytes;

} // namespace trifmt
