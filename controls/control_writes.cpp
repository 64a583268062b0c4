/*
 * Records each control write as a closure over copies of its arguments, replayed later against any
 * ControlWriter in the order recorded. ApplyTo can replay a range, so part of the record can be
 * applied at a time.
 */
#include "controls/control_writes.h"

namespace miyoutong {

void ControlWrites::ComboAddItem(Control list, const std::string& text, int value) {
    // The capture is by value, so the recorded write owns a copy of the text and outlives the
    // caller's string.
    writes_.emplace_back([=](ControlWriter& w) { w.ComboAddItem(list, text, value); });
}

void ControlWrites::ComboClear(Control list) {
    writes_.emplace_back([=](ControlWriter& w) { w.ComboClear(list); });
}

void ControlWrites::ComboSelect(Control list, int index) {
    writes_.emplace_back([=](ControlWriter& w) { w.ComboSelect(list, index); });
}

void ControlWrites::SetChecked(Control box, bool checked) {
    writes_.emplace_back([=](ControlWriter& w) { w.SetChecked(box, checked); });
}

void ControlWrites::SetEnabled(Control control, bool enabled) {
    writes_.emplace_back([=](ControlWriter& w) { w.SetEnabled(control, enabled); });
}

void ControlWrites::SetCaption(Control control, const std::string& text) {
    writes_.emplace_back([=](ControlWriter& w) { w.SetCaption(control, text); });
}

void ControlWrites::SetPicture(const Bytes& bytes) {
    writes_.emplace_back([=](ControlWriter& w) { w.SetPicture(bytes); });
}

void ControlWrites::InsertRow(int index, const std::string& firstColumn) {
    writes_.emplace_back([=](ControlWriter& w) { w.InsertRow(index, firstColumn); });
}

void ControlWrites::SetCellText(int row, int column, const std::string& text) {
    writes_.emplace_back([=](ControlWriter& w) { w.SetCellText(row, column, text); });
}

void ControlWrites::DeleteAllRows() {
    writes_.emplace_back([](ControlWriter& w) { w.DeleteAllRows(); });
}

// Replays writes [first, end) in recording order. An end past the record is clipped, and first >=
// end replays nothing. For example, with 5 writes, the range 3..10 replays writes 3 and 4.
void ControlWrites::ApplyTo(ControlWriter& target, std::size_t first, std::size_t end) const {
    for (std::size_t i = first; i < end && i < writes_.size(); ++i) {
        writes_[i](target);
    }
}

}  // namespace miyoutong
