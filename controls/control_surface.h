#pragma once

// The control surface: every operation on the main window that the rest of the program uses,
// in Qt-free terms (GBK text, ints, bytes), together with the few platform services the program
// calls (message box, pending events, browser, program directory). The Qt main window implements
// it; MemoryControlSurface implements it for tests of the Qt-free code.
//
// An implementation may be called from the UI thread, where every operation acts at once, and
// from the search worker, whose operations are carried out on the UI thread in the order the
// worker makes them: a write (ControlWriter, Post) is handed over and the worker goes on; a read
// and a message box wait for their answer, and a read sees every write handed over before it.

#include <functional>
#include <optional>
#include <string>

#include "controls/control_writer.h"
#include "controls/result_columns.h"
#include "controls/write_batch.h"

namespace miyoutong {

// Message box flags (combinable) and results.
inline constexpr int kMessageOk = 0;
inline constexpr int kMessageOkCancel = 1;
inline constexpr int kMessageIconError = 16;
inline constexpr int kMessageIconWarning = 48;
inline constexpr int kMessageIconInformation = 64;
inline constexpr int kMessageResultOk = 0;
inline constexpr int kMessageResultCancel = 1;

class ControlSurface : public ControlWriter {
public:
    // Hands the writes over as one piece, after everything handed over before.
    virtual void Post(WriteBatch writes) = 0;

    // Drop-down lists. -1 means no selection.
    virtual int ComboSelection(Control list) = 0;
    // The value stored with the item; -1 for an index outside the list.
    virtual int ComboItemValue(Control list, int index) = 0;
    virtual int ComboItemCount(Control list) = 0;
    virtual std::string ComboItemText(Control list, int index) = 0;

    // Check boxes: 1 when ticked, otherwise 0.
    virtual int CheckState(Control box) = 0;

    // The control's own state, not that of its container.
    virtual bool IsEnabled(Control control) = 0;

    virtual std::string Caption(Control control) = 0;

    // Result list 超级列表框1.
    virtual int RowCount() = 0;
    // Empty text for a row or column that does not exist (row -1 included).
    virtual std::string CellText(int row, int column) = 0;
    // Index of the first selected row, -1 when none.
    virtual int RowSelection() = 0;

    // Runs `reads` on the UI thread after every write handed over before it, whole, and waits for
    // its end: several reads in one hand-off. On the UI thread it runs at once. `reads` only reads
    // (through the surface it is given); a surface that has shut down runs nothing.
    virtual void ReadTogether(const std::function<void(ControlSurface&)>& reads) = 0;

    // A message box without owner; blocks the caller only. Without a caption the caption is
    // "信息：". Returns kMessageResultOk, kMessageResultCancel, ...
    virtual int ShowMessage(const std::string& text, int flags,
                            const std::optional<std::string>& caption = std::nullopt) = 0;
    // Lets the calling thread's pending window events be handled (nothing on a worker).
    virtual void HandlePendingEvents() = 0;
    // Opens an address in the default browser; returns at once, reports nothing.
    virtual void OpenAddress(const std::string& url) = 0;
    // The folder of the program, without a trailing separator.
    virtual std::string ProgramDirectory() = 0;
};

}  // namespace miyoutong
