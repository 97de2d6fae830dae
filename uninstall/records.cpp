// The registry side of the removal: the uninstall record, the associations
// the editor changed, and the product's keys.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "product.h"
#include "uninstall.h"

namespace {

// Reads the installation's two folders from the registry into gUninstall, checks that they belong
// to this executable, and later undoes the registry changes under HKEY_LOCAL_MACHINE.
// ReadInstallRecord has to succeed first, because RestoreAssociations finds its file through the
// program directory it stores. DeleteProductRecords comes at the end, since it erases the very
// record the others depend on.
bool QueryText(HKEY key, const char* name, std::string* text) {
    char buffer[513] = "";
    // One byte of the buffer is kept back for a terminator, because registry text may be stored
    // without one. A value over 512 bytes makes the query fail, and REG_EXPAND_SZ text is returned
    // with its variables unexpanded.
    DWORD type = 0, size = 512;
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) !=
            ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return false;
    buffer[size < 512 ? size : 512] = 0;
    *text = buffer;
    return true;
}

void Tell(const std::string& text, UINT icon) {
    MessageBoxA(gUninstall.mainWindow, text.c_str(), kUninstallCaption, MB_OK | icon);
}

} // namespace

std::string CanonicalPath(const std::string& folder) {
    char full[MAX_PATH] = "", longForm[MAX_PATH] = "";
    DWORD length = GetFullPathNameA(folder.c_str(), sizeof full, full, nullptr);
    if (length == 0 || length >= sizeof full) return {};
    // The long form needs a path that exists; otherwise the full path from the first call is used.
    length = GetLongPathNameA(full, longForm, sizeof longForm);
    std::string result = length > 0 && length < sizeof longForm ? longForm : full;
    // Stopping at three characters keeps the backslash of a drive root: "C:\Scan\" becomes
    // "C:\Scan", while "C:\" stays as it is.
    while (result.size() > 3 && result.back() == '\\')
        result.pop_back();
    return result;
}

namespace {

// Deletes a key with everything below it.
void DeleteTree(const char* path) {
    // RegDeleteKeyA refuses a key that still has subkeys, so the tree is emptied first. Results
    // are ignored, so a key that is already gone does no harm.
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, path);
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, path);
}

} // namespace

bool ReadInstallRecord() {
    const char* path = product::kUninstallKey;
    HKEY key;
    char text[600];
    // Prepared before the key is opened, because both early failures show it.
    std::snprintf(text, sizeof text, "Can't read from registry:\n%s", path);
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        Tell(text, 0);
        return false;
    }
    bool ok = QueryText(key, product::kShortcutFolderValue, &gUninstall.shortcutFolder);
    if (!ok) {
        RegCloseKey(key);
        Tell(text, 0);
        return false;
    }
    // An empty directory counts as a failure: joined with a backslash and a file name, it would
    // point at the root of the current drive.
    ok = QueryText(key, product::kProgramDirectoryValue, &gUninstall.programDirectory) &&
         !gUninstall.programDirectory.empty();
    RegCloseKey(key);
    if (!ok) {
        std::snprintf(text, sizeof text,
                      "ERROR - Could not read from Register.\nSome of the %s files you must "
                      "delete by yourself !!!",
                      product::kName);
        Tell(text, MB_ICONERROR);
        return false;
    }
    return true;
}

bool IsOwnFolder(const std::string& programDirectory) {
    char self[MAX_PATH] = "";
    DWORD length = GetModuleFileNameA(nullptr, self, sizeof self);
    // A length equal to the buffer size means the path was cut off.
    if (length == 0 || length >= sizeof self) return false;
    char* slash = std::strrchr(self, '\\');
    if (!slash) return false;
    *slash = 0;
    // Both sides take the same form, so a short 8.3 spelling in the record still matches the long
    // one.
    std::string own = CanonicalPath(self), recorded = CanonicalPath(programDirectory);
    // Without the test for empty, two failed conversions would compare as equal.
    return !own.empty() && lstrcmpiA(own.c_str(), recorded.c_str()) == 0;
}

void RestoreAssociations() {
    std::string path = gUninstall.programDirectory + "\\" + product::kAssociationFile;
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        // Records have a fixed length and carry no extension name; position alone ties them to
        // kExtensions. Each is therefore read before anything can skip the extension, which keeps
        // the following ones aligned.
        for (const char* extension : product::kExtensions) {
            // The extra zero byte terminates a record that fills its whole length.
            char record[product::kAssociationRecordBytes + 1] = {};
            DWORD read = 0;
            if (!ReadFile(file, record, product::kAssociationRecordBytes, &read, nullptr) ||
                read != DWORD(product::kAssociationRecordBytes))
                break; // a shorter file restores only the records it holds
            char keyPath[64];
            std::snprintf(keyPath, sizeof keyPath, "%s\\%s", product::kClassesKey, extension);
            HKEY key;
            if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath, 0, KEY_ALL_ACCESS, &key) !=
                ERROR_SUCCESS)
                continue;
            // Only an extension that still opens with the product goes back:
            // another program may have taken it since.
            std::string current;
            // A null name addresses the key's default value, where an extension's class is kept.
            if (QueryText(key, nullptr, &current) &&
                lstrcmpiA(current.c_str(), product::kFileClass) == 0)
                RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(record),
                               DWORD(std::strlen(record) + 1));
            RegCloseKey(key);
        }
        CloseHandle(file);
    }
}

// The uninstall record goes last, so a stop between these calls still leaves it for another run.
void DeleteProductRecords() {
    std::string fileClass = std::string(product::kClassesKey) + "\\" + product::kFileClass;
    DeleteTree(fileClass.c_str());
    DeleteTree(product::kAppPathsKey);
    DeleteTree(product::kUninstallKey);
}
