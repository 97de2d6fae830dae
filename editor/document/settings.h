// Reading the settings file at start and writing it at exit.
#pragma once
#include <windows.h>

#include "document/settings_core.h"

// The program's settings. Starts as the shipped defaults; the shell puts the
// program directory into the last directory before reading, so a file that
// ends before that field keeps it. Written only by the functions below.
extern scan::Settings gSettings;

// Field setters for the dialogs and windows that change a setting.
void SetLastDirectory(const char* directory);
void SetFormatCode(int code);
void SetWindowRect(const RECT& r);
void SetPreferencesTab(int page);
void SetPngChoice(int choice);
void SetTiffChoice(int choice);
void SetGifTransparencyChoice(int choice);
void SetJpegQuality(int value);
void SetJpegSmoothing(int value);
// The capture dialog's delay (milliseconds) and the extension dialog's
// eight check boxes (0/1).
void SetCaptureDelay(uint32_t milliseconds);
void SetAssociationChoices(const int32_t (&choices)[scan::kAssociationCount]);
// The colour map's background and transparent slots (only the low byte
// is meaningful).
void SetBackgroundIndex(BYTE index);
void SetTransparentIndex(BYTE index);
// The Options dialog's two selection options (0 or 1).
void SetSelectionOptions(int backgroundOption, int transparentOption);

// The image viewer's tile size (each side kept in 10-500).
void SetThumbnailSize(int width, int height);
// The image viewer's folder history, all five fields.
void SetFolderHistory(const char history[scan::kFolderHistoryCount][scan::kFolderHistoryBytes]);

// Back to the shipped defaults (tests).
void ResetSettings();

// Reads program directory + "\tessiv.cfg". Without a readable file: message
// 8000 with the path (owned by the main window if it exists), the quit
// message is posted and the result is 0, so the caller can stop at once.
// 1 when read; a short file keeps the fields it does not reach.
int ReadSettings();

// Refreshes the placement fields from the main window and the last file
// from the title name, then writes the file beside the old one and replaces
// it only when complete. A failure shows message 8000 with the path and
// leaves the old file as it was; result 0.
int WriteSettings();
