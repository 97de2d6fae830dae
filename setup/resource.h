// Resource and control ids of the installer, shared by setup.rc and the code.
#pragma once

// Strings.
#define IDS_LICENCE 150
#define IDS_CLASS 301

// Icons: the program's, and the folder browsers' folder, up-one-level and
// folder-to-be-made.
#define IDI_SETUP 200
#define IDI_FOLDER 201
#define IDI_UP 202
#define IDI_NEWFOLDER 203

// The payload: one gzip member holding the product's files.
#define IDR_PAYLOAD 15734

// Commands posted to start work once a window or page runs.
#define IDM_WIZARD 4444
#define IDM_EXTRACT 4445
#define IDM_CLOSE 300

// Controls. Several pages reuse the same ids for their own controls.
#define IDC_BROWSE 100
#define IDC_PROGRAM_DIR 101
#define IDC_SHORTCUT_DIR 101
#define IDC_BROWSE_PATH 102
#define IDC_BROWSE_SPACE 103
#define IDC_BROWSE_DRIVES 104
#define IDC_BROWSE_NAME 105
#define IDC_BROWSE_LIST 107
#define IDC_DESKTOP_LINK 110
#define IDC_LICENCE 151
#define IDC_START_MENU_PATH 211
#define IDC_START_MENU_LIST 212
#define IDC_PROGRESS 214
#define IDC_STATUS 215
