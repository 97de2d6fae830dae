/*
 * Turns recorded diagnostic codes into the text and the sink the user gets, and fills in the
 * header of a loaded picture. Both lookups index one table by DiagCode, so its rows must stay in
 * the order of the enum. Nothing here displays a message: the caller asks for the sink and
 * supplies the buffer for the text.
 */
#include "codec.h"

#include <cstdio>

namespace trifmt {

namespace {

struct DiagText {
    DiagSink sink;
    const char* text; // at most two %i, filled from a and b
};

// The one place where codes become what the user reads. The TGA texts keep
// their trailing line feed, as they always have.
const DiagText kDiagTexts[kDiagCount] = {
    {kSinkBox, "load_tga_header: read error in id field\n"},
    {kSinkBox, "get_byte: EOF/read error\n"},
    {kSinkBox, "load_tga_pixel: read error\n"},
    {kSinkStream, "get_block: EOF/read error reading byte %i/%i\n"},
    {kSinkBox, "load_tga_image: read error in row %i\n"},
    {kSinkBox, "load_tga_image: read error in rle row %i\n"},
    {kSinkBox, "load_tga_image: read err 3 in row %i\n"},
    {kSinkBox, "load_tga_image: overread image.\n"},
    {kSinkBox, "could not open a save file"},
    {kSinkBoxError, "Can not open PPM graphics format image file"},
    {kSinkBoxError, "This is not a PPM graphics format image file"},
    {kSinkBox, "repeat count spans end of image."},
    {kSinkBox, "bad color map signature."},
    {kSinkBox, "Can't handle more than 4 planes."},
    {kSinkBox, "Can't handle more than 1 bit per pixel."},
};

// Appends the decimal form of v at out[*at], never past outSize - 1.
void AppendInt(int v, char* out, size_t outSize, size_t* at) {
    char digits[16];
    int n = 0;
    // Negating in unsigned arithmetic also gives the right magnitude for the lowest int, where -v
    // would overflow.
    unsigned u = v < 0 ? 0u - unsigned(v) : unsigned(v);
    do {
        digits[n++] = char('0' + u % 10);
        u /= 10;
    } while (u);
    if (v < 0) digits[n++] = '-';
    // Digits were stored lowest first, so -120 is held as 0, 2, 1, - and copied out from the back;
    // a full buffer loses the last digits.
    while (n && *at + 1 < outSize)
        out[(*at)++] = digits[--n];
}

} // namespace

DiagSink SinkOf(DiagCode code) {
    return code < kDiagCount ? kDiagTexts[code].sink : kSinkBox;
}

void FormatDiagnostic(const Diagnostic& d, char* out, size_t outSize) {
    if (!outSize) return;
    const char* t = d.code < kDiagCount ? kDiagTexts[d.code].text : "";
    size_t at = 0;
    int arg = 0;
    for (; *t && at + 1 < outSize; ++t) {
        if (t[0] == '%' && t[1] == 'i') {
            // The first %i takes a and a later one b: a = 3, b = 40 ends the get_block text with
            // "byte 3/40".
            AppendInt(arg++ == 0 ? d.a : d.b, out, outSize, &at);
            ++t;
        } else {
            out[at++] = *t;
        }
    }
    out[at] = '\0';
}

void SetLoadedHeader(orv::DibHeader* h, int width, int height, int bits, uint32_t clrUsed) {
    h->biSize = sizeof(orv::DibHeader);
    h->biWidth = width;
    h->biHeight = height;
    h->biPlanes = 1;
    h->biBitCount = uint16_t(bits);
    h->biCompression = orv::kBiRgb;
    // With 24 bits and width 3, a row is 9 bytes padded to 12. The 64-bit product is narrowed
    // here, so the caller must bound the size first.
    h->biSizeImage = uint32_t(orv::RowBytes64(width, bits) * uint64_t(height));
    h->biXPelsPerMeter = 0;
    h->biYPelsPerMeter = 0;
    h->biClrUsed = clrUsed;
    h->biClrImportant = 0;
}

} // namespace trifmt
