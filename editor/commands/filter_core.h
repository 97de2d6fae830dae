// The convolution filters without the window system: the filter matrix and
// its file layout, the 7x7 integer convolution over 24-bit rows, and the
// rules for filter names and paths.
#pragma once
#include <cstddef>
#include <cstdint>

namespace scan {

constexpr int kWeights = 49;
constexpr int kDivisorIndex = 49;
constexpr int kBiasIndex = 50;
constexpr int kMatrixValues = 51;
// A filter file is the matrix and nothing else: 51 little-endian int32.
constexpr size_t kFilterFileBytes = kMatrixValues * 4;
static_assert(kFilterFileBytes == 204, "filter file layout");

struct FilterMatrix {
    int32_t v[kMatrixValues];
};

// Reads up to 51 values from a file's bytes in file order; values the file
// does not hold keep what the matrix held (a short file changes only what
// it has). Returns the number of values read.
int DecodeFilterFile(const uint8_t* bytes, size_t size, FilterMatrix* matrix);
void EncodeFilterFile(const FilterMatrix& matrix, uint8_t out[kFilterFileBytes]);

// The matrix from a shipped filter's numbers.
FilterMatrix MatrixFromParts(const int32_t weights[kWeights], int32_t divisor, int32_t bias);

// One pass of the matrix over 24-bit bottom-up rows: src and dst are distinct
// buffers of height rows of stride bytes. Row k of the matrix weighs storage
// row y - 3 + k and column j the pixel x - 3 + j; a neighbour outside the
// picture is replaced by the target pixel's own row or column. Each channel's
// sum (64 bits, since weights from files are unbounded) is divided with
// truncation toward zero, the bias added, and the result clamped to 0..255.
// Row padding of dst is never written. Does nothing and returns false when
// the divisor is below 1 or the sizes do not fit the stride. threads > 1
// splits the rows between threads; the result is the same.
bool Convolve24(const FilterMatrix& matrix, const uint8_t* src, uint8_t* dst, int width, int height,
                size_t stride, int threads = 1);

// Whether a typed filter name can name a file in the Filters folder and
// nothing else: not empty, no path separators, no drive or stream colon, not
// "." or "..", no characters Windows refuses in names, no trailing dot or
// space, and not a device name (CON, PRN, AUX, NUL, COM1-9, LPT1-9, with or
// without an extension).
bool IsSafeFilterName(const char* name);

// "<programDirectory>\Filters\<name>.flt" into out; false when it does not
// fit in size bytes (out is then empty).
bool FilterPath(const char* programDirectory, const char* name, char* out, size_t size);

// "<programDirectory>\Filters\*.flt" into out; false when it does not fit.
bool FilterPattern(const char* programDirectory, char* out, size_t size);

// The shipped filter a command applies; null for any other id.
const char* ShippedFilterName(int command);

} // namespace scan
