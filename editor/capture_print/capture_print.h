// Screen capture and printing: the command handlers for the main window's
// command list, and the seams tests use to stand in for the system's print
// dialogs.
#pragma once
#include <windows.h>
#include <commdlg.h>

#include "document/image.h"

// Command 50250 (Image > Screen capture).
LRESULT OnCaptureCommand(HWND window, WORD id, WORD code, LPARAM lParam);

// Copies the whole screen (wholeScreen) or the part of windowRect on it
// into a new 8- or 24-bit image. False, with nothing made, when the area is
// empty or the screen cannot be read.
bool CaptureScreen(bool wholeScreen, const RECT& windowRect, ImageRecord* out);

// Commands 50008 Print, 50009 Page Setup and 50010 Printer Setup.
LRESULT OnPrintCommand(HWND window, WORD id, WORD code, LPARAM lParam);
LRESULT OnPageSetupCommand(HWND window, WORD id, WORD code, LPARAM lParam);
LRESULT OnPrinterSetupCommand(HWND window, WORD id, WORD code, LPARAM lParam);

// What Page Setup keeps for the run.
struct PrintChoices {
    int sizeMode;         // scan::PrintSizeMode
    int customX, customY; // hundredths of an inch
};
PrintChoices CurrentPrintChoices();
// Back to the start of the program, the kept printer forgotten (tests).
void ResetPrinting();

// Prints copies pages of the document's image on the printer's DC, which
// is deleted at the end. True when every page went to the spooler.
bool PrintDocumentImage(HDC printer, int copies);

// Tests replace the system's print dialog: called with the prepared
// structure, returns what PrintDlgA would.
extern BOOL (*gRunPrintDialog)(PRINTDLGA* dialog);
// Test seam: called after each page was handed to the spooler (copy counts
// from 1), while the cancel dialog is up.
extern void (*gTestSeamAfterPage)(int copy);
