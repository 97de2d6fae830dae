// Resource ids of the editor, grouped as its menus are.
#pragma once

#define IDS_RESOURCE_NAME 125
