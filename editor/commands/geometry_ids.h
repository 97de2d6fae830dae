// Control ids of the Resize (IDD_RSZ) and Attach Size (IDD_ATTACH_SIZE)
// dialogs, shared by their templates and their code. Plain defines: the
// resource compiler reads this file too.
#pragma once

#define IDC_RSZ_HEIGHT_SPIN 100
#define IDC_RSZ_WIDTH_SPIN 101
#define IDC_RSZ_HEIGHT 102
#define IDC_RSZ_WIDTH 103
#define IDC_RSZ_FACTOR 110
#define IDC_RSZ_CUSTOM 112
#define IDC_RSZ_AUTO_BOTH 113
#define IDC_RSZ_AUTO_WIDTH 114
#define IDC_RSZ_AUTO_HEIGHT 115
#define IDC_RSZ_WIDTH_TEXT 120
#define IDC_RSZ_HEIGHT_TEXT 121

#define IDC_ATTACH_LEFT_SPIN 200
#define IDC_ATTACH_TOP_SPIN 201
#define IDC_ATTACH_WIDTH_SPIN 202
#define IDC_ATTACH_HEIGHT_SPIN 203
#define IDC_ATTACH_LEFT 210
#define IDC_ATTACH_TOP 211
#define IDC_ATTACH_WIDTH 212
#define IDC_ATTACH_HEIGHT 213
#define IDC_ATTACH_COLOUR 220
