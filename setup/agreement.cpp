// The first page: the licence agreement.
#include <windows.h>

#include "dispatch.h"
#include "resource.h"
#include "setup.h"

namespace {

// The licence text's longest form.
constexpr int kLicenceChars = 7000;

// Shows the licence from the string table. LoadStringA returns the number of characters it copied,
// so the buffer is cut to that length; a failed load returns 0 and leaves the box empty.
LRESULT OnInitDialog(HWND page, WPARAM, LPARAM) {
    std::string text(kLicenceChars, '\0');
    int length = LoadStringA(gSetup.instance, IDS_LICENCE, &text[0], kLicenceChars);
    text.resize(size_t(length > 0 ? length : 0));
    SetDlgItemTextA(page, IDC_LICENCE, text.c_str());
    // Returning FALSE from WM_INITDIALOG keeps the dialog manager from moving the focus off this
    // button.
    SetFocus(GetDlgItem(page, IDOK));
    return FALSE; // the focus is set
}

LRESULT OnPaint(HWND page, WPARAM, LPARAM) {
    return PaintPagePicture(page);
}

// Ends the page with 0, which lets RunWizard go on to the directory page.
LRESULT OnAgree(HWND page, WORD, LPARAM) {
    EndDialog(page, 0);
    return TRUE;
}

// Only a Yes ends the page, with the 1 that RunWizard takes as cancelled.
LRESULT OnCancel(HWND page, WORD, LPARAM) {
    if (Ask(page, "Are you sure you want to cancel the setup?", kSetupCaption,
            MB_YESNO | MB_ICONQUESTION) == IDYES)
        EndDialog(page, 1);
    return TRUE;
}

const dispatch::MessageEntry kMessages[] = {
    {WM_INITDIALOG, OnInitDialog},
    {WM_PAINT, OnPaint},
};
const dispatch::CommandEntry kCommands[] = {
    {IDOK, OnAgree},
    {IDCANCEL, OnCancel},
};
const dispatch::Tables kTables = ORV_TABLES(kMessages, kCommands);

} // namespace

INT_PTR CALLBACK AgreementPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    return dispatch::DialogDispatch(kTables, page, message, wParam, lParam);
}
