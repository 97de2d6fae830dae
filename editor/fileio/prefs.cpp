// Dialog IDD_PREFERENCES. The dialog works on a record of its own: the
// values it shows and the user changes stay there until OK writes them to
// the settings and the writers' preferences; Cancel leaves both as they were.
#include "fileio/prefs.h"

#include <commctrl.h>

#include <climits>

#include "document/document.h"
#include "document/settings.h"
#include "imageio/save_prefs.h"
#include "pickers/pickers.h"
#include "resource.h"
#include "ui/dispatch.h"
#include "ui/help.h"

// Runs the graphics format preferences as one modal dialog whose four tabs share a single set of
// controls. RunPreferencesDialog updates the writers' values, fills a PreferencesState on its
// stack and passes the address to the dialog, where the handlers reach it through StateOf.
// ShowPage records the current tab and shows that tab's controls; the same radio buttons serve
// PNG, TIFF and GIF, so OnRadio needs the recorded page to know which choice was clicked. Edits
// and clicks change only the record. OK checks the numbers before StoreState writes everything
// out, and a fault keeps the dialog open.
int (*gTestSeamPickPaletteIndex)(HWND owner, int* index) = PickPaletteIndex;

namespace {

constexpr DWORD kPreferencesHelpContext = 353;
constexpr int kPageCount = 4;

// One opening of the dialog.
struct PreferencesState {
    int page;                           // the tab shown
    int32_t jpegQuality, jpegSmoothing; // as typed; OK checks them
    int32_t pngChoice, tiffChoice, gifChoice;
    int32_t gifNewIndex;
    // Set while the dialog itself writes an edit, so the edit's update
    // notification does not store the text back.
    bool rewriting;
};

// OnInitDialog has to keep the pointer before this is of use. OnEdit allows for a null result; the
// other handlers use it unchecked.
PreferencesState* StateOf(HWND dialog) {
    return DialogState<PreferencesState>(dialog);
}

// The tab's position is passed to ShowPage as the page number, so this order must agree with the
// scan::kPage constants.
const char* const kTabTexts[4] = {"JPG", "PNG", "TIFF", "GIF"};
// A label's position is the choice number that gets stored, here and in the two lists below.
// Reordering labels would change the meaning of settings already saved.
const char* const kPngLabels[scan::kPngChoiceCount] = {"Best compression", "Best speed",
                                                       "Default compression", "No compression"};
const char* const kTiffLabels[scan::kTiffChoiceCount] = {
    "None", "LZW", "Pack Bits", "CCITT RLE", "CCITT RLE/W", "CCITT Group 3", "CCITT Group 4"};
const char* const kGifLabels[scan::kGifChoiceCount] = {"Save original", "Don't save",
                                                       "Set a new transparency"};

void Show(HWND dialog, int id, bool shown) {
    ShowWindow(GetDlgItem(dialog, id), shown ? SW_SHOW : SW_HIDE);
}

// Both ends are included, and the ids between them must belong together in resource.h, because
// every id in the range is switched.
void ShowRange(HWND dialog, int first, int last, bool shown) {
    for (int id = first; id <= last; ++id)
        Show(dialog, id, shown);
}

void SetNumber(HWND dialog, int id, int value) {
    PreferencesState* s = StateOf(dialog);
    // SetDlgItemInt makes the edit send EN_UPDATE before it returns, so the flag has to be set
    // around the call for OnEdit to ignore it.
    s->rewriting = true;
    SetDlgItemInt(dialog, id, UINT(value), FALSE);
    s->rewriting = false;
}

HWND Choice(HWND dialog, int choice) {
    return GetDlgItem(dialog, IDC_PREF_CHOICE0 + choice);
}

// The radio buttons of a page: the first count buttons with the labels,
// the chosen one checked and focused.
void ShowChoices(HWND dialog, const char* const* labels, int count, int choice) {
    // Only the buttons in use are shown here. The caller hides the rest, which an earlier page may
    // have left visible.
    for (int i = 0; i < count; ++i) {
        SetWindowTextA(Choice(dialog, i), labels[i]);
        ShowWindow(Choice(dialog, i), SW_SHOW);
    }
    // The clamp keeps the checked button among the visible ones; it does not change the choice
    // held in the record.
    const int chosen = scan::ClampChoice(choice, count);
    // The range covers all seven buttons even when fewer are shown, so a check left by another
    // page is cleared too.
    CheckRadioButton(dialog, IDC_PREF_CHOICE0, IDC_PREF_CHOICE6, IDC_PREF_CHOICE0 + chosen);
    SetFocus(Choice(dialog, chosen));
}

void EnableGifIndex(HWND dialog) {
    // Choice 2 is "Set a new transparency", the only one that takes an index from the user.
    const bool on = StateOf(dialog)->gifChoice == 2;
    EnableWindow(GetDlgItem(dialog, IDC_PREF_GIF_INDEX), on);
    EnableWindow(GetDlgItem(dialog, IDC_PREF_GET_COLOR), on);
}

void ShowPage(HWND dialog, int page) {
    PreferencesState* s = StateOf(dialog);
    // This is set before any control changes, because OnRadio and the check on OK go by the
    // recorded page.
    s->page = page;
    switch (page) {
    case scan::kPageJpeg:
        ShowRange(dialog, IDC_PREF_GIF_INDEX, IDC_PREF_GET_COLOR, false);
        ShowRange(dialog, IDC_PREF_CHOICE0, IDC_PREF_CHOICE6, false);
        ShowRange(dialog, IDC_PREF_QUALITY_LABEL, IDC_PREF_QUALITY, true);
        SetNumber(dialog, IDC_PREF_QUALITY, s->jpegQuality);
        SetNumber(dialog, IDC_PREF_SMOOTHING, s->jpegSmoothing);
        SetDlgItemTextA(dialog, IDC_PREF_TITLE, "  JPEG - Compression method");
        break;
    case scan::kPagePng:
        ShowRange(dialog, IDC_PREF_GIF_INDEX, IDC_PREF_GET_COLOR, false);
        // PNG uses buttons 0 to 3, so only 4 to 6 need hiding. TIFF below uses all seven and hides
        // none, while GIF hides 3 to 6.
        ShowRange(dialog, IDC_PREF_CHOICE0 + 4, IDC_PREF_CHOICE6, false);
        ShowRange(dialog, IDC_PREF_QUALITY_LABEL, IDC_PREF_QUALITY, false);
        ShowChoices(dialog, kPngLabels, scan::kPngChoiceCount, s->pngChoice);
        SetDlgItemTextA(dialog, IDC_PREF_TITLE, "  PNG - Compression method");
        break;
    case scan::kPageTiff:
        ShowRange(dialog, IDC_PREF_GIF_INDEX, IDC_PREF_GET_COLOR, false);
        ShowRange(dialog, IDC_PREF_QUALITY_LABEL, IDC_PREF_QUALITY, false);
        ShowChoices(dialog, kTiffLabels, scan::kTiffChoiceCount, s->tiffChoice);
        SetDlgItemTextA(dialog, IDC_PREF_TITLE, "  TIFF - Compression method");
        break;
    default:
        ShowRange(dialog, IDC_PREF_QUALITY_LABEL, IDC_PREF_QUALITY, false);
        ShowRange(dialog, IDC_PREF_CHOICE0 + 3, IDC_PREF_CHOICE6, false);
        SetNumber(dialog, IDC_PREF_GIF_INDEX, s->gifNewIndex);
        ShowRange(dialog, IDC_PREF_GIF_INDEX, IDC_PREF_GET_COLOR, true);
        EnableGifIndex(dialog);
        ShowChoices(dialog, kGifLabels, scan::kGifChoiceCount, s->gifChoice);
        SetDlgItemTextA(dialog, IDC_PREF_TITLE, "  GIF - transparency color value");
        break;
    }
}

void SwitchToPage(HWND dialog, int page) {
    // Setting the selection from code sends no TCN_SELCHANGE, so OnNotify does not run and the
    // page must be shown explicitly.
    TabCtrl_SetCurSel(GetDlgItem(dialog, IDC_PREF_TAB), page);
    ShowPage(dialog, page);
}

// What opening derives for the writers at once: the TIFF value from the
// stored choice, and an image's own GIF transparent index as the new one.
void DeriveAtOpening() {
    // Working on a copy of the current values leaves the fields not set here unchanged.
    FormatPreferences p = gFormatPreferences;
    // Without an image, or with one that has no transparency, the index from before stays in
    // force.
    if (gDocument.image.info && gDocument.gifTransparencyPresent)
        p.gifNewTransparentIndex = scan::ClampGifIndex(gDocument.gifTransparentIndex);
    p.tiffCompression = scan::TiffCompressionOf(gSettings.tiffChoice);
    SetFormatPreferences(p);
}

PreferencesState StateFromSettings() {
    PreferencesState s{};
    // The page is clamped because it selects a tab and a case in ShowPage.
    s.page = scan::ClampChoice(gSettings.preferencesTab, kPageCount);
    s.jpegQuality = gSettings.jpegQuality;
    s.jpegSmoothing = gSettings.jpegSmoothing;
    s.pngChoice = gSettings.pngChoice;
    s.tiffChoice = gSettings.tiffChoice;
    s.gifChoice = gSettings.gifTransparencyChoice;
    // This comes from the writers' values, not the settings, so DeriveAtOpening must already have
    // run for an image's own index to appear.
    s.gifNewIndex = gFormatPreferences.gifNewTransparentIndex;
    return s;
}

// OK: the record becomes the settings and the writers' values.
void StoreState(const PreferencesState& s) {
    SetPreferencesTab(s.page);
    SetJpegQuality(s.jpegQuality);
    SetJpegSmoothing(s.jpegSmoothing);
    SetPngChoice(s.pngChoice);
    SetTiffChoice(s.tiffChoice);
    SetGifTransparencyChoice(s.gifChoice);
    FormatPreferences p = gFormatPreferences;
    p.gifNewTransparentIndex = s.gifNewIndex;
    p.tiffCompression = scan::TiffCompressionOf(s.tiffChoice);
    // Opening derives only the TIFF value, so the PNG value for the writers changes here, on OK.
    p.pngCompression = scan::PngCompressionOf(s.pngChoice);
    SetFormatPreferences(p);
}

LRESULT OnInitDialog(HWND dialog, LPARAM lParam) {
    // This comes first because ShowPage and SetNumber use the record without a null check.
    KeepDialogState<PreferencesState>(dialog, lParam);
    InitCommonControls();
    HWND tab = GetDlgItem(dialog, IDC_PREF_TAB);
    for (int i = 0; i < 4; ++i) {
        TCITEMA item{};
        item.mask = TCIF_TEXT;
        // TCITEMA serves for reading and writing text, so its pointer is not const; inserting an
        // item only reads it.
        item.pszText = const_cast<char*>(kTabTexts[i]);
        // If a tab cannot be added, the control is removed and no page is shown. TRUE then lets
        // the system choose the focus.
        if (SendMessageA(tab, TCM_INSERTITEMA, WPARAM(i), reinterpret_cast<LPARAM>(&item)) == -1) {
            DestroyWindow(tab);
            return TRUE;
        }
    }
    const int page = StateOf(dialog)->page;
    ShowPage(dialog, page);
    SetDlgItemTextA(dialog, IDC_PREF_QUALITY_LABEL, "Quality = [5 - 100]");
    SetDlgItemTextA(dialog, IDC_PREF_SMOOTHING_LABEL, "Smoothing = [1 - 100]");
    TabCtrl_SetCurSel(tab, page);
    // The page has put the focus on its control.
    return FALSE;
}

LRESULT OnNotify(HWND dialog, NMHDR* header) {
    if (header->idFrom == IDC_PREF_TAB && header->code == TCN_SELCHANGE) {
        int page = TabCtrl_GetCurSel(header->hwndFrom);
        // TabCtrl_GetCurSel gives -1 when no tab is selected, which is ignored.
        if (page >= 0 && page < kPageCount) ShowPage(dialog, page);
    }
    return 0;
}

LRESULT OnRadio(HWND dialog, WORD id, WORD code, LPARAM) {
    if (code != BN_CLICKED) return 0;
    PreferencesState* s = StateOf(dialog);
    // The button's offset is the choice. IDC_PREF_CHOICE0 + 2 gives 2, which is "Pack Bits" on the
    // TIFF page and "Set a new transparency" on the GIF page.
    const int choice = id - IDC_PREF_CHOICE0;
    switch (s->page) {
    case scan::kPagePng:
        if (choice >= scan::kPngChoiceCount) return 0;
        s->pngChoice = choice;
        break;
    case scan::kPageTiff:
        // TIFF has a label for each of the seven buttons, so it needs no upper check as PNG and
        // GIF do.
        s->tiffChoice = choice;
        break;
    case scan::kPageGif:
        if (choice >= scan::kGifChoiceCount) return 0;
        s->gifChoice = choice;
        EnableGifIndex(dialog);
        break;
    default:
        return 0;
    }
    CheckRadioButton(dialog, IDC_PREF_CHOICE0, IDC_PREF_CHOICE6, id);
    return 0;
}

// Typed numbers are kept as they stand; OK checks them.
LRESULT OnEdit(HWND dialog, WORD id, WORD code, LPARAM) {
    PreferencesState* s = StateOf(dialog);
    if (code != EN_UPDATE || !s || s->rewriting) return 0;
    char text[32] = "";
    GetDlgItemTextA(dialog, id, text, sizeof text);
    uint32_t n = scan::EditNumber(text);
    // Numbers too large for an int stop at INT_MAX. A parsed 3000000000 becomes 2147483647, where
    // a plain cast would turn it negative.
    int value = n > uint32_t(INT_MAX) ? INT_MAX : int(n);
    if (id == IDC_PREF_QUALITY)
        s->jpegQuality = value;
    else if (id == IDC_PREF_SMOOTHING)
        s->jpegSmoothing = value;
    else
        s->gifNewIndex = value;
    return 0;
}

LRESULT OnGetColor(HWND dialog, WORD, WORD, LPARAM) {
    if (!gDocument.image.info) {
        MessageBoxA(dialog, "Image was not loaded", nullptr, MB_ICONHAND);
        return 0;
    }
    if (gDocument.image.logicalDepth > 8) {
        MessageBoxA(dialog, "This image does not have an color table", nullptr, MB_ICONHAND);
        return 0;
    }
    int index = 0;
    // Any result other than 1 leaves the index as it was.
    if (gTestSeamPickPaletteIndex(dialog, &index) == 1) {
        PreferencesState* s = StateOf(dialog);
        // The record is set directly because SetNumber keeps OnEdit from storing what it writes.
        s->gifNewIndex = scan::ClampGifIndex(index);
        SetNumber(dialog, IDC_PREF_GIF_INDEX, s->gifNewIndex);
    }
    return 0;
}

int FaultPage(scan::PrefsFault fault) {
    return fault == scan::kPrefsBadGifIndex ? scan::kPageGif : scan::kPageJpeg;
}

int FaultEdit(scan::PrefsFault fault) {
    return fault == scan::kPrefsBadQuality     ? IDC_PREF_QUALITY
           : fault == scan::kPrefsBadSmoothing ? IDC_PREF_SMOOTHING
                                               : IDC_PREF_GIF_INDEX;
}

LRESULT OnButton(HWND dialog, WORD id, WORD, LPARAM) {
    if (id == IDC_HELP_BUTTON) {
        Help(kPreferencesHelpContext);
        return 0;
    }
    if (id == IDOK) {
        // Values the user typed are checked as typed (negative ones cannot
        // be typed into these number edits).
        const PreferencesState* s = StateOf(dialog);
        scan::PrefsFault fault =
            scan::CheckPreferences(s->page, uint32_t(s->jpegQuality), uint32_t(s->jpegSmoothing),
                                   uint32_t(s->gifNewIndex));
        if (fault != scan::kPrefsOk) {
            // The faulty number may be on another tab, and its edit must be visible before it can
            // take the focus.
            SwitchToPage(dialog, FaultPage(fault));
            MessageBeep(UINT(-1));
            MessageBoxA(dialog, scan::PrefsFaultText(fault), nullptr, MB_ICONHAND);
            // The focus is set after the message box closes, and returning without EndDialog keeps
            // the typed values for correction.
            SetFocus(GetDlgItem(dialog, FaultEdit(fault)));
            return 0;
        }
        StoreState(*s);
    }
    // Cancel comes straight here, skipping the check and StoreState. The button's id becomes the
    // dialog's result.
    CloseHelp();
    EndDialog(dialog, id);
    return 0;
}

// Each radio button needs its own entry, and the three edits listed are the ones OnEdit tells
// apart, with the GIF index as its last case.
const CommandEntry kPreferencesCommands[] = {
    {IDC_HELP_BUTTON, OnButton},
    {IDOK, OnButton},
    {IDCANCEL, OnButton},
    {IDC_PREF_CHOICE0, OnRadio},
    {IDC_PREF_CHOICE0 + 1, OnRadio},
    {IDC_PREF_CHOICE0 + 2, OnRadio},
    {IDC_PREF_CHOICE0 + 3, OnRadio},
    {IDC_PREF_CHOICE0 + 4, OnRadio},
    {IDC_PREF_CHOICE0 + 5, OnRadio},
    {IDC_PREF_CHOICE6, OnRadio},
    {IDC_PREF_QUALITY, OnEdit},
    {IDC_PREF_SMOOTHING, OnEdit},
    {IDC_PREF_GIF_INDEX, OnEdit},
    {IDC_PREF_GET_COLOR, OnGetColor},
};
const CommandTable kPreferencesCommandTable = {ORV_TABLE_SIZE(kPreferencesCommands),
                                               kPreferencesCommands, kDefaultReturnZero};

LRESULT OnCommand(HWND dialog, UINT, WPARAM wParam, LPARAM lParam) {
    return DispatchCommandTable(&kPreferencesCommandTable, dialog, wParam, lParam);
}

const MessageEntry kPreferencesMessages[] = {
    {WM_COMMAND, OnCommand},
    {WM_INITDIALOG, InitDialogMessage<OnInitDialog>},
    {WM_NOTIFY, NotifyMessage<OnNotify>},
};
const MessageTable kPreferencesMessageTable = {ORV_TABLE_SIZE(kPreferencesMessages),
                                               kPreferencesMessages, kDefaultReturnZero};

INT_PTR CALLBACK PreferencesProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return DispatchMessageTable(&kPreferencesMessageTable, dialog, message, wParam, lParam);
}

} // namespace

INT_PTR RunPreferencesDialog(HWND owner) {
    DeriveAtOpening();
    // The record can live on this stack because DialogBoxParamA returns only after the dialog has
    // closed.
    PreferencesState state = StateFromSettings();
    INT_PTR result = DialogBoxParamA(GetModuleHandleA(nullptr), "IDD_PREFERENCES", owner,
                                     PreferencesProc, LPARAM(&state));
    // DialogBoxParamA returns -1 when the dialog cannot be created; callers see that as a cancel.
    return result == -1 ? IDCANCEL : result;
}

LRESULT OnPreferencesCommand(HWND window, WORD, WORD, LPARAM) {
    // The result is not needed, since OK has already stored the values.
    RunPreferencesDialog(window);
    return 0;
}
