// Dialog IDD_PREFERENCES and the preference values the writers read.
#include "fileio/prefs.h"

#include <commctrl.h>

#include <climits>

#include "document/document.h"
#include "document/settings.h"
#include "resource.h"
#include "ui/dispatch.h"
#include "ui/help.h"

FormatPreferences gFormatPreferences = {scan::kPngCompressionAtStart, scan::kTiffCompressionAtStart,
                                        0};
int (*gPickPaletteIndex)(HWND owner, int* index);

void SetPaletteIndexPicker(int (*pick)(HWND owner, int* index)) {
    gPickPaletteIndex = pick;
}

int PrefJpegQuality() {
    return scan::ClampQuality(gSettings.jpegQuality);
}

int PrefJpegSmoothing() {
    return scan::ClampSmoothing(gSettings.jpegSmoothing);
}

int PrefPngCompression() {
    return gFormatPreferences.pngCompression;
}

int PrefTiffCompression() {
    return gFormatPreferences.tiffCompression;
}

int PrefGifTransparency() {
    return scan::ClampChoice(gSettings.gifTransparencyChoice, scan::kGifChoiceCount);
}

int PrefGifNewTransparentIndex() {
    return scan::ClampGifIndex(gFormatPreferences.gifNewTransparentIndex);
}

