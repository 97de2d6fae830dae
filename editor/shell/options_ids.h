// Control ids of dialog IDD_OPTION, shared by its template and its code.
// Plain defines: the resource compiler reads this file too.
#pragma once

#define IDC_OPT_BACKGROUND_MAP 106
#define IDC_OPT_TRANSPARENT_MAP 107
#define IDC_OPT_BACKGROUND_TEXT 109
#define IDC_OPT_TRANSPARENT_TEXT 110
#define IDC_OPT_BACKGROUND 111
#define IDC_OPT_TRANSPARENT 112
#define IDC_OPT_UNDO_PAGES 120
#define IDC_OPT_UNDO_SPIN 121
