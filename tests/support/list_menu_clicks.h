#pragma once

// The result list's context menu driven as a user drives it: a right click through the window
// (the system's way in: the press selects what is under it and asks for the menu), and a click on
// an item of the open menu.

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QTest>
#include <map>
#include <string>

#include "app/widgets/main_window.h"
#include "app/widgets/result_list.h"
#include "app/widgets/result_list_menu.h"

namespace miyoutong::testing_support {

// The middle of a row's member-ID cell, in the list's viewport.
inline QPoint RowPoint(const ResultList& list, int row) {
    return list.visualRect(list.model()->index(row, 1)).center();
}

inline QMenu& RightClickList(MainWindow& window, QPoint inViewport) {
    ResultList& list = *window.Results();
    const QPoint inWindow = list.viewport()->mapTo(&window, inViewport);
    QTest::mouseClick(window.windowHandle(), Qt::RightButton, {}, inWindow);
    return window.ResultsMenu()->Menu();
}

// Each item's text (UTF-8) and whether it is enabled.
inline std::map<std::string, bool> MenuOffers(const QMenu& menu) {
    std::map<std::string, bool> offers;
    for (const QAction* action : menu.actions()) {
        offers[action->text().toStdString()] = action->isEnabled();
    }
    return offers;
}

inline void PickMenuItem(QMenu& menu, const char* utf8Text) {
    for (QAction* action : menu.actions()) {
        if (action->text() == QString::fromUtf8(utf8Text)) {
            QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(action).center());
            return;
        }
    }
    ADD_FAILURE() << "no item " << utf8Text;
}

}  // namespace miyoutong::testing_support
