// Resource ids of the editor, grouped as its menus are.
#pragma once

#define IDS_RESOURCE_NAME 125
#define IDS_FILE_FILTER 126
#define IDS_PALETTE_FILTER 129

// Pictures drawn at build time: the toolbar strip and the image window's
// tool cursors (zoom, pen, flood fill, airbrush, cross).
#define IDB_TOOLBAR 14
#define IDR_CURSOR_ZOOM 34
#define IDR_CURSOR_PEN 35
#define IDR_CURSOR_FLOOD 36
#define IDR_CURSOR_AIRBRUSH 37
#define IDR_CURSOR_CROSS 38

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

// Dialog IDD_PREFERENCES: graphics format preferences on four tab pages.
#define IDC_PREF_CHOICE0 100 // radio buttons 100-106: choice = id - 100
#define IDC_PREF_CHOICE6 106
#define IDC_PREF_TAB 200
#define IDC_PREF_QUALITY_LABEL 201
#define IDC_PREF_SMOOTHING_LABEL 202
#define IDC_PREF_SMOOTHING 203
#define IDC_PREF_QUALITY 204
#define IDC_PREF_TITLE 300
#define IDC_PREF_GIF_INDEX 400
#define IDC_PREF_GET_COLOR 401

// Dialog LOCKDLG: the colour map. Slot radio buttons 200-204 (slot = id -
// 200); the last three buttons are shown for 24-bit images only.
#define IDC_MAP_SLOT_PEN 200
#define IDC_MAP_SLOT_RESERVED 204
#define IDC_MAP_UNDO 300
#define IDC_MAP_IMAGE_COLORS 400
#define IDC_MAP_CUSTOM_COLOR 401
#define IDC_MAP_SPECTRUM 402

// Dialog IDD_NBIT: bits per pixel. Radio button id = 10 + depth.
#define IDC_NBIT_DEPTH_BASE 10
#define IDC_NBIT_DEPTH1 11
#define IDC_NBIT_DEPTH4 14
#define IDC_NBIT_DEPTH8 18
#define IDC_NBIT_DEPTH24 34
#define IDC_NBIT_LOCK_HIGHEST 103
#define IDC_NBIT_NEAREST_RGB 104

// Main menu ORVSCAN and pop-up BACKPOPMENU. The command ids double as the
// numbers of their status-line help strings.
// File
#define IDM_NEW 50000
#define IDM_OPEN 50001
#define IDM_SAVE 50002
#define IDM_SAVE_AS 50003
#define IDM_SAVE_SELECTED 50004
#define IDM_VIEWER 50005
#define IDM_PREF_EXTENSION 50006
#define IDM_PREF_FORMATS 50007
#define IDM_PRINT 50008
#define IDM_PAGE_SETUP 50009
#define IDM_PRINTER_SETUP 50010
#define IDM_EXIT 50011
// The files opened last, above Exit
#define IDM_RECENT_FILE_1 50012
#define IDM_RECENT_FILE_2 50013
#define IDM_RECENT_FILE_3 50014
#define IDM_RECENT_FILE_4 50015
// Edit
#define IDM_UNDO_FORWARD 50100
#define IDM_UNDO_BACK 50101
#define IDM_CUT 50102
#define IDM_COPY 50103
#define IDM_PASTE 50104
#define IDM_PASTE_WINDOW 50105
#define IDM_SELECT_ALL 50106
// Colors
#define IDM_NEGATIVE 50200
#define IDM_GRAY_SCALE 50201
#define IDM_COLOR_ADJUST 50202
#define IDM_PALETTE_BOX 50203
#define IDM_COLORIZE 50204
#define IDM_SAVE_PALETTE 50205
#define IDM_LOAD_PALETTE 50206
// Image commands and capture
#define IDM_CAPTURE 50250
#define IDM_ATTACH_SIZE 50251
#define IDM_BITS_PER_PIXEL 50252
#define IDM_RESIZE 50253
#define IDM_ROTATE_LR 50254
#define IDM_ROTATE_UD 50255
#define IDM_ROTATE_HV 50256
#define IDM_IMAGE_INFO 50257
// Borders, animation and zoom
#define IDM_ADD_BORDER 50300
#define IDM_BRACKET_BORDER 50301
#define IDM_ANIMATION 50302
#define IDM_ZOOM_IN 50303
#define IDM_ZOOM_OUT 50304
#define IDM_ENTER_KEY 50399
// Filters: the shipped ones are 50430-50461 and 50465
#define IDM_FILTER_FIRST 50430
#define IDM_FILTER_LAST_RUN 50461
#define IDM_FILTER_BLUER 50465
#define IDM_FILTER_DIALOG 50480
// Window modes
#define IDM_FIT_TO_IMAGE 50500
#define IDM_MODE_NORMAL 50501
#define IDM_MODE_ON_TOP 50502
#define IDM_MODE_FULL_SCREEN 50503
// Bars and options
#define IDM_TOOLBAR 50600
#define IDM_STATUSBAR 50603
#define IDM_OPTIONS 50604
// Help
#define IDM_HELP 50700
#define IDM_AUTHOR 50702
// Background pop-up menu
#define IDM_RESTORE_WINDOW 51000
#define IDM_SELECTION_COPY 51001
#define IDM_SELECTION_REMOVE 51002

