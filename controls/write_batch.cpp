/*
 * Records each ControlWriter call as a closure that holds copies of its arguments, text and
 * picture bytes included, so a batch outlives the caller's values. Nothing reaches a control while
 * the batch is recorded. ApplyTo later replays the closures in recorded order against another
 * writer, such as the window's surface.
 */
#include "controls/write_batch.h"

namespace miyoutong {

void WriteBatch::ComboAddItem(Control list, const std::string& text, int value) {
    writes_.emplace_back([=](ControlWriter& w) { w.ComboAddItem(list, text, value); });
}

void WriteBatch::ComboClear(Control list) {
    writes_.emplace_back([=](ControlWriter& w) { w.ComboClear(list); });
}

void WriteBatch::ComboSelect(Control list, int index) {
    writes_.emplace_back([=](ControlWriter& w) { w.ComboSelect(list, index); });
}

void WriteBatch::SetChecked(Control box, bool checked) {
    writes_.emplace_back([=](ControlWriter& w) { w.SetChecked(box, checked); });
}

void WriteBatch::SetEnabled(Control control, bool enabled) {
    writes_.emplace_back([=](ControlWriter& w) { w.SetEnabled(control, enabled); });
}

void WriteBatch::SetCaption(Control control, const std::string& text) {
    writes_.emplace_back([=](ControlWriter& w) { w.SetCaption(control, text); });
}

void WriteBatch::SetPicture(const Bytes& bytes) {
    writes_.emplace_back([=](ControlWriter& w) { w.SetPicture(bytes); });
}

void WriteBatch::InsertRow(int index, const std::string& firstColumn) {
    writes_.emplace_back([=](ControlWriter& w) { w.InsertRow(index, firstColumn); });
}

void WriteBatch::SetCellText(int row, int column, const std::string& text) {
    writes_.emplace_back([=](ControlWriter& w) { w.SetCellText(row, column, text); });
}

void WriteBatch::DeleteAllRows() {
    writes_.emplace_back([](ControlWriter& w) { w.DeleteAllRows(); });
}

// Because ApplyTo is const, one batch can be applied more than once, and each application repeats
// every write, InsertRow included.
void WriteBatch::ApplyTo(ControlWriter& target) const {
    for (const auto& write : writes_) {
        write(target);
    }
}

}  // namespace miyoutong
