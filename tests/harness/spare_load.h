// The loaders offered a spare buffer (PNGLoadInto, JPEGLoadInto,
// PPMLoadInto) against their plain loaders on the same file.
#pragma once
#include <windows.h>

#include <cstring>
#include <string>

#include "orv/dibtypes.h"
#include "orv/imagesize.h"
#include "win_dib_fixture.h"

namespace orvtest {

using PlainLoadFn = BYTE* (*)(const char*, HGLOBAL, int);
using SpareLoadFn = BYTE* (*)(const char*, HGLOBAL, int, BYTE*, SIZE_T);

// Loads the file plainly, then offered a buffer full of garbage that is large
// enough (by extra bytes past the picture's size), then one a byte too small
// and no buffer at all. The large one must be the result, with the header
// and every byte of the picture (row padding included) those of the plain
// load; the small one must not be used nor touched, and every result must
// equal the plain one. "" when all holds, else what went wrong.
inline std::string SpareLoadProblem(PlainLoadFn plain, SpareLoadFn into, const std::string& file,
                                    SIZE_T extra) {
    InfoHandle freshInfo;
    BYTE* fresh = plain(file.c_str(), freshInfo.h, 0);
    if (!fresh) return "the plain load failed";
    const orv::InfoBlock want = freshInfo.get();
    const SIZE_T bytes = want.h.biSizeImage;
    std::string problem;
    for (int round = 0; round < 3 && problem.empty(); ++round) {
        // Round 0: room enough; 1: a byte short of what it needs; 2: none.
        const SIZE_T offered = round == 0 ? bytes + extra : round == 1 ? bytes + extra - 1 : 0;
        const SIZE_T total = offered + SIZE_T(orv::kPixelSlack) + 4096;
        BYTE* spare =
            round == 2
                ? nullptr
                : static_cast<BYTE*>(VirtualAlloc(nullptr, total, MEM_COMMIT, PAGE_READWRITE));
        if (spare) std::memset(spare, 0xA7, total);
        InfoHandle info;
        BYTE* got = into(file.c_str(), info.h, 0, spare, offered);
        const orv::InfoBlock header = info.get();
        const char* what = round == 0 ? "room enough: " : round == 1 ? "too small: " : "none: ";
        if (!got)
            problem = std::string(what) + "the load failed";
        else if ((round == 0) != (got == spare))
            problem = std::string(what) + (round == 0 ? "not decoded into the spare buffer"
                                                      : "decoded into a buffer too small");
        else if (std::memcmp(&header, &want, sizeof header) != 0)
            problem = std::string(what) + "the header differs from the plain load's";
        else if (std::memcmp(got, fresh, bytes) != 0)
            problem = std::string(what) + "the pixels differ from the plain load's";
        if (problem.empty() && round == 1)
            for (SIZE_T i = 0; i < total; ++i)
                if (spare[i] != 0xA7) {
                    problem = std::string(what) + "the unused spare buffer was written";
                    break;
                }
        if (got && got != spare) VirtualFree(got, 0, MEM_RELEASE);
        if (spare) VirtualFree(spare, 0, MEM_RELEASE);
    }
    VirtualFree(fresh, 0, MEM_RELEASE);
    return problem;
}

} // namespace orvtest
