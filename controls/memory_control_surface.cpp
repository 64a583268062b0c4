/*
 * Keeps each control's state in arrays indexed by the enum value, and rows as fixed-width arrays
 * of column texts, all under one mutex. Every surface operation locks and, after Shutdown, returns
 * its neutral result. ProgramDirectory, HandlePendingEvents and the test helpers skip that check.
 * Message boxes are recorded and answered from a queue. Post and ReadTogether run on the calling
 * thread at once.
 */
#include "controls/memory_control_surface.h"

#include <algorithm>

#include "text/gbk.h"

namespace miyoutong {

MemoryControlSurface::MemoryControlSurface() {
    // Controls start enabled, as in a window, while check boxes start unticked from
    // zero-initialisation.
    enabled_.fill(true);
}

MemoryControlSurface::Combo& MemoryControlSurface::ComboOf(Control list) {
    // Any control indexes here, not only drop-down lists, since the array has one entry per
    // control.
    return combos_[static_cast<int>(list)];
}

int MemoryControlSurface::ComboSelection(Control list) {
    std::lock_guard lock(mutex_);
    if (shutDown_) {
        return -1;
    }
    return ComboOf(list).selection;
}

int MemoryControlSurface::ComboItemValue(Control list, int index) {
    std::lock_guard lock(mutex_);
    if (shutDown_) {
        return -1;
    }
    const Combo& combo = ComboOf(list);
    if (index < 0 || index >= static_cast<int>(combo.items.size())) {
        return -1;
    }
    return combo.items[index].second;
}

void MemoryControlSurface::ComboAddItem(Control list, const std::string& text, int value) {
    std::lock_guard lock(mutex_);
    if (shutDown_) {
        return;
    }
    ComboOf(list).items.emplace_back(text, value);
}

void MemoryControlSurface::ComboClear(Control list) {
    std::lock_guard lock(mutex_);
    if (shutDown_) {
        return;
    }
    // Clearing resets the items and the selection together, so no old index survives.
    ComboOf(list) = Combo{};
}

void MemoryControlSurface::ComboSelect(Control list, int index) {
    std::lock_guard lock(mutex_);
    if (shutDown_) {
        return;
    }
    Combo& combo = ComboOf(list);
    const int last = static_cast<int>(combo.items.size()) - 1;
    // Clamps to the last item. With 3 items, index 7 selects 2. On an empty list last is -1, so
    // any index selects nothing.
    combo.selection = index < 0 ? -1 : std::min(index, last);
}

int MemoryControlSurface::ComboItemCount(Control list) {
    std::lock_guard lock(mutex_);
    if (shutDown_) {
        return 0;
    }
    return static_cast<int>(ComboOf(list).items.size());
}

std::string MemoryControlSurface::ComboItemText(Control list, int index) {
    std::lock_guard lock(mutex_);
    if (shutDown_) {
        return {};
    }
    const Combo& combo = ComboOf(list);
    if (index < 0 || index >= static_cast<int>(combo.items.size())) {
        return {};
    }
    return combo.items[index].first;
}

int MemoryControlSurface::CheckState(Control box) {
    std::lock_guard lock(mutex_);
    if (shutDown_) {
        return 0;
    }
    return checked_[static_cast<int>(box)] ? 1 : 0;
}

void MemoryControlSurface::SetChecked(Control box, bool checked) {
    std::lock_guard lock(mutex_);
    if (shutDown_) {
        return;
    }
    checked_[static_cast<int>(box)] = checked;
}

void MemoryControlSurface::SetEnabled(Control control, bool enabled) {
    std::lock_guard lock(mutex_);
    if (shutDown_) {
        return;
    }
    enabled_[static_cast<int>(control)] = enabled;
}

bool MemoryControlSurface::IsEnabled(Control control) {
    std::lock_guard lock(mutex_);
    if (shutDown_) {
        return false;
    }
    return enabled_[static_cast<int>(control)];
}

void MemoryControlSurface::SetCaption(Control control, const std::string& text) {
    std::lock_guard lock(mutex_);
    if (shutDown_) {
        return;
    }
    captions_[static_cast<int>(control)] = text;
}

std::string MemoryControlSurface::Caption(Control control) {
    std::lock_guard lock(mutex_);
    if (shutDown_) {
        return {};
    }
    return captions_[static_cast<int>(control)];
}

void MemoryControlSurface::SetPicture(const Bytes& bytes) {
    std::lock_guard lock(mutex_);
    if (shutDown_) {
        return;
    }
    picture_ = bytes;
}

int MemoryControlSurface::RowCount() {
    std::lock_guard lock(mutex_);
    if (shutDown_) {
        return 0;
    }
    return static_cast<int>(rows_.size());
}

void MemoryControlSurface::InsertRow(int index, const std::string& firstColumn) {
    std::lock_guard lock(mutex_);
    if (shutDown_) {
        return;
    }
    const int count = static_cast<int>(rows_.size());
    // Negative or past-end indices append. With 3 rows, index 7 or -1 inserts at 3.
    const int at = index < 0 || index > count ? count : index;
    Row row;
    row[0] = firstColumn;
    // The new row's other columns start as empty text.
    rows_.insert(rows_.begin() + at, row);
}

std::string MemoryControlSurface::CellText(int row, int column) {
    std::lock_guard lock(mutex_);
    if (shutDown_) {
        return {};
    }
    // Out-of-range cells read as empty, so row -1 is safe to ask for.
    if (row < 0 || row >= static_cast<int>(rows_.size()) || column < 0 ||
        column >= kResultColumnCount) {
        return {};
    }
    return rows_[row][column];
}

void MemoryControlSurface::SetCellText(int row, int column, const std::string& text) {
    std::lock_guard lock(mutex_);
    if (shutDown_) {
        return;
    }
    if (row < 0 || row >= static_cast<int>(rows_.size()) || column < 0 ||
        column >= kResultColumnCount) {
        return;
    }
    rows_[row][column] = text;
}

void MemoryControlSurface::DeleteAllRows() {
    std::lock_guard lock(mutex_);
    if (shutDown_) {
        return;
    }
    rows_.clear();
    // The selection goes with the rows, so a later RowSelection cannot point at a new row by
    // accident.
    selectedRow_ = -1;
}

int MemoryControlSurface::RowSelection() {
    std::lock_guard lock(mutex_);
    if (shutDown_) {
        return -1;
    }
    // A row chosen by SelectRow that no longer exists reads as none. For example, SelectRow(5)
    // with 3 rows gives -1.
    return selectedRow_ < static_cast<int>(rows_.size()) ? selectedRow_ : -1;
}

int MemoryControlSurface::ShowMessage(const std::string& text, int flags,
                                      const std::optional<std::string>& caption) {
    std::lock_guard lock(mutex_);
    if (shutDown_) {
        // The mask keeps the button bits and drops the icon bits. kMessageOkCancel |
        // kMessageIconWarning is 49, and 49 & 0x0F is 1, so the answer is Cancel.
        return (flags & 0x0F) == kMessageOkCancel ? kMessageResultCancel : kMessageResultOk;
    }
    // The default caption is stored in GBK, like all text the surface carries.
    messages_.push_back({text, flags, caption.value_or(Utf8ToGbk("信息："))});
    // With no scripted result left, every box is answered OK.
    if (messageResults_.empty()) {
        return kMessageResultOk;
    }
    const int result = messageResults_.front();
    messageResults_.pop_front();
    return result;
}

void MemoryControlSurface::HandlePendingEvents() {
    std::function<void()> hook;
    {
        std::lock_guard lock(mutex_);
        ++pendingEventsCount_;
        // The hook is copied under the lock and run outside it, so it can call this surface
        // without deadlocking on the non-recursive mutex. The call is counted even after shutdown.
        hook = pendingEventsHook_;
    }
    if (hook) {
        hook();
    }
}

void MemoryControlSurface::OpenAddress(const std::string& url) {
    std::lock_guard lock(mutex_);
    if (shutDown_) {
        return;
    }
    openedAddresses_.push_back(url);
}

std::string MemoryControlSurface::ProgramDirectory() {
    std::lock_guard lock(mutex_);
    // This answers even after shutdown.
    return programDirectory_;
}

void MemoryControlSurface::Post(WriteBatch writes) {
    // Applied at once on the calling thread; each write takes the mutex and checks shutdown
    // itself.
    writes.ApplyTo(*this);
}

void MemoryControlSurface::ReadTogether(const std::function<void(ControlSurface&)>& reads) {
    // The mutex is not held while `reads` runs, since each read locks it again.
    if (!IsShutDown()) {
        reads(*this);
    }
}

void MemoryControlSurface::Shutdown() {
    std::lock_guard lock(mutex_);
    shutDown_ = true;
}

bool MemoryControlSurface::IsShutDown() {
    std::lock_guard lock(mutex_);
    return shutDown_;
}

void MemoryControlSurface::SelectRow(int row) {
    std::lock_guard lock(mutex_);
    // No range check is made here; RowSelection filters the value when read.
    selectedRow_ = row;
}

void MemoryControlSurface::SetProgramDirectory(std::string directory) {
    std::lock_guard lock(mutex_);
    programDirectory_ = std::move(directory);
}

void MemoryControlSurface::QueueMessageResult(int result) {
    std::lock_guard lock(mutex_);
    messageResults_.push_back(result);
}

void MemoryControlSurface::SetPendingEventsHook(std::function<void()> hook) {
    std::lock_guard lock(mutex_);
    pendingEventsHook_ = std::move(hook);
}

Bytes MemoryControlSurface::Picture() {
    std::lock_guard lock(mutex_);
    return picture_;
}

std::vector<std::string> MemoryControlSurface::FirstColumnTexts() {
    std::lock_guard lock(mutex_);
    std::vector<std::string> texts;
    for (const Row& row : rows_) {
        texts.push_back(row[0]);
    }
    return texts;
}

std::vector<ShownMessage> MemoryControlSurface::Messages() {
    std::lock_guard lock(mutex_);
    return messages_;
}

std::vector<std::string> MemoryControlSurface::OpenedAddresses() {
    std::lock_guard lock(mutex_);
    return openedAddresses_;
}

int MemoryControlSurface::PendingEventsCount() {
    std::lock_guard lock(mutex_);
    return pendingEventsCount_;
}

}  // namespace miyoutong
