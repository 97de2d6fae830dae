/*
 * Plain functions over strings and numbers that keep no state and call no window code. The folder
 * history is changed in place, inside the caller's block of fixed fields. NameOfLabel undoes the
 * ending that ThumbnailLabel adds, so a change to one needs the other. The layout functions only
 * compute boxes; moving the windows is left to the caller.
 */
#include "viewer/viewer_core.h"

#include <cstdint>
#include <cstring>

#include "viewer/thumbnail_core.h"

namespace scan {

bool HistoryEntryCounts(const char* entry) {
    return entry && std::strlen(entry) > 2;
}

int RememberFolder(char* history, int count, size_t fieldBytes, const char* folder) {
    if (!history || count <= 0 || fieldBytes == 0 || !folder) return -1;
    const size_t length = std::strlen(folder);
    if (length <= 2 || length >= fieldBytes) return -1;
    for (int i = 0; i < count; ++i) {
        const char* entry = history + size_t(i) * fieldBytes;
        // strnlen stops at the end of the field, so an entry without a NUL is not read past.
        if (strnlen(entry, fieldBytes) == length && std::memcmp(entry, folder, length) == 0)
            return i;
    }
    // The two ranges overlap, hence memmove. With count 5, the first four fields move down and the
    // fifth is overwritten.
    std::memmove(history + fieldBytes, history, size_t(count - 1) * fieldBytes);
    std::memset(history, 0, fieldBytes);
    std::memcpy(history, folder, length);
    return 0;
}

std::string ThumbnailLabel(const char* name, int factor) {
    return std::string(name ? name : "") + "  [1:" + std::to_string(factor) + "]";
}

std::string NameOfLabel(const std::string& label) {
    const size_t blank = label.rfind(' ');
    if (blank == std::string::npos) return label;
    // In "a.bmp  [1:4]" the last blank is at index 6, so the first 5 characters remain.
    return label.substr(0, blank == 0 ? 0 : blank - 1);
}

bool IsPlainFileName(const char* name) {
    if (!name || !*name) return false;
    if (std::strpbrk(name, "\\/:")) return false;
    return std::strstr(name, "..") == nullptr;
}

int ParseTileSide(const char* text, int previous) {
    if (!text) return previous;
    const size_t length = std::strlen(text);
    if (length == 0 || length > 19) return previous;
    long long value = 0;
    for (size_t i = 0; i < length; ++i) {
        if (text[i] < '0' || text[i] > '9') return previous;
        // 19 digits could pass the range of the number; stop once past it.
        if (value <= kTileMax) value = value * 10 + (text[i] - '0');
    }
    return value < kTileMin || value > kTileMax ? previous : int(value);
}

ViewerLayout LayOutViewer(int clientWidth, int clientHeight, int treeWidth, int toolbarHeight) {
    const int below = clientHeight - toolbarHeight < 0 ? 0 : clientHeight - toolbarHeight;
    if (treeWidth < 0) treeWidth = 0;
    if (treeWidth > clientWidth) treeWidth = clientWidth < 0 ? 0 : clientWidth;
    ViewerLayout l;
    l.toolbar = {0, 0, clientWidth, toolbarHeight};
    l.tree = {0, toolbarHeight, treeWidth, below};
    l.list = {treeWidth, toolbarHeight, clientWidth - treeWidth, below};
    return l;
}

ToolbarChildren LayOutToolbarChildren(int screenWidth, int dpi) {
    if (dpi <= 0) dpi = 96;
    auto at = [dpi](int pixels) { return int(int64_t(pixels) * dpi / 96); };
    // At 96 dpi and a screen 1024 wide, each gets (1024 - 236) / 2 = 394: the meter spans 224 to
    // 618, the history 622 to 1016.
    int width = (screenWidth - at(236)) / 2;
    if (width < at(20)) width = at(20);
    ToolbarChildren c;
    c.meter = {at(224), at(6), width, at(20)};
    c.history = {width + at(228), at(6), width, at(100)};
    return c;
}

} // namespace scan
