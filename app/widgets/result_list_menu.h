#pragma once

// The result list's context menu (right mouse button, the keyboard's menu key): 复制此行 (also
// Ctrl+C) puts the selected row on the clipboard, 复制全部 every row under the header line, and
// 导出全部… writes every row to a file chosen in a save dialog. Nothing of it is offered while a
// search or its photo download holds the options, nor when there is nothing to take.

#include <QDateTime>
#include <QMenu>
#include <QObject>
#include <QString>
#include <functional>

class QAction;
class QWidget;

namespace miyoutong {

class ResultList;

class ResultListMenu : public QObject {
    Q_OBJECT

public:
    // Asks where to export to, offering `suggested` (folder and name); empty when the user
    // cancels.
    using ExportPathAsker = std::function<QString(QWidget* parent, const QString& suggested)>;

    // `optionsLocked` says whether a run holds the options now.
    ResultListMenu(ResultList& list, std::function<bool()> optionsLocked);

    // Replaces the save dialog, which a test cannot click.
    void SetExportPathAsker(ExportPathAsker asker);

    QMenu& Menu() { return *menu_; }

    void CopySelectedRow();
    void CopyAllRows();
    void ExportAllRows();

private:
    struct Offer {
        bool selectedRow = false;
        bool allRows = false;
    };
    Offer Available() const;
    void Popup(const QPoint& globalPos);
    QString SuggestedExportPath() const;

    ResultList& list_;
    std::function<bool()> optionsLocked_;
    QMenu* menu_;  // the list's child
    QAction* copyRow_;
    QAction* copyAll_;
    QAction* exportAll_;
    ExportPathAsker askExportPath_;
    QDateTime searchTime_;  // when the list was emptied for the search that filled it
    QString lastFolder_;    // the folder of the last export in this run
};

}  // namespace miyoutong
