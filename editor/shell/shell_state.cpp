/*
 * Defines the shell's shared state, with every field starting at zero.
 */
#include "shell.h"

ShellState gShell;
