// Image > Image Information (dialog IDD_IMGINFO): the figures of the
// document's image and the count of the colours it really uses.
#pragma once
#include <windows.h>

// Command 50257.
LRESULT OnImageInfoCommand(HWND window, WORD id, WORD code, LPARAM lParam);

// The colours the document's image uses, counted one row at a time with the
// status bar's meter; a left click on stopButton (when given) between rows
// stops the count. 0 when there is no image, memory is short or the count
// was stopped.
int CountDocumentColours(HWND stopButton);
