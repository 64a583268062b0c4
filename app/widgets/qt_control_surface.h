#pragma once

// The control surface over the real main window. Every operation may be called from the UI
// thread, where it acts at once, or from a worker thread, where it is carried out on the UI
// thread: the worker's writes travel in one queue with its reads and message boxes, in order; a
// write is queued and the worker goes on, a read or a message box waits for its answer. The UI
// thread carries out what is queued a turn of its event loop at a time (RunQueued), so that the
// window's own events get their turn between them.
//
// Shutdown() ends all of that: what is queued is dropped, waiting and later calls from any thread
// return at once with a neutral result (0, -1, empty text) and never touch a widget, and open
// message boxes close. It runs by itself when the window accepts a close or is destroyed, and
// from the destructor. The owner keeps the surface alive until every worker that uses it has been
// joined, and calls Shutdown() before joining one, so that a worker waiting for the UI thread
// cannot hold it up.
//
// Create and destroy the surface on the UI thread.

#include <QPointer>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "controls/control_surface.h"

class QMessageBox;
class QObject;

namespace miyoutong {

class MainWindow;

class QtControlSurface : public ControlSurface {
public:
    using AddressOpener = std::function<void(const std::string& url)>;

    explicit QtControlSurface(MainWindow& window);
    ~QtControlSurface() override;

    QtControlSurface(const QtControlSurface&) = delete;
    QtControlSurface& operator=(const QtControlSurface&) = delete;

    void Shutdown();
    bool IsShutDown() const;

    // Replaces the browser launch of OpenAddress (called on the UI thread with the GBK address).
    void SetAddressOpener(AddressOpener opener);
    // Replaces the executable's folder as the program directory.
    void SetProgramDirectory(std::string directory);

    void Post(WriteBatch writes) override;

    int ComboSelection(Control list) override;
    int ComboItemValue(Control list, int index) override;
    void ComboAddItem(Control list, const std::string& text, int value = 0) override;
    void ComboClear(Control list) override;
    void ComboSelect(Control list, int index) override;
    int ComboItemCount(Control list) override;
    std::string ComboItemText(Control list, int index) override;

    int CheckState(Control box) override;
    void SetChecked(Control box, bool checked) override;

    void SetEnabled(Control control, bool enabled) override;
    bool IsEnabled(Control control) override;

    void SetCaption(Control control, const std::string& text) override;
    std::string Caption(Control control) override;

    void SetPicture(const Bytes& bytes) override;

    int RowCount() override;
    void InsertRow(int index, const std::string& firstColumn) override;
    std::string CellText(int row, int column) override;
    void SetCellText(int row, int column, const std::string& text) override;
    void DeleteAllRows() override;
    int RowSelection() override;

    int ShowMessage(const std::string& text, int flags,
                    const std::optional<std::string>& caption = std::nullopt) override;
    void HandlePendingEvents() override;
    void OpenAddress(const std::string& url) override;
    std::string ProgramDirectory() override;
    void ReadTogether(const std::function<void(ControlSurface&)>& reads) override;

private:
    // A read waiting for the UI thread. The UI thread claims it (running) before it starts the
    // work, unless shutdown came first; the worker waits until it is done, or until shutdown when
    // it was never claimed. So the work reaches the worker's stack only while the worker waits.
    struct Request {
        bool running = false;
        bool done = false;
    };
    // A message box's answer, or nothing when shutdown came first.
    struct PendingAnswer {
        std::optional<int> result;
        bool done = false;
    };

    bool OnUiThread() const;
    // Queues `task` for the UI thread (a read, a message box, a write, a batch of writes); false
    // after shutdown.
    bool Enqueue(std::function<void()> task);
    // On the UI thread: carries out what is queued.
    void RunQueued();
    // On a worker: has `work` carried out on the UI thread and waits for its end. After
    // shutdown, or without a window, the work does not run.
    void RunOnUiThread(const std::function<void()>& work);
    // Reads body(window) on the UI thread; `fallback` after shutdown.
    template <typename Result, typename Body>
    Result Read(Result fallback, Body body);
    // Carries out body(window) on the UI thread: at once there, queued from a worker.
    template <typename Body>
    void Write(Body body);

    int ShowModalMessage(const std::string& text, int flags, const std::string& caption);
    QMessageBox* MakeMessageBox(const std::string& text, int flags, const std::string& caption);
    static int MessageResult(QMessageBox& box);
    static int ResultWhenDismissed(int flags);

    QPointer<MainWindow> window_;
    mutable std::mutex mutex_;
    // Lives on the UI thread; a wake-up event to it runs the posted tasks.
    std::unique_ptr<QObject> context_;

    std::condition_variable finished_;
    bool shutDown_ = false;
    std::deque<std::function<void()>> queue_;
    bool wakeUpPosted_ = false;
    bool running_ = false;  // UI thread only: RunQueued() is under way
    AddressOpener opener_;
    std::string programDirectory_;

    std::vector<QPointer<QMessageBox>> boxes_;  // UI thread only
};

}  // namespace miyoutong
