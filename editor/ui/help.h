// The help file, opened by context number from the Help command and from
// the Help buttons of the dialogs.
#pragma once
#include <windows.h>

// Opens the help file at the context; help is then open.
void Help(DWORD context);

// Closes the help file if the program opened it. Every dialog calls this
// when it ends with OK or Cancel.
void CloseHelp();

// Every request to the help engine passes here (command HELP_CONTEXT or
// HELP_QUIT). Tests set an observer to see the requests instead of starting
// the help viewer.
typedef void (*HelpObserver)(UINT command, DWORD context);
extern HelpObserver gHelpObserver;
extern int gHelpOpen;
