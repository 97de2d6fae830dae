// The product's registry records.
#include <windows.h>

#include "product.h"
#include "setup.h"

void RegisterProduct(const std::string& programDirectory, const std::string& shortcutFolder) {
    for (const install::RegistryValue& value :
         install::ProductRecords(programDirectory, shortcutFolder)) {
        HKEY key;
        // A key that cannot be made is skipped silently, as the records
        // have always been.
        if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, value.key.c_str(), 0, nullptr,
                            REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr) != ERROR_SUCCESS)
            continue;
        RegSetValueExA(key, value.name.empty() ? nullptr : value.name.c_str(), 0, REG_SZ,
                       reinterpret_cast<const BYTE*>(value.data.c_str()),
                       DWORD(value.data.size() + 1));
        RegCloseKey(key);
    }
}
