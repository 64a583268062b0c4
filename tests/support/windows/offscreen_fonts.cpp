#include "support/offscreen_fonts.h"

#include <stdlib.h>
#include <windows.h>

#include <string>

namespace miyoutong::testing_support {

// Qt reads the variable with the C library's getenv.
void UseTheSystemFontsOffscreen() {
    char windows[MAX_PATH] = {};
    const UINT length = GetWindowsDirectoryA(windows, MAX_PATH);
    if (getenv("QT_QPA_FONTDIR") == nullptr && length > 0 && length < MAX_PATH) {
        _putenv_s("QT_QPA_FONTDIR", (std::string(windows) + "\\Fonts").c_str());
    }
}

}  // namespace miyoutong::testing_support
