#include "app/widgets/qt_control_surface.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QThread>
#include <QUrl>
#include <cassert>

#include "app/widgets/main_window.h"
#include "app/widgets/picture_box.h"
#include "app/widgets/result_list.h"
#include "common/program_directory.h"
#include "text/gbk.h"

namespace miyoutong {

namespace {

constexpr int kButtonsMask = 0x0F;
constexpr int kIconMask = 0xF0;
constexpr int kIconCritical = 16;
constexpr int kIconQuestion = 32;
constexpr int kIconWarning = 48;

QString FromGbk(const std::string& text) {
    return QString::fromUtf8(GbkToUtf8(text));
}

std::string ToGbk(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return Utf8ToGbk(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

const QEvent::Type kRunTasksEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

// The UI thread's end of the hand-off: a wake-up event makes it run the queued work.
class TaskReceiver : public QObject {
public:
    TaskReceiver(std::mutex& mutex, std::function<void()> run)
        : mutex_(mutex), run_(std::move(run)) {}

    bool event(QEvent* event) override {
        // The wake-up event is made under the surface's lock; taking it here before reading the
        // event lets race checkers see the order that Qt's own queue already guarantees.
        { std::lock_guard sync(mutex_); }
        if (event->type() != kRunTasksEvent) {
            return QObject::event(event);
        }
        run_();
        return true;
    }

private:
    std::mutex& mutex_;
    std::function<void()> run_;
};

// Message texts use "\r\n" line breaks; a label wants "\n".
QString DisplayText(const std::string& text) {
    return FromGbk(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

}  // namespace

QtControlSurface::QtControlSurface(MainWindow& window)
    : window_(&window),
      context_(std::make_unique<TaskReceiver>(mutex_, [this] { RunQueued(); })),
      opener_([](const std::string& url) {
          QDesktopServices::openUrl(QUrl(FromGbk(url), QUrl::TolerantMode));
      }),
      programDirectory_(ExecutableDirectory()) {
    // Closing or destroying the window ends every wait on it.
    QObject::connect(&window, &MainWindow::closing, context_.get(), [this] { Shutdown(); });
    QObject::connect(&window, &QObject::destroyed, context_.get(), [this] { Shutdown(); });
}

QtControlSurface::~QtControlSurface() {
    Shutdown();
}

void QtControlSurface::Shutdown() {
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(mutex_);
        shutDown_ = true;
        dropped.swap(queue_);
    }
    finished_.notify_all();
    if (!OnUiThread()) {
        return;
    }
    std::vector<QPointer<QMessageBox>> boxes;
    boxes.swap(boxes_);
    for (const QPointer<QMessageBox>& box : boxes) {
        if (box) {
            box->close();
        }
    }
}

bool QtControlSurface::IsShutDown() const {
    std::lock_guard lock(mutex_);
    return shutDown_;
}

void QtControlSurface::SetAddressOpener(AddressOpener opener) {
    std::lock_guard lock(mutex_);
    opener_ = std::move(opener);
}

void QtControlSurface::SetProgramDirectory(std::string directory) {
    std::lock_guard lock(mutex_);
    programDirectory_ = std::move(directory);
}

bool QtControlSurface::OnUiThread() const {
    return QThread::currentThread() == context_->thread();
}

// The queue lives under the surface's own mutex; the event posted to the UI thread only wakes
// it. So everything a worker hands over is guarded by one lock that both sides take.
bool QtControlSurface::Enqueue(std::function<void()> task) {
    QEvent* wakeUp = nullptr;
    {
        std::lock_guard lock(mutex_);
        if (shutDown_) {
            return false;
        }
        queue_.push_back(std::move(task));
        if (!wakeUpPosted_) {
            wakeUpPosted_ = true;
            wakeUp = new QEvent(kRunTasksEvent);
        }
    }
    if (wakeUp != nullptr) {
        QCoreApplication::postEvent(context_.get(), wakeUp);
    }
    return true;
}

// Carries out what was queued when the UI thread woke, in queue order, each batch whole. What a
// worker hands over meanwhile waits for a wake-up of its own, which Qt delivers after the event
// loop's next turn: a busy worker cannot keep the window from its own events.
//
// Not started again from inside itself: only the wake-up event starts it, and no other is posted
// until it ends (wakeUpPosted_ stays set), so a nested event loop in a write or a read finds none.
// Were it started again there, it would carry out later writes ahead of the rest of those taken
// here.
void QtControlSurface::RunQueued() {
    assert(!running_);
    running_ = true;
    const auto rows = [this] {
        return window_.isNull() ? 0 : window_->Results()->Rows().rowCount();
    };
    const int rowsBefore = rows();
    std::deque<std::function<void()>> taken;
    {
        std::lock_guard lock(mutex_);
        taken.swap(queue_);
    }
    for (const std::function<void()>& task : taken) {
        if (IsShutDown()) {
            break;  // something carried out before closed the window
        }
        task();
    }
    // Rows added are placed now, not on the list's own timer: the window then redraws what the
    // turn changed (the count label, the scroll bar) in one pass.
    if (!window_.isNull() && rows() != rowsBefore) {
        window_->Results()->LayOutPendingRows();
    }
    bool more = false;
    {
        std::lock_guard lock(mutex_);
        more = !shutDown_ && !queue_.empty();
        wakeUpPosted_ = more;
    }
    if (more) {
        QCoreApplication::postEvent(context_.get(), new QEvent(kRunTasksEvent));
    }
    running_ = false;
}

void QtControlSurface::RunOnUiThread(const std::function<void()>& work) {
    auto request = std::make_shared<Request>();
    const bool queued = Enqueue([this, request, &work] {
        {
            std::lock_guard lock(mutex_);
            if (shutDown_) {
                return;  // too late: Shutdown() has released the worker, whose `work` is gone
            }
            request->running = true;
        }
        if (!window_.isNull()) {
            work();
        }
        {
            std::lock_guard lock(mutex_);
            request->done = true;
        }
        finished_.notify_all();
    });
    if (!queued) {
        return;
    }
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [&] { return request->done || (shutDown_ && !request->running); });
}

template <typename Result, typename Body>
Result QtControlSurface::Read(Result fallback, Body body) {
    if (OnUiThread()) {
        if (IsShutDown() || window_.isNull()) {
            return fallback;
        }
        return body(*window_);
    }
    std::optional<Result> result;
    RunOnUiThread([&] { result.emplace(body(*window_)); });
    return result ? std::move(*result) : fallback;
}

// A write made on the UI thread acts at once, so it overtakes the writes a worker has queued and
// the UI thread has not carried out yet; a read made there sees the window as it is, without
// them. Nothing is lost by that: while a worker runs, the UI thread writes only what the worker
// leaves alone (the member preview's picture and caption), and it clears the list for a new run
// only once the worker before has unlocked the options, its last write. Post() on the UI thread
// comes here write by write.
template <typename Body>
void QtControlSurface::Write(Body body) {
    if (OnUiThread()) {
        if (!IsShutDown() && !window_.isNull()) {
            body(*window_);
        }
        return;
    }
    Enqueue([this, body = std::move(body)]() mutable {
        if (!window_.isNull()) {
            body(*window_);
        }
    });
}

void QtControlSurface::Post(WriteBatch writes) {
    if (OnUiThread()) {
        writes.ApplyTo(*this);
        return;
    }
    Enqueue([this, writes = std::move(writes)] { writes.ApplyTo(*this); });
}

int QtControlSurface::ComboSelection(Control list) {
    return Read(-1, [list](MainWindow& w) {
        QComboBox* combo = w.ComboBox(list);
        return combo ? combo->currentIndex() : -1;
    });
}

int QtControlSurface::ComboItemValue(Control list, int index) {
    return Read(-1, [list, index](MainWindow& w) {
        QComboBox* combo = w.ComboBox(list);
        if (!combo || index < 0 || index >= combo->count()) {
            return -1;
        }
        return combo->itemData(index).toInt();
    });
}

void QtControlSurface::ComboAddItem(Control list, const std::string& text, int value) {
    Write([list, text = FromGbk(text), value](MainWindow& w) {
        if (QComboBox* combo = w.ComboBox(list)) {
            combo->addItem(text, value);
            // A QComboBox selects the first item added to it; the list's selection stays as it
            // was.
            if (combo->count() == 1) {
                combo->setCurrentIndex(-1);
            }
        }
    });
}

void QtControlSurface::ComboClear(Control list) {
    Write([list](MainWindow& w) {
        if (QComboBox* combo = w.ComboBox(list)) {
            combo->clear();
        }
    });
}

void QtControlSurface::ComboSelect(Control list, int index) {
    Write([list, index](MainWindow& w) {
        if (QComboBox* combo = w.ComboBox(list)) {
            combo->setCurrentIndex(index < 0 ? -1 : std::min(index, combo->count() - 1));
        }
    });
}

int QtControlSurface::ComboItemCount(Control list) {
    return Read(0, [list](MainWindow& w) {
        QComboBox* combo = w.ComboBox(list);
        return combo ? combo->count() : 0;
    });
}

std::string QtControlSurface::ComboItemText(Control list, int index) {
    return Read(std::string(), [list, index](MainWindow& w) {
        QComboBox* combo = w.ComboBox(list);
        if (!combo || index < 0 || index >= combo->count()) {
            return std::string();
        }
        return ToGbk(combo->itemText(index));
    });
}

int QtControlSurface::CheckState(Control box) {
    return Read(0, [box](MainWindow& w) {
        QCheckBox* check = w.CheckBox(box);
        return check && check->isChecked() ? 1 : 0;
    });
}

void QtControlSurface::SetChecked(Control box, bool checked) {
    Write([box, checked](MainWindow& w) {
        if (QCheckBox* check = w.CheckBox(box)) {
            check->setChecked(checked);
        }
    });
}

void QtControlSurface::SetEnabled(Control control, bool enabled) {
    Write([control, enabled](MainWindow& w) { w.Widget(control)->setEnabled(enabled); });
}

bool QtControlSurface::IsEnabled(Control control) {
    // The control's own state, not that of its container.
    return Read(false, [control](MainWindow& w) {
        return !w.Widget(control)->testAttribute(Qt::WA_ForceDisabled);
    });
}

void QtControlSurface::SetCaption(Control control, const std::string& text) {
    Write([control, text = FromGbk(text)](MainWindow& w) {
        QWidget* widget = w.Widget(control);
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            label->setText(text);
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            button->setText(text);
        } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
            group->setTitle(text);
        }
    });
}

std::string QtControlSurface::Caption(Control control) {
    return Read(std::string(), [control](MainWindow& w) {
        QWidget* widget = w.Widget(control);
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            return ToGbk(label->text());
        }
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            return ToGbk(button->text());
        }
        if (auto* group = qobject_cast<QGroupBox*>(widget)) {
            return ToGbk(group->title());
        }
        if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            return ToGbk(combo->currentText());
        }
        return std::string();
    });
}

