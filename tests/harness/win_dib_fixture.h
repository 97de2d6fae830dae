// Info block handles of the editor's kind for tests of the Windows exports,
// the pixel buffers the loaders hand back, and the entries of a GDI palette.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "orv/dibtypes.h"

namespace orvtest {

// A zeroed moveable block of one info block with a w x h header at the given
// depth, its image size filled in and 256 table entries (all black).
HGLOBAL NewInfo(int w, int h, int bits);

// A copy of the block behind the handle.
orv::InfoBlock Read(HGLOBAL info);

// Calls f on the locked block.
template <class F> void Edit(HGLOBAL info, F f) {
    f(*static_cast<orv::InfoBlock*>(GlobalLock(info)));
    GlobalUnlock(info);
}

// A zero-initialised movable info block, as the editor allocates it, freed
// with its owner.
struct InfoHandle {
    HGLOBAL h = GlobalAlloc(GHND, sizeof(orv::InfoBlock));
    InfoHandle() = default;
    InfoHandle(const InfoHandle&) = delete;
    InfoHandle& operator=(const InfoHandle&) = delete;
    ~InfoHandle() { GlobalFree(h); }
    orv::InfoBlock get() const { return Read(h); }
    void set(const orv::InfoBlock& info) {
        Edit(h, [&info](orv::InfoBlock& b) { b = info; });
    }
};

// What the editor relies on in a loaded image's buffer: one committed,
// private, writable region of at least biSizeImage + 6 bytes starting at the
// buffer, freed by decommitting and releasing it. Frees it; "" when all
// holds, else what did not.
std::string BufferProblem(BYTE* pixels, const orv::InfoBlock& info);

// Every entry of the palette, as many as it holds.
std::vector<PALETTEENTRY> Entries(HPALETTE pal);

} // namespace orvtest
