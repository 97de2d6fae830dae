// The installer's payload reader: any bytes must be refused or decompress
// into an archive whose records lie inside it and name only files inside
// the program folder.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "payload_core.h"

namespace {

void CheckArchive(const uint8_t* data, size_t size, int count) {
    std::vector<payload::Entry> entries;
    std::string error;
    if (!payload::ParseArchive(data, size, count, &entries, &error)) {
        if (!entries.empty() || error.empty()) std::abort();
        return;
    }
    if (int(entries.size()) != count) std::abort();
    for (const payload::Entry& e : entries) {
        if (!payload::IsSafeEntryName(e.name.data(), e.name.size())) std::abort();
        if (e.data < data || e.data + e.size > data + size) std::abort();
        unsigned sum = 0; // every byte readable under the sanitizers
        for (uint32_t i = 0; i < e.size; ++i)
            sum += e.data[i];
        volatile unsigned sink = sum;
        (void)sink;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Small caps keep each run quick; the cap's own path is fuzzed with them.
    std::vector<uint8_t> archive;
    std::string error;
    if (payload::Gunzip(data, size, 1 << 20, &archive, &error)) {
        CheckArchive(archive.data(), archive.size(), 48);
        CheckArchive(archive.data(), archive.size(), 2);
    } else if (!archive.empty() || error.empty()) {
        std::abort();
    }
    CheckArchive(data, size, 1 + (size ? data[0] % 4 : 0));
    return 0;
}