void QtControlSurface::SetPicture(const Bytes& bytes) {
    Write([bytes](MainWindow& w) { w.Picture()->SetPicture(bytes); });
}

int QtControlSurface::RowCount() {
    return Read(0, [](MainWindow& w) { return w.Results()->Rows().rowCount(); });
}

void QtControlSurface::InsertRow(int index, const std::string& firstColumn) {
    Write([index, text = FromGbk(firstColumn)](MainWindow& w) {
        w.Results()->Rows().InsertRow(index, text);
    });
}

std::string QtControlSurface::CellText(int row, int column) {
    return Read(std::string(), [row, column](MainWindow& w) {
        return ToGbk(w.Results()->Rows().Text(row, column));
    });
}

void QtControlSurface::SetCellText(int row, int column, const std::string& text) {
    Write([row, column, text = FromGbk(text)](MainWindow& w) {
        w.Results()->Rows().SetText(row, column, text);
    });
}

void QtControlSurface::DeleteAllRows() {
    Write([](MainWindow& w) { w.Results()->Rows().Clear(); });
}

int QtControlSurface::RowSelection() {
    return Read(-1, [](MainWindow& w) { return w.Results()->SelectedRow(); });
}

int QtControlSurface::ResultWhenDismissed(int flags) {
    return (flags & kButtonsMask) == kMessageOkCancel ? kMessageResultCancel : kMessageResultOk;
}

