/*
 * Builds the main window and everything tied to it, runs the startup steps, and on success
 * connects the window's signals, shows the window and runs the Qt event loop until it closes.
 * Program's members are constructed in declaration order, so the window exists before the control
 * surface that wraps it, and the preview is given a surface and stop flag that are already built.
 * After the loop, shutdown stops the preview, the surface and the search worker before the regex
 * object is released.
 */
#include "app/program.h"

#include <QApplication>

#include "app/widgets/main_window.h"
#include "app/widgets/placeholder_picture.h"
#include "app/widgets/qt_control_surface.h"
#include "common/program_directory.h"
#include "photos/member_preview.h"
#include "search/option_lists.h"
#include "search/search_run.h"
#include "search/search_worker.h"

namespace miyoutong {

namespace {

// Everything that lives as long as the main window.
class Program {
public:
    explicit Program(const ProgramOptions& options) : options_(options), controls_(window_) {
        FillStoredOptionLists(controls_);
        controls_.SetProgramDirectory(options.programDirectory.empty() ? ExecutableDirectory()
                                                                       : options.programDirectory);
        if (options.openAddress) {
            controls_.SetAddressOpener(options.openAddress);
            window_.SetHyperlinkOpener([open = options.openAddress](const QUrl& url) {
                open(url.toString().toStdString());
            });
        }
    }

    int Run() {
        // A copy, so the download page from the addresses can be put in without touching the
        // caller's options.
        StartupSteps steps = options_.startup;
        steps.downloadPage = options_.addresses.downloadPage;
        switch (OnMainWindowCreated(controls_, regions_, regex_, steps)) {
            case StartupOutcome::EndProgram:
                // The window was never shown, but the regex object is still released and the hook
                // told before exit code 0.
                ReleaseRegexObject();
                return 0;
            case StartupOutcome::FatalError:
                return -1;
            case StartupOutcome::ShowWindow:
                break;
        }
        ConnectEvents();
        window_.show();
        if (options_.onShown) {
            options_.onShown(window_, controls_);
        }
        QApplication::exec();
        Shutdown();
        return 0;
    }

private:
    void ConnectEvents() {
        QObject::connect(&window_, &MainWindow::searchClicked, [this] {
            // OnSearchClicked receives a starter; when called, it has the worker run RunSearch
            // with the worker's stop flag against the configured search host.
            OnSearchClicked(controls_, [this] {
                return worker_.Start([this](const StopFlag& stop) {
                    RunSearch(controls_, regex_, stop, options_.addresses.searchHost);
                });
            });
        });
        QObject::connect(&window_, &MainWindow::startRegionPicked,
                         [this] { regions_.FillEndRegions(controls_); });
        QObject::connect(&window_, &MainWindow::focusedRowChanged,
                         [this] { preview_.ShowMember(); });
        QObject::connect(&window_, &MainWindow::resultsCleared, [this] { preview_.ListCleared(); });
        QObject::connect(&window_, &MainWindow::pictureDoubleClicked,
                         [this] { preview_.OpenMemberProfile(); });
        // Set as soon as a close is accepted, so the preview can give up before the event loop
        // ends.
        QObject::connect(&window_, &MainWindow::closing, [this] { previewStop_ = true; });
    }

    // The worker may wait for the UI thread: the surface lets it go before it is joined, and
    // the regex object goes only after that.
    void Shutdown() {
        // Set again here in case the event loop ended without an accepted close.
        previewStop_ = true;
        controls_.Shutdown();
        worker_.Stop();
        ReleaseRegexObject();
    }

    void ReleaseRegexObject() {
        regex_.Release();
        if (options_.onRegexReleased) {
            options_.onRegexReleased();
        }
    }

    // Refers to the caller's options, which StartProgram keeps alive for the whole run.
    const ProgramOptions& options_;
    RegexHolder regex_;
    MainWindow window_;
    QtControlSurface controls_;
    RegionCatalogue regions_;
    SearchWorker worker_;
    StopFlag previewStop_{false};
    MemberPreview preview_{controls_, options_.addresses.profileHost, PlaceholderPicture(),
                           previewStop_};
};

}  // namespace

ProgramAddresses BuiltInAddresses() {
    return {MIYOUTONG_SEARCH_HOST, MIYOUTONG_PROFILE_HOST, MIYOUTONG_DOWNLOAD_PAGE};
}

int StartProgram(const ProgramOptions& options) {
    Program program(options);
    return program.Run();
}

}  // namespace miyoutong
