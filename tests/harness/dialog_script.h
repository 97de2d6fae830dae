// Modal dialogs driven from inside their own modal loop: a thread timer fires
// once the loop runs, finds the shown dialog and hands it to a script that
// reads and changes its controls as a user would.
#pragma once
#include <windows.h>

#include <functional>
#include <string>

namespace orvtest {

// Calls show (which runs a modal dialog and returns its result) and, inside
// its modal loop, script on the calling thread's visible dialog that holds the
// control markerId. A dialog that never shows fails the test, naming name; a
// dialog the script leaves open is ended with 77, so that a failed script
// cannot hang the test. A script may run another for a dialog it opens.
INT_PTR RunDialogScript(const char* name, int markerId, const std::function<INT_PTR()>& show,
                        std::function<void(HWND)> script);

// The text of a control, up to 63 characters.
std::string DialogText(HWND dialog, int id);

// Replaces an edit's text the way typing does (the edit notifies its dialog).
void TypeInto(HWND dialog, int id, const char* text);

// Clicks a button: the dialog gets its BN_CLICKED.
void PressButton(HWND dialog, int id);

} // namespace orvtest
