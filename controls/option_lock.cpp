/*
 * Switches every control in kOptionLockControls to the opposite of `locked`, and posts all the
 * changes to the surface as one batch.
 */
#include "controls/option_lock.h"

#include <utility>

namespace miyoutong {

void SetOptionsLocked(ControlSurface& controls, bool locked) {
    WriteBatch writes;
    for (Control control : kOptionLockControls) {
        writes.SetEnabled(control, !locked);
    }
    controls.Post(std::move(writes));
}

}  // namespace miyoutong
