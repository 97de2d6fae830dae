// The installer's decisions that need no window: the program directory and
// shortcut folder texts, bounded path joining, the registry records as data,
// free space, and the folder browsers' navigation. Platform-free, so that
// they are tested natively.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace install {

// The ANSI file functions take paths shorter than this.
inline constexpr size_t kMaxPath = 260;

// Space the product needs, in units of 1000 bytes.
inline constexpr uint64_t kRequiredKb = 5000;

// The longest install folder name the directory browser accepts.
inline constexpr size_t kMaxFolderName = 99;

// Parent folder + "\" (only when the parent is longer than a drive root such
// as "C:\") + install folder name.
std::string ProgramDirectory(const std::string& parent, const std::string& folderName);

// Start-menu folder + "\" (unless it ends in one) + the product's name.
std::string ShortcutFolder(const std::string& startMenuFolder);

// folder + "\" + name when the result fits a path of the ANSI file
// functions; false (and *out untouched) otherwise.
bool JoinPath(const std::string& folder, const std::string& name, std::string* out);

// The name a file is written under until it is complete and replaces the
// file of an earlier installation.
std::string TemporaryName(const std::string& name);

// The longest path the payload writes below a program directory fits.
bool ProgramDirectoryFits(const std::string& programDirectory);

// Free space in units of 1000 bytes from the system's 64-bit byte count.
inline uint64_t FreeKb(uint64_t freeBytes) {
    return freeBytes / 1000;
}

// The root ("C:\") of the drive a path starts with, or empty when it names
// none.
std::string DriveRoot(const std::string& path);

// A command line that starts the program with one quoted argument: the
// program path is quoted too, so a folder with spaces cannot be read as
// another program followed by arguments.
std::string OpenCommand(const std::string& programDirectory);

// The uninstall command line, quoted for the same reason.
std::string UninstallCommand(const std::string& programDirectory);

// One registry value the installer writes below HKEY_LOCAL_MACHINE.
struct RegistryValue {
    std::string key;
    std::string name; // empty: the key's default value
    std::string data; // REG_SZ
};

// Every value in the order the installer writes it.
std::vector<RegistryValue> ProductRecords(const std::string& programDirectory,
                                          const std::string& shortcutFolder);

// Folder browsers: mode 0 browses the program directory's parent, mode 1
// the Start menu.
enum BrowseMode { kBrowseDirectory = 0, kBrowseStartMenu = 1 };

// Whether the list starts with the up entry for a path of this length.
bool HasUpEntry(BrowseMode mode, size_t pathLength);

// The path after going up one level.
std::string UpOneLevel(BrowseMode mode, const std::string& path);

// The path after descending into a listed folder.
std::string Descend(BrowseMode mode, const std::string& path, const std::string& folder);

// The text the browser shows: path, "\" unless the path is a drive root in
// directory mode, and the install folder name.
std::string BrowsedPath(BrowseMode mode, const std::string& path, const std::string& folderName);

} // namespace install
