// Colors > Load Palette and Save Palette: the image's colour table from and
// to the three palette file formats.
#include <cstdio>
#include <cstring>

#include "commands/commands.h"
#include "document/colours.h"
#include "document/document.h"
#include "document/undo.h"
#include "imageio/file_dialog.h"
#include "msgids.h"
#include "pickers/pickers.h"
#include "resource.h"
#include "ui/busy.h"
#include "ui/statusbar.h"
#include "ui/ui.h"
#include "view/imagewin.h"
#include "view/selection.h"

namespace {

BOOL RunSystemDialog(OPENFILENAMEA* ofn, int mode) {
    return mode == 0 ? GetOpenFileNameA(ofn) : GetSaveFileNameA(ofn);
}

constexpr size_t kNameBytes = 512;
constexpr char kUntitledStem[] = "Untiled";
const char* const kExtensions[3] = {"kpb", "kpa", "pal"};

int gPaletteCounter = 1;

int CurrentType() {
    const int type = gDocument.newImage.paletteFileType;
    return type >= 1 && type <= 3 ? type : 1;
}

// Whether the name has a "." four characters from its end (an extension of
// three letters).
bool HasExtension(const char* path) {
    const size_t n = std::strlen(path);
    return n >= 4 && path[n - 4] == '.';
}

const char* FileNamePart(const char* path) {
    const char* slash = std::strrchr(path, '\\');
    const char* other = std::strrchr(path, '/');
    if (other > slash) slash = other;
    return slash ? slash + 1 : path;
}

} // namespace

BOOL (*gRunPaletteFileDialog)(OPENFILENAMEA* ofn, int mode) = RunSystemDialog;

int PaletteCounter() {
    return gPaletteCounter;
}

void ResetPaletteCommands() {
    gPaletteCounter = 1;
}

LRESULT OnSavePaletteCommand(HWND window, WORD, WORD, LPARAM) {
    if (!HasImage()) return 0;
    if (gDocument.image.logicalDepth > 8) {
        MessageBoxA(window, "This image 24 bpp have not a color table", "Info", MB_ICONWARNING);
        return 0;
    }
    char filter[256];
    if (!LoadDialogFilter(IDS_PALETTE_FILTER, filter, sizeof filter)) return 0;
    char file[kNameBytes];
    std::snprintf(file, sizeof file, "%s%d", kUntitledStem, gPaletteCounter);
    const int type = CurrentType();
    OPENFILENAMEA ofn = PrepareFileDialog(window, filter, type, file, sizeof file,
                                          gUi.programDirectory, "Save palette As");
    ofn.lpstrDefExt = kExtensions[type - 1];
    ofn.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY;
    if (!gRunPaletteFileDialog(&ofn, 1)) return 0;
    SetPaletteFileType(int(ofn.nFilterIndex));
    const int chosen = CurrentType();
    if (std::strncmp(FileNamePart(file), kUntitledStem, sizeof kUntitledStem - 1) == 0)
        ++gPaletteCounter;
    char path[kNameBytes + 8];
    if (HasExtension(file))
        std::snprintf(path, sizeof path, "%s", file);
    else
        std::snprintf(path, sizeof path, "%s.%s", file, kExtensions[chosen - 1]);
    const WORD count = WORD(1u << gDocument.image.logicalDepth);
    // The library leaves the old file in place when the new one cannot be
    // written completely; the user must hear of it, or would think it saved.
    if (SavePalette(path, gDocument.image.info, BYTE(chosen), count) != 1)
        KovMessages(window, MSG_SAVE_ERROR, path, MB_ICONHAND);
    return 0;
}

LRESULT OnLoadPaletteCommand(HWND window, WORD, WORD, LPARAM) {
    if (!HasImage()) return 0;
    char filter[256];
    if (!LoadDialogFilter(IDS_PALETTE_FILTER, filter, sizeof filter)) return 0;
    char file[kNameBytes];
    std::snprintf(file, sizeof file, "*.%s", kExtensions[CurrentType() - 1]);
    OPENFILENAMEA ofn = PrepareFileDialog(window, filter, CurrentType(), file, sizeof file,
                                          gUi.programDirectory, "Open palette");
    ofn.Flags = OFN_HIDEREADONLY | OFN_SHOWHELP | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
    if (!gRunPaletteFileDialog(&ofn, 0)) return 0;
    BusyCursor busy;
    SetPaletteFileType(int(ofn.nFilterIndex));
    if (gDocument.image.logicalDepth == 24 &&
        MessageBoxA(window,
                    "24 bit per pixel image have not a color table\nProgram will just load a "
                    "palette like a tool colors",
                    "Info", MB_ICONQUESTION | MB_YESNO) != IDYES)
        return 0;
    // The table (and with fewer colours the pixels) of the whole image
    // changes: a floating selection goes down first, or a repaint would put
    // its old indices back over the new ones.
    if (FloatingSelection()) CommitSelection();
    const int depth =
        LoadPalette(file, gDocument.image.info, gDocument.image.pixels, BYTE(CurrentType()),
                    gDocument.image.logicalDepth, ProgressBegin, ProgressStep, ProgressEnd);
    if (depth == 0) return 0;
    SetLogicalDepth(depth);
    ClampSlotIndices(1 << (depth > 8 ? 8 : depth));
    ReplaceDisplayPalette(CreateDIBPalette(gDocument.image.info));
    RepaintImage();
    RecordPage();
    return 0;
}

LRESULT OnPaletteBoxCommand(HWND window, WORD, WORD, LPARAM) {
    OpenColourMap(window, 0);
    return 0;
}
