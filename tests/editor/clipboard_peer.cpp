// The other program of the clipboard tests: a second process that reads what
// the editor copied or places a picture for the editor to paste, so that the
// pictures cross a real process boundary.
//   clipboard_peer read <file>                 CF_DIB block to <file>
//   clipboard_peer put kind|malformed <row> [<ready> <quit>]
//   clipboard_peer put bitmap [<ready> <quit>]
// read writes the block's header, table and rows as its own header says
// (nothing of the block's slack), exit code 0 when there was a CF_DIB
// block. put places a block of the shared tables, or a 6 x 4 bitmap
// object; with the two event names it signals <ready> once the clipboard
// holds it and stays the owner until <quit> is signalled (at most a
// minute), otherwise it exits at once.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "packed_dib_util.h"

namespace {

// Bytes of a packed picture by its own header: header, masks, table and
// rows. 0 when the header is not one this reader sizes.
size_t PackedBytes(const uint8_t* p, size_t size) {
    if (size < 40) return 0;
    uint32_t header, width, height, bits, compression, clrUsed;
    std::memcpy(&header, p, 4);
    std::memcpy(&width, p + 4, 4);
    std::memcpy(&height, p + 8, 4);
    bits = uint32_t(p[14] | p[15] << 8);
    std::memcpy(&compression, p + 16, 4);
    std::memcpy(&clrUsed, p + 32, 4);
    if (header != 40 || int32_t(width) < 1 || int32_t(width) > 65535) return 0;
    const uint64_t h = int32_t(height) < 0 ? uint64_t(-int64_t(int32_t(height))) : height;
    if (h < 1 || h > 65535 || bits > 32) return 0;
    uint64_t entries = bits <= 8 ? (clrUsed ? clrUsed : 1u << bits) : clrUsed;
    uint64_t masks = compression == 3 ? 12 : 0;
    uint64_t rows = (uint64_t(width) * bits + 31) / 32 * 4 * h;
    uint64_t total = 40 + masks + 4 * entries + rows;
    return total <= size ? size_t(total) : 0;
}

int Read(const char* file) {
    if (!OpenClipboard(nullptr)) return 3;
    std::vector<uint8_t> bytes;
    if (HGLOBAL block = GetClipboardData(CF_DIB)) {
        if (const auto* p = static_cast<const uint8_t*>(GlobalLock(block))) {
            const size_t n = PackedBytes(p, GlobalSize(block));
            bytes.assign(p, p + n);
            GlobalUnlock(block);
        }
    }
    CloseClipboard();
    if (bytes.empty()) return 4;
    FILE* f = std::fopen(file, "wb");
    if (!f) return 5;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && written ? 0 : 5;
}

// The block or bitmap the arguments name; false when they name none.
bool Place(HWND owner, const std::string& what, int row) {
    HANDLE data = nullptr;
    UINT format = CF_DIB;
    if (what == "bitmap") {
        data = orvtest::MakeBitmapObject();
        format = CF_BITMAP;
    } else {
        std::vector<uint8_t> bytes;
        if (what == "kind") {
            const std::vector<orvtest::NamedLayout> kinds = orvtest::HeaderKindDibs();
            if (row < 0 || size_t(row) >= kinds.size()) return false;
            bytes = orvtest::MakePackedDib(kinds[size_t(row)].layout);
        } else if (what == "malformed") {
            const std::vector<orvtest::MalformedDib> cases = orvtest::MalformedDibs();
            if (row < 0 || size_t(row) >= cases.size()) return false;
            bytes = cases[size_t(row)].bytes;
        } else {
            return false;
        }
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
        if (!block) return false;
        std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
        GlobalUnlock(block);
        data = block;
    }
    if (!data || !OpenClipboard(owner)) return false;
    EmptyClipboard();
    // A handle given here is rendered at once: the data is the clipboard's.
    const bool placed = SetClipboardData(format, data) != nullptr;
    CloseClipboard();
    return placed;
}

// Stays the clipboard's owner, answering messages, until quit is signalled.
void WaitForQuit(HANDLE quit) {
    const DWORD end = GetTickCount() + 60000;
    for (;;) {
        const DWORD now = GetTickCount();
        if (int32_t(end - now) <= 0) return;
        DWORD r = MsgWaitForMultipleObjects(1, &quit, FALSE, end - now, QS_ALLINPUT);
        if (r != WAIT_OBJECT_0 + 1) return;
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
    }
}

int Put(int argc, char** argv) {
    const std::string what = argv[2];
    int next = 3;
    int row = 0;
    if (what != "bitmap") {
        if (argc < 4) return 2;
        row = std::atoi(argv[3]);
        next = 4;
    }
    const bool stay = argc >= next + 2;
    HANDLE ready = stay ? OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[next]) : nullptr;
    HANDLE quit = stay ? OpenEventA(SYNCHRONIZE, FALSE, argv[next + 1]) : nullptr;
    if (stay && (!ready || !quit)) return 6;
    HWND owner = CreateWindowA("STATIC", "clipboard peer", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                               nullptr, nullptr);
    const bool placed = Place(owner, what, row);
    int result = placed ? 0 : 7;
    if (stay) {
        SetEvent(ready);
        if (placed) WaitForQuit(quit);
        CloseHandle(ready);
        CloseHandle(quit);
    }
    if (owner) DestroyWindow(owner);
    return result;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && !std::strcmp(argv[1], "read")) return Read(argv[2]);
    if (argc >= 3 && !std::strcmp(argv[1], "put")) return Put(argc, argv);
    std::fprintf(stderr, "usage: clipboard_peer read <file> | put kind|malformed <row> | put "
                         "bitmap [<ready> <quit>]\n");
    return 2;
}
