// Shortcuts through the shell's shell-link object.
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include "setup.h"

// Each step runs only while result is still a success, so the first failure skips the rest and is
// what the caller gets, while the clean-up at the end runs either way.
HRESULT CreateShortcut(const std::string& target, const std::string& link,
                       const std::string& description) {
    HRESULT result = CoInitialize(nullptr);
    // Only a successful CoInitialize, which includes S_FALSE for a thread already initialised, may
    // be balanced by CoUninitialize.
    bool initialised = SUCCEEDED(result);
    IShellLinkA* shellLink = nullptr;
    IPersistFile* file = nullptr;
    result = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                              reinterpret_cast<void**>(&shellLink));
    if (SUCCEEDED(result)) result = shellLink->SetPath(target.c_str());
    if (SUCCEEDED(result)) result = shellLink->SetDescription(description.c_str());
    if (SUCCEEDED(result))
        result = shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
    if (SUCCEEDED(result)) {
        wchar_t wide[MAX_PATH];
        // Save takes a wide path. The length -1 converts the terminator too, and 0 means failure,
        // such as a path longer than the buffer.
        if (MultiByteToWideChar(CP_ACP, 0, link.c_str(), -1, wide, MAX_PATH) > 0)
            result = file->Save(wide, TRUE);
        else
            result = HRESULT_FROM_WIN32(GetLastError());
    }
    // Both interfaces must be released before CoUninitialize.
    if (file) file->Release();
    if (shellLink) shellLink->Release();
    if (initialised) CoUninitialize();
    return result;
}
