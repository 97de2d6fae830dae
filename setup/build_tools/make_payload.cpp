// Build tool: makes the installer's payload from the built product. Reads
// the payload files, in the order of payload_list.h, from the build's output
// folder (a name's "\" is a folder there too), writes the archive and
// compresses it into one gzip member for the installer's resource.
//
//   make_payload <output folder of the build> <payload.gz> [<archive copy>]
#include <cstdio>
#include <string>
#include <vector>

#include "payload_core.h"
#include "payload_list.h"

namespace {

bool ReadWhole(const std::string& path, std::vector<uint8_t>* bytes) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    bytes->clear();
    uint8_t buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes->insert(bytes->end(), buffer, buffer + n);
    bool ok = !std::ferror(f);
    return std::fclose(f) == 0 && ok;
}

bool WriteWhole(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::string temporary = path + ".part";
    std::FILE* f = std::fopen(temporary.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = std::fclose(f) == 0 && ok;
    ok = ok && std::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) std::remove(temporary.c_str());
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: make_payload <build output folder> <payload.gz> [archive]\n");
        return 2;
    }
    std::string folder = argv[1];
    std::vector<uint8_t> archive, bytes;
    for (const char* name : payload::kFileNames) {
        std::string relative = name;
        for (char& c : relative)
            if (c == '\\') c = '/';
        if (!payload::IsSafeEntryName(name, relative.size())) {
            std::fprintf(stderr, "make_payload: unsafe name %s\n", name);
            return 1;
        }
        if (!ReadWhole(folder + "/" + relative, &bytes)) {
            std::fprintf(stderr, "make_payload: cannot read %s/%s\n", folder.c_str(),
                         relative.c_str());
            return 1;
        }
        if (!payload::AppendRecord(&archive, name, bytes.data(), bytes.size())) {
            std::fprintf(stderr, "make_payload: %s does not fit a record\n", name);
            return 1;
        }
    }
    std::vector<uint8_t> member;
    if (!payload::GzipMember(archive.data(), archive.size(), &member) ||
        !WriteWhole(argv[2], member) || (argc == 4 && !WriteWhole(argv[3], archive))) {
        std::fprintf(stderr, "make_payload: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
