#include "imageio/replace.h"

#include <cstdio>

#include "document/colours.h"
#include "document/document.h"
#include "document/undo.h"
#include "imageio/formats_core.h"
#include "imageio/read.h"
#include "ui/ui.h"
#include "view/view_commands.h"

void ReplaceDocumentImage(const ImageRecord& record, const char* path, int code,
                          const ArrivalDetails& details) {
    // The names may point into the document itself (a reopened file).
    char name[kDocumentPathBytes], title[kDocumentPathBytes];
    if (path)
        lstrcpynA(name, path, sizeof name);
    else
        std::snprintf(name, sizeof name, "%s\\Untiled%d.bmp", gUi.programDirectory,
                      gDocument.untitledCounter);
    if (details.title) lstrcpynA(title, details.title, sizeof title);
    BeforeImageReplaced();
    FreeImage(1);
    AdoptImage(record, code - 1);
    // A 1- or 4-bit image has 2 or 16 entries: no colour slot may point
    // past them, or the pen would write indices the image cannot hold.
    const int depth = gDocument.image.logicalDepth;
    ClampSlotIndices(depth < 8 ? 1 << depth : 256);
    SetGifTransparency(details.gifTransparentIndex >= 0, details.gifTransparentIndex);
    if (details.paletteMode >= 0) RebuildDisplayPalette(details.paletteMode);
    // Page 0 of fresh pages: Undo Back never reaches pages of the image that
    // was open before. This also clears the modified flag.
    ResetPages();
    SetFilePath(name);
    if (!path) TakeUntitledNumber();
    SetTitleName(details.title ? title : name);
    // The window follows the new state before any box's message loop can
    // paint it.
    AfterImageReplaced();
}

bool OpenImageFile(const char* path, int code, const char* title) {
    ReadResult r;
    if (!ReadImageFile(path, code, &r)) return false;
    ArrivalDetails details;
    details.title = title;
    details.gifTransparentIndex = r.gifTransparentIndex;
    ReplaceDocumentImage(r.image, path, code, details);
    if (r.irregularMasks) ReportIrregularMasks();
    return true;
}

int CreateNewImage() {
    // The new image is complete before the old one goes.
    ImageRecord image;
    ArrivalDetails details;
    if (!MakeNewImage(&image, &details.paletteMode)) return 0;
    ReplaceDocumentImage(image, nullptr, scan::kFormatBmp, details);
    return 1;
}
