// Help > Author: the About box (dialog DIALOGAUTHOR).
#pragma once
#include <windows.h>

// Command 50702.
LRESULT OnAuthorCommand(HWND window, WORD id, WORD code, LPARAM lParam);

// The two web addresses of the About box's buttons (427 and 428).
extern const char* const kAuthorAddresses[2];

// Opens a web address with the user's browser (the shell's "open"); tests
// replace it. Returns what ShellExecuteA does: above 32 on success.
extern HINSTANCE (*gOpenWebAddress)(HWND owner, const char* address);
