/*
 * Builds the installer's texts from its arguments and the product constants: paths, quoted command
 * lines, registry records and the folder browsers' next path. Nothing here keeps state between
 * calls. A drive root such as "C:\" already ends in a backslash, so the directory code treats a
 * path of three characters or fewer as a root and adds no separator.
 */
#include "install_core.h"

#include "payload_list.h"
#include "product.h"

namespace install {

std::string ProgramDirectory(const std::string& parent, const std::string& folderName) {
    return parent.size() > 3 ? parent + "\\" + folderName : parent + folderName;
}

std::string ShortcutFolder(const std::string& startMenuFolder) {
    std::string folder = startMenuFolder;
    if (folder.empty() || folder.back() != '\\') folder += "\\";
    return folder + product::kName;
}

bool JoinPath(const std::string& folder, const std::string& name, std::string* out) {
    // The sum leaves out the terminating null, so a result of 259 characters is accepted and one
    // of 260 is refused.
    if (folder.size() + 1 + name.size() >= kMaxPath) return false;
    *out = folder + "\\" + name;
    return true;
}

bool ProgramDirectoryFits(const std::string& programDirectory) {
    // Each file is written under a temporary name first (TemporaryName).
    std::string path;
    // The temporary name is the longer of the two, so when it fits, the final name fits as well.
    for (const char* name : payload::kFileNames)
        if (!JoinPath(programDirectory, TemporaryName(name), &path)) return false;
    return true;
}

std::string TemporaryName(const std::string& name) {
    return name + ".new";
}

std::string DriveRoot(const std::string& path) {
    // Only a drive letter counts: "\\server\share" has no colon in second place and gives an empty
    // text.
    if (path.size() < 2 || path[1] != ':') return {};
    char letter = path[0];
    // Folds the letter by hand, so "d:\tools" gives "D:\" whatever the locale.
    if (letter >= 'a' && letter <= 'z') letter = char(letter - 'a' + 'A');
    if (letter < 'A' || letter > 'Z') return {};
    return std::string(1, letter) + ":\\";
}

std::string OpenCommand(const std::string& programDirectory) {
    // The shell puts the opened file's path in place of %1; the quotes keep a path with spaces one
    // argument.
    return "\"" + programDirectory + "\\Orvscan.exe\" \"%1\"";
}

std::string UninstallCommand(const std::string& programDirectory) {
    return "\"" + programDirectory + "\\uninstall.exe\"";
}

std::vector<RegistryValue> ProductRecords(const std::string& programDirectory,
                                          const std::string& shortcutFolder) {
    const std::string appPaths = product::kAppPathsKey;
    const std::string uninstall = product::kUninstallKey;
    const std::string fileClass = std::string(product::kClassesKey) + "\\" + product::kFileClass;
    return {
        {appPaths, "", product::kName},
        {appPaths, "Path", programDirectory},
        {uninstall, "DisplayName", product::kName},
        {uninstall, "UninstallString", UninstallCommand(programDirectory)},
        {uninstall, product::kShortcutFolderValue, shortcutFolder},
        {uninstall, product::kProgramDirectoryValue, programDirectory},
        {fileClass, "", product::kName},
        {fileClass + "\\DefaultIcon", "", programDirectory + "\\Orvscan.exe,0"},
        {fileClass + "\\shell\\open\\command", "", OpenCommand(programDirectory)},
    };
}

namespace {
// The Start-menu browser never goes above the Start menu's own folder,
// whose path is at least this long.
constexpr size_t kStartMenuFloor = 21;
} // namespace

bool HasUpEntry(BrowseMode mode, size_t pathLength) {
    // Both limits are strict: "C:\" with its 3 characters gets no up entry.
    return mode == kBrowseDirectory ? pathLength > 3 : pathLength > kStartMenuFloor;
}

std::string UpOneLevel(BrowseMode mode, const std::string& path) {
    size_t slash = path.rfind('\\');
    if (slash == std::string::npos) return path;
    if (mode == kBrowseStartMenu) return path.substr(0, slash);
    // A drive root keeps its backslash.
    return slash > 3 ? path.substr(0, slash) : path.substr(0, slash + 1);
}

std::string Descend(BrowseMode mode, const std::string& path, const std::string& folder) {
    if (mode == kBrowseStartMenu || path.size() > 3) return path + "\\" + folder;
    return path + folder;
}

std::string BrowsedPath(BrowseMode mode, const std::string& path, const std::string& folderName) {
    // The same test as in ProgramDirectory, so in directory mode the text shown is the folder that
    // will be used.
    bool root = mode == kBrowseDirectory && path.size() <= 3;
    return root ? path + folderName : path + "\\" + folderName;
}

} // namespace install
