// Palette file and palette resource readers. The first byte picks the
// reader (file types 1-3, or the resource layout); the rest is the input. A
// palette that is read must also survive being written and read back, and
// being applied to an image.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "palfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int selector = data[0] % 4;
    const uint8_t* body = data + 1;
    const size_t bodySize = size - 1;
    orvlib::PaletteData palette;
    bool ok = selector == 3 ? orvlib::ParsePaletteResource(body, bodySize, &palette)
                            : orvlib::ParsePaletteFile(selector + 1, body, bodySize, &palette);
    if (!ok) {
        if (palette.count != 0) std::abort();
        return 0;
    }
    if (!orvlib::ValidPaletteCount(palette.count)) std::abort();

    for (int type = 1; type <= 3; ++type) {
        std::string bytes;
        if (!orvlib::FormatPaletteFile(type, palette.entries, palette.count, &bytes)) std::abort();
        orvlib::PaletteData again;
        if (!orvlib::ParsePaletteFile(type, reinterpret_cast<const uint8_t*>(bytes.data()),
                                      bytes.size(), &again) ||
            again.count != palette.count)
            std::abort();
        for (int i = 0; i < palette.count; ++i)
            if (again.entries[i].red != palette.entries[i].red ||
                again.entries[i].green != palette.entries[i].green ||
                again.entries[i].blue != palette.entries[i].blue)
                std::abort();
    }

    orv::InfoBlock info = {};
    info.h.biSize = 40;
    info.h.biWidth = 7;
    info.h.biHeight = 3;
    info.h.biBitCount = 8;
    for (int i = 0; i < 256; ++i)
        info.colors[i] = {uint8_t(i), uint8_t(i * 3), uint8_t(i * 7), 0};
    uint8_t pixels[8 * 3 + 6], before[8 * 3 + 6];
    for (size_t i = 0; i < sizeof pixels; ++i)
        before[i] = pixels[i] = uint8_t(i * 11);
    const int depth = body[0 % bodySize] % 9;
    const int oldCount = 1 << depth;
    const int handled = palette.count > oldCount ? palette.count : oldCount;
    int newDepth = orvlib::ApplyPalette(&info, pixels, palette, depth, orvlib::Progress());
    if (newDepth != 1 && newDepth != 4 && newDepth != 8 && newDepth != depth) std::abort();
    // Pixels of handled indices now index the new palette; others stay.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 7; ++x) {
            int v = before[y * 8 + x], now = pixels[y * 8 + x];
            if (v < handled ? now >= palette.count : now != v) std::abort();
        }
    return 0;
}
