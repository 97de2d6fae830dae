// The list of files opened last, shown at the foot of the File menu, and
// its file beside the settings file: one line per file, newest first, each
// "<format code><tab><path>". No window system here.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace scan {

constexpr int kRecentFileCount = 4;
constexpr size_t kRecentPathBytes = 512; // the document's path field
// Larger files are not the editor's: read as an empty list.
constexpr size_t kRecentFileMaxBytes = 16 * 1024;

struct RecentFile {
    int code; // format code 1-8
    char path[kRecentPathBytes];
};

struct RecentFiles {
    int count;
    RecentFile files[kRecentFileCount];
};

// The list a file holds. Lines that are not "<1-8><tab><path>", paths with
// control characters or too long for the field, and repeats are skipped; at
// most kRecentFileCount are taken.
void ParseRecentFiles(const uint8_t* data, size_t size, RecentFiles* out);
std::string FormatRecentFiles(const RecentFiles& list);

// path (with its format code) goes to the top; an entry naming the same
// file (letter case aside) goes, and the oldest falls off a full list.
// False, nothing changed, when the path cannot be listed.
bool AddRecentFile(RecentFiles* list, const char* path, int code);
void RemoveRecentFile(RecentFiles* list, int index);

// The menu item's text: "&<n> <path>" (n from 1), every "&" of the path
// doubled so it shows as itself.
void RecentMenuText(int index, const char* path, char* out, size_t size);

} // namespace scan
