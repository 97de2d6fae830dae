// Commands of the image window: the zoom steps.
#include "document/document.h"
#include "resource.h"
#include "ui/ids.h"
#include "ui/notify.h"
#include "view/cropframe.h"
#include "view/imagewin.h"
#include "view/selection.h"
#include "view/view_commands.h"

LRESULT OnZoomCommand(HWND, WORD id, WORD, LPARAM) {
    if (!gDocument.image.info) return 0;
    const int step = id == IDM_ZOOM_IN ? 1 : -1;
    const int level = gView.level + step;
    if (level < scan::kZoomMin || level > scan::kZoomMax) return 0;
    SetZoomLevel(level);
    return 0;
}

void BeforeImageReplaced() {
    DropFloatingSelection();
    // The frame's corners are window points over the old picture's view:
    // on the new picture they would frame other pixels.
    HideCropFrame();
}

void AfterImageReplaced() {
    ResetZoom();
    NotifyMainWindow(kMsgImageReplaced);
}