// A box closed without a button (its close button, or closed by the program) has no clicked
// button yet when it reports that it finished: that counts as Cancel where there is one.
int QtControlSurface::MessageResult(QMessageBox& box) {
    QAbstractButton* cancel = box.button(QMessageBox::Cancel);
    QAbstractButton* clicked = box.clickedButton();
    if (cancel != nullptr && (clicked == nullptr || clicked == cancel)) {
        return kMessageResultCancel;
    }
    return kMessageResultOk;
}

QMessageBox* QtControlSurface::MakeMessageBox(const std::string& text, int flags,
                                              const std::string& caption) {
    auto* box = new QMessageBox();
    box->setTextFormat(Qt::PlainText);
    box->setText(DisplayText(text));
    box->setWindowTitle(DisplayText(caption));
    if ((flags & kButtonsMask) == kMessageOkCancel) {
        box->setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    } else {
        box->setStandardButtons(QMessageBox::Ok);
    }
    box->setDefaultButton(QMessageBox::Ok);
    switch (flags & kIconMask) {
        case kIconCritical:
            box->setIcon(QMessageBox::Critical);
            break;
        case kIconQuestion:
            box->setIcon(QMessageBox::Question);
            break;
        case kIconWarning:
            box->setIcon(QMessageBox::Warning);
            break;
        case kMessageIconInformation:
            box->setIcon(QMessageBox::Information);
            break;
        default:
            box->setIcon(QMessageBox::NoIcon);
            break;
    }
    std::erase_if(boxes_, [](const QPointer<QMessageBox>& open) { return open.isNull(); });
    boxes_.emplace_back(box);
    return box;
}

