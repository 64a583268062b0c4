#pragma once

// A batch of writes to the controls, recorded in order, to be carried out later against a
// surface: what a worker hands to the window in one piece (ControlSurface::Post) without waiting
// for it.

#include <functional>
#include <string>
#include <vector>

#include "controls/control_writer.h"

namespace miyoutong {

class WriteBatch : public ControlWriter {
public:
    void ComboAddItem(Control list, const std::string& text, int value = 0) override;
    void ComboClear(Control list) override;
    void ComboSelect(Control list, int index) override;
    void SetChecked(Control box, bool checked) override;
    void SetEnabled(Control control, bool enabled) override;
    void SetCaption(Control control, const std::string& text) override;
    void SetPicture(const Bytes& bytes) override;
    void InsertRow(int index, const std::string& firstColumn) override;
    void SetCellText(int row, int column, const std::string& text) override;
    void DeleteAllRows() override;

    // Carries out the writes, in the order recorded, against `target`.
    void ApplyTo(ControlWriter& target) const;

private:
    std::vector<std::function<void(ControlWriter&)>> writes_;
};

}  // namespace miyoutong
