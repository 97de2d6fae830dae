// Tools > Animation Image: the animation options dialog, whose OK sweeps
// graduated colours over the floating selection or the image.
#include <windows.h>

#include "commands/commands.h"
#include "document/document.h"
#include "pickers/animation.h"

LRESULT OnAnimationCommand(HWND window, WORD id, WORD, LPARAM) {
    if (HasImage()) OpenAnimationDialog(window, id);
    return 0;
}
