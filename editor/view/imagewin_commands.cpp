// Commands of the image window: the zoom steps.
#include "document.h"
#include "imagewin.h"
#include "resource.h"
#include "shell/modules.h"

namespace {

LRESULT OnZoom(HWND, WORD id, WORD, LPARAM) {
    if (!gDocument.info) return 0;
    const int step = id == IDM_ZOOM_IN ? 1 : -1;
    const int level = gView.level + step;
    if (level < orv::kZoomMin || level > orv::kZoomMax) return 0;
    SetZoomLevel(level);
    return 0;
}

const CommandEntry kCommands[] = {
    {IDM_ZOOM_IN, OnZoom},
    {IDM_ZOOM_OUT, OnZoom},
};

} // namespace

const CommandTable kImageWindowCommandTable = {ORV_TABLE_SIZE(kCommands), kCommands,
                                               kDefaultWindowProc};
