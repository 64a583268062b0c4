#include "controls/option_lock.h"

namespace miyoutong {

void SetOptionsLocked(ControlSurface& controls, bool locked) {
    controls.RunBatch([locked](ControlSurface& window) {
        for (Control control : kOptionLockControls) {
            window.SetEnabled(control, !locked);
        }
    });
}

}  // namespace miyoutong
