// Palette files and palette resources: the Win32 side (info blocks, files,
// message boxes, GDI palettes) of the palette file core.
#include "orvlib.h"

#include <string>

#include "libmodule.h"
#include "orv/fileio.h"
#include "palfile.h"

namespace {

// A palette file is at most a few kilobytes; text files may pad with white
// space, but nothing honest comes near this.
constexpr uint64_t kMaxPaletteFileBytes = uint64_t(16) << 20;

enum class ReadResult { kRead, kUnreadable, kRefused };

ReadResult ReadPaletteFile(const char* fileName, int type, orvlib::PaletteData* out) {
    if (type == orvlib::kPaletteGreyRamp) {
        orvlib::GreyRampPalette(out);
        return ReadResult::kRead;
    }
    if (!orvlib::PaletteRefusalText(type) || !fileName) return ReadResult::kUnreadable;
    orv::FileView file;
    if (!file.open(fileName, kMaxPaletteFileBytes)) return ReadResult::kUnreadable;
    return orvlib::ParsePaletteFile(type, file.data(), file.size(), out) ? ReadResult::kRead
                                                                         : ReadResult::kRefused;
}

} // namespace

int SavePalette(const char* fileName, HGLOBAL info, BYTE type, WORD count) {
    if (!orvlib::ValidPaletteCount(count) || !fileName) return 0;
    std::string bytes;
    {
        orvlib::LockedBlock<orv::InfoBlock> locked(info);
        if (!locked.data) return 0;
        orv::PalEntry entries[256];
        for (int i = 0; i < count; ++i) {
            const orv::RgbQuad& q = locked.data->colors[i];
            entries[i] = {q.rgbRed, q.rgbGreen, q.rgbBlue, orv::kPcNoCollapse};
        }
        if (!orvlib::FormatPaletteFile(type, entries, count, &bytes)) return 0;
    }
    // The old file stays until the new one is complete.
    orv::SafeWriter out;
    if (!out.open(fileName)) return 0;
    out.write(bytes.data(), bytes.size());
    return out.commit() ? 1 : 0;
}

int LoadPalette(const char* fileName, HGLOBAL info, BYTE* pixels, BYTE type, WORD depth,
                ProgressBeginProc begin, ProgressStepProc step, ProgressEndProc end) {
    orvlib::LockedBlock<orv::InfoBlock> locked(info);
    if (!locked.data) return 0;
    orvlib::PaletteData palette;
    // The file is closed again before any message box is shown.
    ReadResult read = ReadPaletteFile(fileName, type, &palette);
    if (read == ReadResult::kRefused)
        MessageBoxA(nullptr, orvlib::PaletteRefusalText(type), nullptr, MB_ICONERROR);
    if (read != ReadResult::kRead) return depth;
    return orvlib::ApplyPalette(locked.data, pixels, palette, depth,
                                orvlib::ProgressOf(begin, step, end));
}

HPALETTE KovLoadResourcePalette(const char* name) {
    HINSTANCE module = OrvlibModule();
    HRSRC found = FindResourceA(module, name, MAKEINTRESOURCEA(10)); // RT_RCDATA
    if (!found) return nullptr;
    HGLOBAL loaded = LoadResource(module, found);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    orvlib::PaletteData palette;
    if (!data || !orvlib::ParsePaletteResource(static_cast<const uint8_t*>(data),
                                               SizeofResource(module, found), &palette))
        return nullptr;
    struct {
        WORD version;
        WORD count;
        PALETTEENTRY entries[256];
    } logical;
    logical.version = 0x300;
    logical.count = WORD(palette.count);
    for (int i = 0; i < palette.count; ++i)
        logical.entries[i] = {palette.entries[i].red, palette.entries[i].green,
                              palette.entries[i].blue, PC_NOCOLLAPSE};
    return CreatePalette(reinterpret_cast<LOGPALETTE*>(&logical));
}
