// Telling the main window about a change, for the parts of the program that
// sit below it and may not call it.
#pragma once
#include <windows.h>

// Sends message to the main window when it exists; 0 otherwise.
LRESULT NotifyMainWindow(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
