// Numbered message boxes and the program folder from the registry.
#include "orvlib.h"

#include <cstring>
#include <string>

#include "libmodule.h"
#include "orv/regkeys.h"

namespace {

// LoadString's limit for one numbered message, terminator included.
constexpr int kMessageChars = 300;

} // namespace

HINSTANCE OrvlibModule() {
    static const HINSTANCE module = [] {
        HMODULE m = nullptr;
        GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                               GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCSTR>(&OrvlibModule), &m);
        return static_cast<HINSTANCE>(m);
    }();
    return module;
}

bool ReadProgramFolder(char* out) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, orv::kAppPathsKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    DWORD type = 0;
    DWORD bytes = kFolderBufferBytes - 1; // room for a terminator of our own
    LONG rc = RegQueryValueExA(key, orv::kAppPathsFolderValue, nullptr, &type,
                               reinterpret_cast<BYTE*>(out), &bytes);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ) ||
        bytes > kFolderBufferBytes - 1)
        return false;
    // The value need not carry its terminator; the string ends at the first
    // one or at the end of the data.
    out[bytes] = '\0';
    return std::strlen(out) <= kFolderMaxChars;
}

int KovMessages(HWND owner, UINT id, const char* extra, UINT flags) {
    char loaded[kMessageChars] = {};
    LoadStringA(OrvlibModule(), id, loaded, kMessageChars);
    std::string text(loaded);
    if (extra) {
        text += '\n';
        text += extra;
    }
    return MessageBoxA(owner, text.c_str(), "Orvscan - message", flags);
}

const char* gtKeyPath(void) {
    // Valid until the calling thread's next call: the splash thread and the
    // main thread may both ask at start-up, and must not share one buffer.
    thread_local char folder[kFolderBufferBytes];
    return ReadProgramFolder(folder) ? folder : nullptr;
}