int QtControlSurface::ShowModalMessage(const std::string& text, int flags,
                                       const std::string& caption) {
    if (IsShutDown()) {
        return ResultWhenDismissed(flags);
    }
    QPointer<QMessageBox> box = MakeMessageBox(text, flags, caption);
    box->setWindowModality(Qt::ApplicationModal);
    box->exec();
    if (box.isNull()) {
        return ResultWhenDismissed(flags);
    }
    const int result = MessageResult(*box);
    delete box.data();
    return result;
}

int QtControlSurface::ShowMessage(const std::string& text, int flags,
                                  const std::optional<std::string>& caption) {
    const std::string title = caption.value_or(Gbk("信息："));
    if (OnUiThread()) {
        return ShowModalMessage(text, flags, title);
    }
    // From a worker the box blocks the worker only: it is shown without owner and without
    // modality, and the worker waits for its button.
    auto pending = std::make_shared<PendingAnswer>();
    const int dismissed = ResultWhenDismissed(flags);
    const bool posted = Enqueue([this, pending, text, flags, title] {
        auto finish = [this, pending](std::optional<int> result) {
            {
                std::lock_guard lock(mutex_);
                pending->result = result;
                pending->done = true;
            }
            finished_.notify_all();
        };
        if (IsShutDown()) {
            finish(std::nullopt);
            return;
        }
        QMessageBox* box = MakeMessageBox(text, flags, title);
        box->setWindowModality(Qt::NonModal);
        box->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(box, &QMessageBox::finished, context_.get(),
                         [box, finish] { finish(MessageResult(*box)); });
        box->show();
        box->raise();
        box->activateWindow();
    });
    if (!posted) {
        return dismissed;
    }
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [&] { return pending->done || shutDown_; });
    if (pending->done && pending->result) {
        return *pending->result;
    }
    return dismissed;
}

void QtControlSurface::HandlePendingEvents() {
    if (OnUiThread()) {
        QCoreApplication::processEvents();
    }
}

void QtControlSurface::OpenAddress(const std::string& url) {
    AddressOpener opener;
    {
        std::lock_guard lock(mutex_);
        opener = opener_;
    }
    if (!opener) {
        return;
    }
    Write([opener, url](MainWindow&) { opener(url); });
}

std::string QtControlSurface::ProgramDirectory() {
    // Not a widget: it keeps its value after shutdown, so that no file lands outside the folder.
    std::lock_guard lock(mutex_);
    return programDirectory_;
}

void QtControlSurface::ReadTogether(const std::function<void(ControlSurface&)>& reads) {
    if (!OnUiThread()) {
        RunOnUiThread([&] { reads(*this); });
    } else if (!IsShutDown() && !window_.isNull()) {
        reads(*this);
    }
}

}  // namespace miyoutong
