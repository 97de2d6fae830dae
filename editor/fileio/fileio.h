// Turning files into the image document and back: the Open and Save As
// dialogs, the load and save through the format table, the first image at
// start, the save prompt, and the loader of the image viewer.
#pragma once
#include <windows.h>
#include <commdlg.h>

#include "document/image.h"
#include "fileio/bmpread_core.h"
#include "fileio/formats.h"
#include "orvlib.h"

// The format code (1 BMP ... 8 PCX) a name ends with, 0 when unknown.
// Lower-cases the name in place.
int FormatFromName(char* name);

// The Open (mode 0) or Save As (mode 1) dialog. 1 when a file was chosen:
// the document's file path, the current format code (the filter chosen) and
// the last directory are set. Save As forces the name's extension to the
// chosen format and asks before replacing the file that will really be
// written. 0 on Cancel, nothing changed.
int FileDialog(HWND owner, int mode);

// Tests replace the system dialogs: called with the prepared structure and
// the mode, returns what GetOpenFileName / GetSaveFileName would.
extern BOOL (*gRunFileDialog)(OPENFILENAMEA* ofn, int mode);

// Reads the document's file path with the reader of the format code into
// the document: a floating selection is put down and the old image freed
// first, the undo pages start again, and the window follows. 1 on success;
// 0 with a message and no image.
int LoadImageFile(int code);

// After an open or a create: the title takes the file path, the zoom goes
// back to 1:1 and the main window is fitted to the image and laid out.
void AdoptOpenedImage();

// Writes an image (the document's, or a floating selection's) in the
// current format. saved is true only when the whole file was written; a
// failure leaves any old file as it was and has been reported. The image is
// never changed here: a GIF save of a 24-bit image hands its reduced pixels
// back in the outcome, for the caller to take over and then call
// ReportGifReduced.
SaveOutcome SaveImageFile(const char* path, const ImageRecord& image);
void ReportGifReduced();

// Saves the whole image (without a floating selection) to path; the
// modified flag is cleared when the file was written. True when saved.
bool SaveDocumentTo(const char* path);

// The grey-scale dialog a JPEG save of a palette image asks first; 0 from it
// abandons the save. Null: the save goes ahead (the file is written grey).
extern int (*gGrayScaleForJpeg)(HWND owner);
void SetGrayScaleForJpeg(int (*ask)(HWND owner));

// Save As for the whole image, as the save prompt uses it: 1 when saved,
// 0 when the dialog was cancelled or the save failed.
int SaveDocumentAs(HWND owner);

enum class PromptResult { kGoOn, kCancelled };

// Asked before the current image is replaced or the program ends: a
// modified image may be saved (through Save As in the chosen format), left,
// or kept by Cancel; a cancelled dialog or a failed save counts as Cancel.
PromptResult SavePrompt();

// 16- and 32-bit pixels to a new 24-bit buffer (the old one is freed); the
// header becomes 24-bit. masks: red, green, blue, used when biCompression is
// non-zero. warn 1 tells the user about masks that are not one run of
// bits. Null on failure, nothing changed.
BYTE* BitfieldsTo24(HGLOBAL info, BYTE* pixels, const DWORD* masks, int warn);

// A 24-bit image as a new 8-bit buffer: its exact colours when it has at
// most 255, otherwise the nearest entries of the palette (whose colours then
// fill the table). The header becomes 8-bit; the 24-bit buffer stays the
// caller's. Null when memory is short, the header unchanged.
BYTE* ReduceForGif(HGLOBAL info, BYTE* pixels24, HPALETTE palette, ProgressBeginProc begin,
                   ProgressStepProc step, ProgressEndProc end);

// The image viewer's loader: the picture of path as 24-bit bottom-up pixels
// for the caller's zeroed info block, or null. Shows no message and never
// touches the document.
BYTE* LoadThumbnailImage(const char* path, HGLOBAL info, int code);

// The first image at start: the file named on the command line, else the
// settings' last file, else the first-run picture of the program folder
// (silently none when that is missing). An unknown command-line name opens
// the Open dialog. Leaves the zoom at 1:1 and fits the window to a loaded
// image.
void LoadStartImage(HWND mainWindow);

// Dialog NEWBIT, modal to the owner. On OK it stores the choices in the
// document and creates the image: the result is CreateNewImage's, 0 on
// Cancel.
INT_PTR RunNewBitDialog(HWND owner);

// Command handlers of the File menu, for the main window's command list.
LRESULT OnNewCommand(HWND window, WORD id, WORD code, LPARAM lParam);
LRESULT OnOpenCommand(HWND window, WORD id, WORD code, LPARAM lParam);
LRESULT OnSaveCommand(HWND window, WORD id, WORD code, LPARAM lParam);
LRESULT OnSaveAsCommand(HWND window, WORD id, WORD code, LPARAM lParam);
LRESULT OnSaveSelectedCommand(HWND window, WORD id, WORD code, LPARAM lParam);
