#include "imageio/save_prompt.h"

#include "document/document.h"
#include "document/undo.h"
#include "imageio/write.h"
#include "msgids.h"
#include "orv/pixbuf.h"
#include "orvlib.h"
#include "ui/ui.h"
#include "view/selection.h"

bool SaveDocumentTo(const char* path, int code) {
    // The file gets the image without the floating selection, which stays
    // floating and is drawn in again at its next move.
    if (FloatingSelection()) PlaceSelection(Placement::kRemove);
    SaveOutcome out = SaveImageFile(path, code, gDocument.image);
    if (out.replacement) {
        // The document holds the new pixels before the old ones go and
        // before any message box can paint the window.
        const int depth = gDocument.image.logicalDepth;
        BYTE* old = ReplaceImagePixels(out.header, out.replacement, depth);
        orv::PixFree(old ? old : out.replacement, 0);
        if (gUi.imageWindow) InvalidateRect(gUi.imageWindow, nullptr, FALSE);
        if (old) ReportGifReduced();
    }
    if (out.saved) SetModified(false);
    return out.saved;
}

int SaveDocumentAs(HWND owner) {
    FileChoice choice;
    if (!HasImage() || !ChooseImageFile(owner, FileDialogMode::kSaveAs, &choice)) return 0;
    if (!SaveDocumentTo(choice.path, choice.code)) return 0;
    AdoptFileChoice(choice);
    return 1;
}

PromptResult SavePrompt() {
    // A floating selection is part of the image the user sees: when it
    // changes the picture it goes down first, so a moved or new one counts
    // as a change and is offered for saving instead of vanishing with the
    // image.
    if (FloatingSelection() && (gDocument.modified || !ImageMatchesCurrentPage()))
        CommitSelection();
    if (!gDocument.modified) return PromptResult::kGoOn;
    int answer = KovMessages(gUi.mainWindow, MSG_SAVE_CURRENT_IMAGE, nullptr,
                             MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDNO) return PromptResult::kGoOn;
    // Yes saves through Save As in the chosen format; a cancelled dialog or a
    // failed save keeps the image, as Cancel does.
    if (answer == IDYES && SaveDocumentAs(gUi.mainWindow)) return PromptResult::kGoOn;
    return PromptResult::kCancelled;
}
