// Writes the shipped filter files, one "<name>.flt" per filter of the table
// the editor's commands use, into the folder given on the command line:
// 51 little-endian int32 (49 weights, divisor, bias), nothing else.
#include <cstdint>
#include <cstdio>
#include <string>

#include "commands/shipped_filters.h"

namespace {

void PutLE32(unsigned char* p, int32_t value) {
    const uint32_t v = uint32_t(value);
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}

bool WriteFilter(const std::string& folder, const ShippedFilter& f) {
    unsigned char bytes[204];
    for (int i = 0; i < 49; ++i)
        PutLE32(bytes + 4 * i, f.weights[i]);
    PutLE32(bytes + 196, f.divisor);
    PutLE32(bytes + 200, f.bias);
    const std::string path = folder + "/" + f.name + ".flt";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(bytes, 1, sizeof bytes, file) == sizeof bytes;
    return std::fclose(file) == 0 && written;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_filters <folder>\n");
        return 2;
    }
    for (const ShippedFilter& f : kShippedFilters)
        if (!WriteFilter(argv[1], f)) {
            std::fprintf(stderr, "make_filters: cannot write %s\n", f.name);
            return 1;
        }
    return 0;
}
