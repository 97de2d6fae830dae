// Build tool: writes the default settings file "tessiv.cfg" that ships with
// the editor, from the same layout code the editor reads it with.
#include <cstdio>

#include "document/settings_core.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_settings <output file>\n");
        return 2;
    }
    scan::Settings settings;
    scan::DefaultSettings(&settings);
    unsigned char bytes[scan::kSettingsFileBytes];
    scan::SerializeSettings(settings, bytes);
    std::FILE* f = std::fopen(argv[1], "wb");
    if (!f) {
        std::perror(argv[1]);
        return 1;
    }
    bool ok = std::fwrite(bytes, 1, sizeof bytes, f) == sizeof bytes;
    ok = std::fclose(f) == 0 && ok;
    if (!ok) {
        std::fprintf(stderr, "%s: write failed\n", argv[1]);
        std::remove(argv[1]);
        return 1;
    }
    return 0;
}
