// Resource and control ids of the uninstaller, shared by uninstall.rc and
// the code.
#pragma once

#define IDS_CLASS 1
#define IDI_UNINSTALL 1

#define IDM_UNINSTALL 4443
#define IDM_REMOVE 4442

#define IDC_STRIP 104
#define IDC_STATUS 105
