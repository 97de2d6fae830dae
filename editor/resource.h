// Resource ids of the editor, grouped as its menus are.
#pragma once

#define IDS_RESOURCE_NAME 125
#define IDS_PALETTE_FILTER 129

// Shared dialog buttons (IDOK 1 and IDCANCEL 2 are the system's).
#define IDC_HELP_BUTTON 9

// Dialog NEWBIT: a new image's size, colour depth and palette file.
#define IDC_NEWBIT_WIDTH 39
#define IDC_NEWBIT_HEIGHT 40
#define IDC_NEWBIT_HEIGHT_SPIN 100
#define IDC_NEWBIT_WIDTH_SPIN 101
#define IDC_NEWBIT_SELECT 103
#define IDC_NEWBIT_PALETTE 104
#define IDC_NEWBIT_CLEAR 105
// Depth radio buttons: 200 + the depth choice.
#define IDC_NEWBIT_DEPTH_BASE 200
#define IDC_NEWBIT_DEPTH1 201
#define IDC_NEWBIT_DEPTH4 204
#define IDC_NEWBIT_DEPTH8 208
#define IDC_NEWBIT_GREY8 209
#define IDC_NEWBIT_DEPTH24 224
