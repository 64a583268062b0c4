#pragma once

// Counts the paint events of the widgets it is installed on as an event filter.

#include <QEvent>
#include <QObject>

namespace miyoutong::testing_support {

class PaintCounter : public QObject {
public:
    int count = 0;

    bool eventFilter(QObject*, QEvent* event) override {
        count += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

}  // namespace miyoutong::testing_support
