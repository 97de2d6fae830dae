// Info block handles of the editor's kind for tests of the Windows exports,
// and the entries of a GDI palette.
#pragma once
#include <windows.h>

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

// Every entry of the palette, as many as it holds.
std::vector<PALETTEENTRY> Entries(HPALETTE pal);

} // namespace orvtest
