/*
 * Builds the result list's context menu and carries out its three actions. The list's
 * contextMenuAsked signal reaches Popup, which enables each item from Available. Each action
 * checks Available again, because CopySelectedRow is also reached through copyPressed while the
 * menu is closed. An export asks for a path through a replaceable asker, remembers the folder and
 * names the file after the time the model was last reset.
 */
#include "app/widgets/result_list_menu.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QStandardPaths>

#include "app/widgets/result_list.h"
#include "app/widgets/result_list_export.h"
#include "app/widgets/result_list_text.h"

namespace miyoutong {

namespace {

QString AskWithSaveDialog(QWidget* parent, const QString& suggested) {
    return QFileDialog::getSaveFileName(
        parent, QStringLiteral("导出全部"), suggested,
        QStringLiteral("CSV 文件 (*.csv);;制表符分隔的文本 (*.tsv *.txt)"));
}

QString DocumentsFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? QDir::homePath() : documents;
}

}  // namespace

// The menu object is the list's child and goes with it. searchTime_ starts at construction, so an
// export before any reset still gets a name.
ResultListMenu::ResultListMenu(ResultList& list, std::function<bool()> optionsLocked)
    : QObject(&list),
      list_(list),
      optionsLocked_(std::move(optionsLocked)),
      menu_(new QMenu(&list)),
      copyRow_(menu_->addAction(QStringLiteral("复制此行"))),
      copyAll_(menu_->addAction(QStringLiteral("复制全部"))),
      exportAll_(menu_->addAction(QStringLiteral("导出全部…"))),
      askExportPath_(AskWithSaveDialog),
      searchTime_(QDateTime::currentDateTime()) {
    // Only the first item carries Ctrl+C, and only as a label beside it; the key press itself
    // comes through the list's copyPressed signal.
    menu_->setObjectName(QStringLiteral("结果列表菜单"));
    // Shown beside its item; the list itself takes the key (ResultList::copyPressed).
    copyRow_->setShortcut(QKeySequence::Copy);
    copyRow_->setShortcutVisibleInContextMenu(true);

    connect(copyRow_, &QAction::triggered, this, &ResultListMenu::CopySelectedRow);
    connect(copyAll_, &QAction::triggered, this, &ResultListMenu::CopyAllRows);
    connect(exportAll_, &QAction::triggered, this, &ResultListMenu::ExportAllRows);
    connect(&list, &ResultList::contextMenuAsked, this, &ResultListMenu::Popup);
    connect(&list, &ResultList::copyPressed, this, &ResultListMenu::CopySelectedRow);
    // A search empties the list before it lists its rows.
    connect(&list.Rows(), &QAbstractItemModel::modelReset, this,
            [this] { searchTime_ = QDateTime::currentDateTime(); });
}

void ResultListMenu::SetExportPathAsker(ExportPathAsker asker) {
    askExportPath_ = std::move(asker);
}

ResultListMenu::Offer ResultListMenu::Available() const {
    // While a run holds the options, a default Offer disables all three items and makes every
    // action return at once.
    if (optionsLocked_()) {
        return {};
    }
    // Copying one row needs a selected row, whereas copying or exporting all needs at least one
    // row in the model.
    return {list_.SelectedRow() >= 0, list_.Rows().rowCount() > 0};
}

void ResultListMenu::Popup(const QPoint& globalPos) {
    const Offer offer = Available();
    copyRow_->setEnabled(offer.selectedRow);
    copyAll_->setEnabled(offer.allRows);
    exportAll_->setEnabled(offer.allRows);
    menu_->popup(globalPos);
}

void ResultListMenu::CopySelectedRow() {
    if (!Available().selectedRow) {
        return;
    }
    QGuiApplication::clipboard()->setText(CopiedRowText(list_.Rows(), list_.SelectedRow()));
}

void ResultListMenu::CopyAllRows() {
    if (!Available().allRows) {
        return;
    }
    QGuiApplication::clipboard()->setText(CopiedListText(list_.Rows()));
}

void ResultListMenu::ExportAllRows() {
    if (!Available().allRows) {
        return;
    }
    // The dialog opens over the list's window. An empty answer means the user cancelled, and
    // lastFolder_ then stays as it was.
    const QString path = askExportPath_(list_.window(), SuggestedExportPath());
    if (path.isEmpty()) {
        return;
    }
    // Remembered before the write, so a failed export still offers the same folder next time.
    lastFolder_ = QFileInfo(path).absolutePath();
    const SaveOutcome outcome = ExportListedRows(list_.Rows(), path);
    if (!outcome) {
        QMessageBox box(QMessageBox::Critical, QStringLiteral("提示"),
                        ExportFailureText(path, outcome), QMessageBox::Ok, list_.window());
        // Plain text keeps a path or system reason that contains markup characters from being read
        // as rich text.
        box.setTextFormat(Qt::PlainText);
        box.exec();
    }
}

QString ResultListMenu::SuggestedExportPath() const {
    // The order is the last export's folder, then the documents folder, then home when the
    // platform reports no documents folder.
    const QString folder = lastFolder_.isEmpty() ? DocumentsFolder() : lastFolder_;
    return QDir(folder).filePath(ExportFileName(searchTime_));
}

}  // namespace miyoutong
