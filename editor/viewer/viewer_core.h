// The image viewer's rules that need no window system: the folder history,
// thumbnail labels, the names a file may be renamed to, the tile sizes the
// options dialog accepts, and where the viewer's children go. Tested
// natively.
#pragma once
#include <cstddef>
#include <string>

namespace scan {

// The folder history: the last folders shown, newest first, each in a
// fixed field of fieldBytes (the settings file's layout).
// Only entries longer than 2 characters count.
bool HistoryEntryCounts(const char* entry);

// A folder whose thumbnails were just shown. An entry equal to it is not
// added again: its index comes back. Otherwise every entry moves down one
// (the last falls out), folder becomes entry 0 and the result is 0. A
// folder that does not fit a field is not kept (a cut path would name
// another folder): -1, history unchanged.
int RememberFolder(char* history, int count, size_t fieldBytes, const char* folder);

// A thumbnail's label: the file name, two blanks and "[1:factor]".
std::string ThumbnailLabel(const char* name, int factor);

// The file name of a label: the label cut at its last blank, the blank
// before it removed too. A label without a blank is returned whole.
std::string NameOfLabel(const std::string& label);

// A new name for a file of the shown folder: not empty, and no folder or
// drive part ("\", "/", ":") and no "..", which would make the shell put the
// file somewhere else.
bool IsPlainFileName(const char* name);

// What the options dialog keeps of a typed side: a decimal number of at most
// 19 characters in kTileMin..kTileMax; anything else keeps previous.
int ParseTileSide(const char* text, int previous);

// The viewer's children for a client area.
struct Box {
    int x, y, width, height;
};
struct ViewerLayout {
    Box toolbar, tree, list;
};
constexpr int kViewerToolbarHeight = 30;
// toolbarHeight: kViewerToolbarHeight at the screen's resolution.
ViewerLayout LayOutViewer(int clientWidth, int clientHeight, int treeWidth,
                          int toolbarHeight = kViewerToolbarHeight);

// The toolbar's meter and history list: both as wide as half of what the
// screen leaves beside the buttons.
struct ToolbarChildren {
    Box meter, history;
};
// Places given at 96 dots per inch grow with dpi.
ToolbarChildren LayOutToolbarChildren(int screenWidth, int dpi = 96);

} // namespace scan
