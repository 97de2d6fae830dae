/*
 * Keeps the program's settings in one global, read from and written to a file in the program
 * directory. ReadSettings parses the file into it and passes the GIF index on to the document;
 * WriteSettings first gathers the window placement, title name and GIF index, then cleans and
 * stores the whole. The setters change memory only, so a change reaches the disk with the next
 * WriteSettings.
 */
#include "document/settings.h"

#include <cstring>
#include <string>

#include "document/document.h"
#include "orv/fileio.h"
#include "msgids.h"
#include "orvlib.h"
#include "ui/ui.h"

// The defaults are set during static initialisation, so the settings hold usable values before
// ReadSettings runs.
scan::Settings gSettings = [] {
    scan::Settings s;
    scan::DefaultSettings(&s);
    return s;
}();

namespace {

std::string SettingsPath() {
    return std::string(gUi.programDirectory) + "\\tessiv.cfg";
}

// The window placement the next start restores.
void TakeWindowPlacement() {
    HWND main = gUi.mainWindow;
    // With the main window already gone, the placement stored earlier stays.
    if (!main || !IsWindow(main)) return;
    // A maximised window updates just this flag; the stored rectangle stays the one for its normal
    // size.
    gSettings.maximised = IsZoomed(main) ? 1 : 0;
    // A minimised window keeps the rectangle it had before.
    if (gSettings.maximised || IsIconic(main)) return;
    RECT r;
    if (GetWindowRect(main, &r)) SetWindowRect(r);
}

} // namespace

int ReadSettings() {
    std::string path = SettingsPath();
    orv::FileView file;
    // The file is 2164 bytes; anything far larger is not a settings file,
    // and only its first 2164 bytes would be used anyway.
    if (!file.open(path.c_str(), uint64_t(1) << 20)) {
        KovMessages(gUi.mainWindow, MSG_CANNOT_OPEN_FILE, path.c_str(), MB_ICONHAND);
        // The quit message ends the message loop once it is fetched; the 0 returned tells the
        // caller at once.
        PostQuitMessage(0);
        return 0;
    }
    scan::ParseSettings(file.data(), file.size(), &gSettings);
    SetGifTransparentIndex(gSettings.gifTransparentIndex);
    return 1;
}

int WriteSettings() {
    TakeWindowPlacement();
    // These two values live in the document while the program runs, so they are copied back before
    // saving.
    scan::SetSettingsText(gSettings.lastFile, sizeof gSettings.lastFile, gDocument.titleName);
    gSettings.gifTransparentIndex = gDocument.gifTransparentIndex;
    // This works on the live settings, so the running program also goes on with the corrected
    // values.
    scan::SanitizeSettings(&gSettings);
    uint8_t bytes[scan::kSettingsFileBytes];
    scan::SerializeSettings(gSettings, bytes);

    std::string path = SettingsPath();
    orv::SafeWriter out;
    bool written = out.open(path.c_str());
    if (written) {
        out.write(bytes, sizeof bytes);
        // A failed commit is reported with the same message as a failed open.
        written = out.commit();
    }
    if (!written) {
        KovMessages(gUi.mainWindow, MSG_CANNOT_OPEN_FILE, path.c_str(), MB_ICONHAND);
        return 0;
    }
    return 1;
}

void SetLastDirectory(const char* directory) {
    scan::SetSettingsText(gSettings.lastDirectory, sizeof gSettings.lastDirectory, directory);
}

void SetFormatCode(int code) {
    gSettings.formatCode = code;
}

void SetWindowRect(const RECT& r) {
    gSettings.windowRect[0] = r.left;
    gSettings.windowRect[1] = r.top;
    gSettings.windowRect[2] = r.right;
    gSettings.windowRect[3] = r.bottom;
}

void SetPreferencesTab(int page) {
    gSettings.preferencesTab = page;
}

void SetPngChoice(int choice) {
    gSettings.pngChoice = choice;
}

void SetTiffChoice(int choice) {
    gSettings.tiffChoice = choice;
}

void SetBackgroundIndex(BYTE index) {
    gSettings.backgroundIndex = index;
}

void SetTransparentIndex(BYTE index) {
    gSettings.transparentIndex = index;
}

void SetSelectionOptions(int backgroundOption, int transparentOption) {
    // Any non-zero option is stored as 1.
    gSettings.backgroundOption = backgroundOption ? 1 : 0;
    gSettings.transparentOption = transparentOption ? 1 : 0;
}

void SetGifTransparencyChoice(int choice) {
    gSettings.gifTransparencyChoice = choice;
}

void SetJpegQuality(int value) {
    gSettings.jpegQuality = value;
}

void SetJpegSmoothing(int value) {
    gSettings.jpegSmoothing = value;
}

void SetCaptureDelay(uint32_t milliseconds) {
    gSettings.captureDelay = int32_t(milliseconds);
}

// Taking the array by reference makes the compiler refuse one of another length.
void SetAssociationChoices(const int32_t (&choices)[scan::kAssociationCount]) {
    for (int i = 0; i < scan::kAssociationCount; ++i)
        gSettings.associations[i] = choices[i];
}

void ResetSettings() {
    scan::DefaultSettings(&gSettings);
}

void SetThumbnailSize(int width, int height) {
    // Each side is judged alone: a width out of range becomes 100 while a valid height is kept.
    gSettings.thumbWidth = width >= scan::kThumbMin && width <= scan::kThumbMax ? width : 100;
    gSettings.thumbHeight = height >= scan::kThumbMin && height <= scan::kThumbMax ? height : 100;
}

void SetFolderHistory(const char history[scan::kFolderHistoryCount][scan::kFolderHistoryBytes]) {
    // The size is taken from the member, because the parameter is really a pointer and its sizeof
    // would be too small.
    std::memcpy(gSettings.folderHistory, history, sizeof gSettings.folderHistory);
}