// Dialog IDD_MATRIX_EDIT: the 49 weights (101 + matrix index), divisor and
// bias, the filter list and the Apply and SaveAs buttons.
#define IDC_MATRIX_FIRST 101
#define IDC_MATRIX_DIVISOR 150
#define IDC_MATRIX_BIAS 151
#define IDC_MATRIX_LAST 151
#define IDC_MATRIX_APPLY 200
#define IDC_MATRIX_SAVE_AS 203
#define IDC_MATRIX_LIST 300
// Dialog IDD_NEW_NAME: the name typed for a filter.
#define IDC_NEW_NAME 200
// Dialog GrayScaleBox: the grey levels, radio buttons 40-44.
#define IDC_GREY_BRIGHT2 40
#define IDC_GREY_DEFAULT 42
#define IDC_GREY_DARK2 44
// Dialog IMG_DI: the four bars, the preview, ZOOM, Apply and Undo.
#define IDC_ADJUST_BAR0 100
#define IDC_ADJUST_BAR3 103
#define IDC_ADJUST_APPLY 110
#define IDC_ADJUST_UNDO 111
#define IDC_ADJUST_PREVIEW 112
#define IDC_ADJUST_ZOOM 113
// Dialog IDD_COLORIZE: the red, green and blue bars, their value texts
// (122 - bar), the preview, Apply and Undo.
#define IDC_COLORIZE_RED 10
#define IDC_COLORIZE_GREEN 11
#define IDC_COLORIZE_BLUE 12
#define IDC_COLORIZE_PREVIEW 105
#define IDC_COLORIZE_BLUE_VALUE 110
#define IDC_COLORIZE_GREEN_VALUE 111
#define IDC_COLORIZE_RED_VALUE 112
#define IDC_COLORIZE_APPLY 113
#define IDC_COLORIZE_UNDO 114

// The image viewer: its toolbar commands (each also the number of its
// tooltip string), toolbar bitmap and child windows.
#define IDB_VIEWER_TOOLBAR 16
#define IDV_COPY 100
#define IDV_MOVE 101
#define IDV_RENAME 102
#define IDV_DELETE 103
#define IDV_OPTIONS 104
#define IDV_STOP 105
#define IDC_VIEWER_TOOLBAR 99
#define IDC_VIEWER_TREE 7480
#define IDC_VIEWER_LIST 7482
#define IDC_VIEWER_METER 7484
#define IDC_VIEWER_HISTORY 7485
// Dialog IDD_VIEWER_OPTIONS: the sort check box, the two up-downs and their
// edits.
#define IDC_VOPT_SORT 100
#define IDC_VOPT_HEIGHT_SPIN 101
#define IDC_VOPT_WIDTH_SPIN 102
#define IDC_VOPT_WIDTH 103
#define IDC_VOPT_HEIGHT 104
// Dialog 2: screen capture, its delay and window list.
#define IDD_CAPTURE 2
#define IDC_CAPTURE_DELAY 3000
#define IDC_CAPTURE_WINDOWS 3003
// Dialog PageSetupBox: the size radio buttons 200-202 and the custom size.
#define IDC_PAGE_COMPUTE 200
#define IDC_PAGE_FIT 201
#define IDC_PAGE_CUSTOM 202
#define IDC_PAGE_X 204
#define IDC_PAGE_Y 206
#define IDC_PAGE_DOUBLE 207
// Dialog IDD_IMGINFO: the figures of the image and Calculate.
#define IDC_INFO_WIDTH 10
#define IDC_INFO_HEIGHT 11
#define IDC_INFO_BITS 12
#define IDC_INFO_COLOURS 13
#define IDC_INFO_FILE_NAME 14
#define IDC_INFO_FILE_TYPE 15
#define IDC_INFO_IMAGE_TYPE 16
#define IDC_INFO_MEMORY 17
#define IDC_INFO_USED_COLOURS 18
#define IDC_INFO_CALCULATE 101
// Dialog IDD_EXTENS: check boxes 100-107, one per format.
#define IDC_EXTENS_FIRST 100
// Dialog DIALOGAUTHOR: the two web buttons and the list of programs.
#define IDC_AUTHOR_SITE1 427
#define IDC_AUTHOR_SITE2 428
#define IDC_AUTHOR_PROGRAMS 429