namespace {

constexpr DWORD kPreferencesHelpContext = 353;

const char* const kTabTexts[4] = {"JPG", "PNG", "TIFF", "GIF"};
const char* const kPngLabels[scan::kPngChoiceCount] = {"Best compression", "Best speed",
                                                       "Default compression", "No compression"};
const char* const kTiffLabels[scan::kTiffChoiceCount] = {
    "None", "LZW", "Pack Bits", "CCITT RLE", "CCITT RLE/W", "CCITT Group 3", "CCITT Group 4"};
const char* const kGifLabels[scan::kGifChoiceCount] = {"Save original", "Don't save",
                                                       "Set a new transparency"};

// Set while the dialog itself writes an edit, so the edit's update
// notification does not store the text back.
int gRewriting;

void Show(HWND dialog, int id, bool shown) {
    ShowWindow(GetDlgItem(dialog, id), shown ? SW_SHOW : SW_HIDE);
}

void ShowRange(HWND dialog, int first, int last, bool shown) {
    for (int id = first; id <= last; ++id)
        Show(dialog, id, shown);
}

void SetNumber(HWND dialog, int id, int value) {
    gRewriting = 1;
    SetDlgItemInt(dialog, id, UINT(value), FALSE);
    gRewriting = 0;
}

int ShownPage() {
    return scan::ClampChoice(gSettings.preferencesTab, 4);
}

// The radio buttons of a page: the first count buttons with the labels,
// the chosen one checked and focused.
void ShowChoices(HWND dialog, const char* const* labels, int count, int choice) {
    for (int i = 0; i < count; ++i) {
        SetDlgItemTextA(dialog, IDC_PREF_CHOICE0 + i, labels[i]);
        Show(dialog, IDC_PREF_CHOICE0 + i, true);
    }
    int id = IDC_PREF_CHOICE0 + scan::ClampChoice(choice, count);
    CheckRadioButton(dialog, IDC_PREF_CHOICE0, IDC_PREF_CHOICE6, id);
    SetFocus(GetDlgItem(dialog, id));
}

void EnableGifIndex(HWND dialog) {
    bool on = gSettings.gifTransparencyChoice == 2;
    EnableWindow(GetDlgItem(dialog, IDC_PREF_GIF_INDEX), on);
    EnableWindow(GetDlgItem(dialog, IDC_PREF_GET_COLOR), on);
}

void ShowPage(HWND dialog, int page) {
    SetPreferencesTab(page);
    switch (page) {
    case scan::kPageJpeg:
        ShowRange(dialog, IDC_PREF_GIF_INDEX, IDC_PREF_GET_COLOR, false);
        ShowRange(dialog, IDC_PREF_CHOICE0, IDC_PREF_CHOICE6, false);
        ShowRange(dialog, IDC_PREF_QUALITY_LABEL, IDC_PREF_QUALITY, true);
        SetNumber(dialog, IDC_PREF_QUALITY, gSettings.jpegQuality);
        SetNumber(dialog, IDC_PREF_SMOOTHING, gSettings.jpegSmoothing);
        SetDlgItemTextA(dialog, IDC_PREF_TITLE, "  JPEG - Compression method");
        break;
    case scan::kPagePng:
        ShowRange(dialog, IDC_PREF_GIF_INDEX, IDC_PREF_GET_COLOR, false);
        ShowRange(dialog, IDC_PREF_CHOICE0 + 4, IDC_PREF_CHOICE6, false);
        ShowRange(dialog, IDC_PREF_QUALITY_LABEL, IDC_PREF_QUALITY, false);
        ShowChoices(dialog, kPngLabels, scan::kPngChoiceCount, gSettings.pngChoice);
        SetDlgItemTextA(dialog, IDC_PREF_TITLE, "  PNG - Compression method");
        break;
    case scan::kPageTiff:
        ShowRange(dialog, IDC_PREF_GIF_INDEX, IDC_PREF_GET_COLOR, false);
        ShowRange(dialog, IDC_PREF_QUALITY_LABEL, IDC_PREF_QUALITY, false);
        ShowChoices(dialog, kTiffLabels, scan::kTiffChoiceCount, gSettings.tiffChoice);
        SetDlgItemTextA(dialog, IDC_PREF_TITLE, "  TIFF - Compression method");
        break;
    default:
        ShowRange(dialog, IDC_PREF_QUALITY_LABEL, IDC_PREF_QUALITY, false);
        ShowRange(dialog, IDC_PREF_CHOICE0 + 3, IDC_PREF_CHOICE6, false);
        SetNumber(dialog, IDC_PREF_GIF_INDEX, gFormatPreferences.gifNewTransparentIndex);
        ShowRange(dialog, IDC_PREF_GIF_INDEX, IDC_PREF_GET_COLOR, true);
        EnableGifIndex(dialog);
        ShowChoices(dialog, kGifLabels, scan::kGifChoiceCount, gSettings.gifTransparencyChoice);
        SetDlgItemTextA(dialog, IDC_PREF_TITLE, "  GIF - transparency color value");
        break;
    }
}

void SwitchToPage(HWND dialog, int page) {
    TabCtrl_SetCurSel(GetDlgItem(dialog, IDC_PREF_TAB), page);
    ShowPage(dialog, page);
}

LRESULT OnInitDialog(HWND dialog, UINT, WPARAM, LPARAM) {
    if (gDocument.image.info && gDocument.gifTransparencyPresent)
        gFormatPreferences.gifNewTransparentIndex =
            scan::ClampGifIndex(gDocument.gifTransparentIndex);
    gFormatPreferences.tiffCompression = scan::TiffCompressionOf(gSettings.tiffChoice);
    gRewriting = 0;
    InitCommonControls();
    HWND tab = GetDlgItem(dialog, IDC_PREF_TAB);
    for (int i = 0; i < 4; ++i) {
        TCITEMA item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<char*>(kTabTexts[i]);
        if (SendMessageA(tab, TCM_INSERTITEMA, WPARAM(i), reinterpret_cast<LPARAM>(&item)) == -1) {
            DestroyWindow(tab);
            return TRUE;
        }
    }
    int page = ShownPage();
    ShowPage(dialog, page);
    SetDlgItemTextA(dialog, IDC_PREF_QUALITY_LABEL, "Quality = [5 - 100]");
    SetDlgItemTextA(dialog, IDC_PREF_SMOOTHING_LABEL, "Smoothing = [1 - 100]");
    TabCtrl_SetCurSel(tab, page);
    // The page has put the focus on its control.
    return FALSE;
}

LRESULT OnNotify(HWND dialog, UINT, WPARAM, LPARAM lParam) {
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (header->idFrom == IDC_PREF_TAB && header->code == TCN_SELCHANGE) {
        int page = TabCtrl_GetCurSel(header->hwndFrom);
        if (page >= 0 && page < 4) ShowPage(dialog, page);
    }
    return 0;
}

LRESULT OnRadio(HWND dialog, WORD id, WORD code, LPARAM) {
    if (code != BN_CLICKED) return 0;
    int choice = id - IDC_PREF_CHOICE0;
    switch (ShownPage()) {
    case scan::kPagePng:
        if (choice >= scan::kPngChoiceCount) return 0;
        SetPngChoice(choice);
        break;
    case scan::kPageTiff:
        SetTiffChoice(choice);
        break;
    case scan::kPageGif:
        if (choice >= scan::kGifChoiceCount) return 0;
        SetGifTransparencyChoice(choice);
        EnableGifIndex(dialog);
        break;
    default:
        return 0;
    }
    CheckRadioButton(dialog, IDC_PREF_CHOICE0, IDC_PREF_CHOICE6, id);
    return 0;
}

// Typed numbers are stored at once, as they stand; OK checks them.
LRESULT OnEdit(HWND dialog, WORD id, WORD code, LPARAM) {
    if (code != EN_UPDATE || gRewriting) return 0;
    char text[32] = "";
    GetDlgItemTextA(dialog, id, text, sizeof text);
    uint32_t n = scan::EditNumber(text);
    int value = n > uint32_t(INT_MAX) ? INT_MAX : int(n);
    if (id == IDC_PREF_QUALITY)
        SetJpegQuality(value);
    else if (id == IDC_PREF_SMOOTHING)
        SetJpegSmoothing(value);
    else
        gFormatPreferences.gifNewTransparentIndex = value;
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
    if (gPickPaletteIndex && gPickPaletteIndex(dialog, &index) == 1) {
        gFormatPreferences.gifNewTransparentIndex = scan::ClampGifIndex(index);
        SetNumber(dialog, IDC_PREF_GIF_INDEX, gFormatPreferences.gifNewTransparentIndex);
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
        scan::PrefsFault fault = scan::CheckPreferences(
            ShownPage(), uint32_t(gSettings.jpegQuality), uint32_t(gSettings.jpegSmoothing),
            uint32_t(gFormatPreferences.gifNewTransparentIndex));
        if (fault != scan::kPrefsOk) {
            SwitchToPage(dialog, FaultPage(fault));
            MessageBeep(UINT(-1));
            MessageBoxA(dialog, scan::PrefsFaultText(fault), nullptr, MB_ICONHAND);
            SetFocus(GetDlgItem(dialog, FaultEdit(fault)));
            return 0;
        }
        gFormatPreferences.tiffCompression = scan::TiffCompressionOf(gSettings.tiffChoice);
        gFormatPreferences.pngCompression = scan::PngCompressionOf(gSettings.pngChoice);
    }
    CloseHelp();
    EndDialog(dialog, id);
    return 0;
}

const CommandEntry kPreferencesCommands[] = {
    {IDC_HELP_BUTTON, OnButton},
    {IDOK, OnButton},
    {IDCANCEL, OnButton},
    {100, OnRadio},
    {101, OnRadio},
    {102, OnRadio},
    {103, OnRadio},
    {104, OnRadio},
    {105, OnRadio},
    {106, OnRadio},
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
    {WM_INITDIALOG, OnInitDialog},
    {WM_NOTIFY, OnNotify},
};
const MessageTable kPreferencesMessageTable = {ORV_TABLE_SIZE(kPreferencesMessages),
                                               kPreferencesMessages, kDefaultReturnZero};

INT_PTR CALLBACK PreferencesProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return DispatchMessageTable(&kPreferencesMessageTable, dialog, message, wParam, lParam);
}

} // namespace

INT_PTR RunPreferencesDialog(HWND owner) {
    INT_PTR result =
        DialogBoxParamA(GetModuleHandleA(nullptr), "IDD_PREFERENCES", owner, PreferencesProc, 0);
    return result == -1 ? IDCANCEL : result;
}

LRESULT OnPreferencesCommand(HWND window, WORD, WORD, LPARAM) {
    RunPreferencesDialog(window);
    return 0;
}
