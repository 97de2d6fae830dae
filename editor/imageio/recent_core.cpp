/*
 * Keeps a short newest-first list in a fixed array and turns it to and from text. Entries 0 to
 * count - 1 stay packed without gaps through parsing, adding and removing. Parsing and adding
 * share one path check and one search for duplicates, so a list built here reads back the same
 * from its own text.
 */
#include "imageio/recent_core.h"

#include <cstdio>
#include <cstring>

namespace scan {

namespace {

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool SameFile(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (Lower(*a) != Lower(*b)) return false;
    return *a == *b;
}

// A path the list can hold: not empty, no control characters, and room for
// its terminating NUL in the field.
bool Listable(const char* path, size_t length) {
    if (length == 0 || length >= kRecentPathBytes) return false;
    for (size_t i = 0; i < length; ++i)
        if (static_cast<unsigned char>(path[i]) < 0x20) return false;
    return true;
}

int Find(const RecentFiles& list, const char* path) {
    for (int i = 0; i < list.count; ++i)
        if (SameFile(list.files[i].path, path)) return i;
    return -1;
}

} // namespace

void ParseRecentFiles(const uint8_t* data, size_t size, RecentFiles* out) {
    out->count = 0;
    if (!data || size > kRecentFileMaxBytes) return;
    const char* p = reinterpret_cast<const char*>(data);
    const char* end = p + size;
    while (p < end && out->count < kRecentFileCount) {
        const char* line = p;
        while (p < end && *p != '\n')
            ++p;
        const char* lineEnd = p;
        if (p < end) ++p;
        if (lineEnd > line && lineEnd[-1] == '\r') --lineEnd;
        if (lineEnd - line < 3 || line[0] < '1' || line[0] > '8' || line[1] != '\t') continue;
        const char* path = line + 2;
        const size_t length = size_t(lineEnd - path);
        if (!Listable(path, length)) continue;
        // The entry is built in the first free slot and counts only when Find, which looks no
        // further than count, has not met the path; the next line overwrites a repeat.
        RecentFile& f = out->files[out->count];
        std::memcpy(f.path, path, length);
        f.path[length] = '\0';
        f.code = line[0] - '0';
        if (Find(*out, f.path) < 0) ++out->count;
    }
}

std::string FormatRecentFiles(const RecentFiles& list) {
    std::string text;
    for (int i = 0; i < list.count; ++i) {
        text += char('0' + list.files[i].code);
        text += '\t';
        text += list.files[i].path;
        text += "\r\n";
    }
    return text;
}

bool AddRecentFile(RecentFiles* list, const char* path, int code) {
    if (!path || code < 1 || code > 8 || !Listable(path, std::strlen(path))) return false;
    // The path may be one of the list's own.
    char copy[kRecentPathBytes];
    std::snprintf(copy, sizeof copy, "%s", path);
    int at = Find(*list, path);
    // A listed path moves up from its own place; a new one takes the next free slot, or the last
    // when the list is full. With a match at 2, entries 0 and 1 move to 1 and 2, and 3 stays.
    if (at < 0) at = list->count < kRecentFileCount ? list->count++ : kRecentFileCount - 1;
    for (int i = at; i > 0; --i)
        list->files[i] = list->files[i - 1];
    RecentFile& f = list->files[0];
    std::memcpy(f.path, copy, sizeof f.path);
    f.code = code;
    return true;
}

void RemoveRecentFile(RecentFiles* list, int index) {
    if (index < 0 || index >= list->count) return;
    for (int i = index; i + 1 < list->count; ++i)
        list->files[i] = list->files[i + 1];
    --list->count;
}

void RecentMenuText(int index, const char* path, char* out, size_t size) {
    if (!size) return;
    size_t n = size_t(std::snprintf(out, size, "&%d ", index + 1));
    if (n >= size) return;
    for (const char* p = path; *p && n + 1 < size; ++p) {
        if (*p == '&') {
            // A doubled & goes in whole or not at all, since half a pair would mark a shortcut
            // letter. After "&1 " n is 3: size 6 holds the pair and the NUL, size 5 stops here.
            if (n + 2 >= size) break;
            out[n++] = '&';
        }
        out[n++] = *p;
    }
    out[n] = '\0';
}

} // namespace scan
