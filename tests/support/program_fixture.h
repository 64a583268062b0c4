#pragma once

// The whole program in-process with real widgets, started from a temporary program folder; a
// test sets what the shown window does (closes it at once unless told otherwise).

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/program.h"
#include "app/widgets/main_window.h"
#include "app/widgets/qt_control_surface.h"
#include "support/message_box_answerer.h"
#include "support/qt_application.h"
#include "support/temp_directory.h"

namespace miyoutong::testing_support {

class ProgramFixture : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::TestApplication();
        answerer_ = std::make_unique<MessageBoxAnswerer>();
        qApp->setStyleSheet("");
        options_.programDirectory = dir_.str();
        options_.openAddress = [this](const std::string& url) { opened_.push_back(url); };
        options_.onRegexReleased = [this] { ++released_; };
        options_.addresses.downloadPage = "http://download.invalid/";
        // Acts once the event loop runs, as a user would.
        options_.onShown = [this](MainWindow& window, QtControlSurface&) {
            shown_ = true;
            QTimer::singleShot(0, &window, [this, &window] {
                if (whenShown_) {
                    whenShown_(window);
                } else {
                    window.close();
                }
            });
        };
    }

    void ShipDatabase() {
        std::filesystem::copy_file(MIYOUTONG_REGION_DATABASE, dir_.path() / "data.db");
    }

    int Start() { return StartProgram(options_); }

    TempDirectory dir_;
    ProgramOptions options_;
    std::unique_ptr<MessageBoxAnswerer> answerer_;
    std::vector<std::string> opened_;
    int released_ = 0;
    bool shown_ = false;
    std::function<void(MainWindow&)> whenShown_;
};

// Picks 女 and presses 搜索, with or without the photo download.
inline void StartSearch(MainWindow& window, bool download) {
    window.ComboBox(Control::组合框_性别)->setCurrentIndex(1);
    window.CheckBox(Control::选择框2)->setChecked(download);
    static_cast<QPushButton*>(window.Widget(Control::按钮1))->click();
}

}  // namespace miyoutong::testing_support
