#pragma once

// Whether the member info label shows the five fields of its text, each on lines of its own,
// inside the label and one below the other: the first fault, or nothing.

#include <QRect>
#include <QString>
#include <optional>
#include <string>

#include "app/widgets/info_label.h"

namespace miyoutong::testing_support {

inline std::string DescribeRect(const QRect& r) {
    return "(" + std::to_string(r.x()) + "," + std::to_string(r.y()) + " " +
           std::to_string(r.width()) + "x" + std::to_string(r.height()) + ")";
}

inline std::optional<std::string> InfoLabelFault(const InfoLabel& label) {
    int fields = 0;
    QString last;
    QRect above;
    for (const InfoLabel::Line& line : label.Lines()) {
        if (line.ink.isEmpty()) {
            continue;
        }
        if (line.text.contains(QChar(0xFF1A))) {  // the full-width colon ends a field name
            ++fields;
        }
        if (!label.rect().contains(line.ink)) {
            return "line \"" + line.text.toStdString() + "\" at " + DescribeRect(line.ink) +
                   " outside " + DescribeRect(label.rect());
        }
        // Characters a little taller than the pitch (Noto CJK's at 12 pixels measure 14 rows,
        // rounded out) reach a row or two into the line above, as wrapped lines do in such faces.
        if (line.ink.intersects(above.adjusted(0, 0, 0, -2))) {
            return "line \"" + line.text.toStdString() + "\" at " + DescribeRect(line.ink) +
                   " overlaps \"" + last.toStdString() + "\" at " + DescribeRect(above);
        }
        last = line.text;
        above = line.ink;
    }
    if (fields != 5 || !last.startsWith(QString::fromUtf8("诚信值："))) {
        return std::to_string(fields) + " fields, last line \"" + last.toStdString() + "\"";
    }
    return std::nullopt;
}

}  // namespace miyoutong::testing_support
