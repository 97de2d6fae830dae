// Reading the settings file at start and writing it at exit.
#pragma once
#include "settings_core.h"

// The program's settings. Starts as the shipped defaults; the shell puts the
// program directory into the last directory before reading, so a file that
// ends before that field keeps it.
extern orv::Settings gSettings;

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
