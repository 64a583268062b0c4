#pragma once

// The writes among the control operations: what changes a control and gives nothing back. The
// surface carries them out; a WriteBatch records them to be posted in one piece.

#include <string>

#include "controls/controls.h"
#include "text/bytes.h"

namespace miyoutong {

class ControlWriter {
public:
    virtual ~ControlWriter() = default;

    // Drop-down lists. Indices are 0-based. An added item goes to the end and carries `value`.
    virtual void ComboAddItem(Control list, const std::string& text, int value = 0) = 0;
    virtual void ComboClear(Control list) = 0;
    // An index past the last item selects the last item (nothing on an empty list); -1 and
    // below select nothing.
    virtual void ComboSelect(Control list, int index) = 0;

    virtual void SetChecked(Control box, bool checked) = 0;

    // Any control. A disabled control ignores the user but keeps its items, selection and tick
    // state, which can still be read and set.
    virtual void SetEnabled(Control control, bool enabled) = 0;

    // Labels and other captioned controls.
    virtual void SetCaption(Control control, const std::string& text) = 0;

    // Picture box 图片框1: shows the picture the bytes hold; empty or unknown bytes clear it.
    virtual void SetPicture(const Bytes& bytes) = 0;

    // Result list 超级列表框1. A row is inserted at `index`, or at the end when `index` is
    // negative or past the end. A cell that does not exist is not written.
    virtual void InsertRow(int index, const std::string& firstColumn) = 0;
    virtual void SetCellText(int row, int column, const std::string& text) = 0;
    virtual void DeleteAllRows() = 0;
};

}  // namespace miyoutong
