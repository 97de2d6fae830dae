// The machine-wide shell folders the installer and the uninstaller put
// shortcuts in, shared so that both find the same folders.
#pragma once
#include <windows.h>
#include <shlobj.h>

#include <cstring>
#include <string>

#include "product.h"

// The named folder ("Common Programs", "Common Desktop") from the registry's
// Shell Folders key, or from the shell when that copy lacks it; one trailing
// "\" removed. False when neither knows the folder.
inline bool ReadShellFolder(const char* name, std::string* folder) {
    char buffer[513] = "";
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, product::kShellFoldersKey, 0, KEY_READ, &key) ==
        ERROR_SUCCESS) {
        DWORD type = 0, size = 512;
        if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) !=
                ERROR_SUCCESS ||
            (type != REG_SZ && type != REG_EXPAND_SZ))
            buffer[0] = 0;
        buffer[512] = 0;
        RegCloseKey(key);
    }
    int id = std::strcmp(name, "Common Programs") == 0  ? CSIDL_COMMON_PROGRAMS
             : std::strcmp(name, "Common Desktop") == 0 ? CSIDL_COMMON_DESKTOPDIRECTORY
                                                        : -1;
    if (!buffer[0] && id >= 0 && FAILED(SHGetFolderPathA(nullptr, id, nullptr, 0, buffer)))
        buffer[0] = 0;
    size_t length = std::strlen(buffer);
    if (length == 0) return false;
    if (buffer[length - 1] == '\\') buffer[length - 1] = 0;
    *folder = buffer;
    return true;
}
