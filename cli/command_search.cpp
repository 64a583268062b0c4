/*
 * Runs the search subcommand: options and criteria are checked, the output is opened, and a
 * SearchCommand walks the result pages, turns each member entry into a row and writes the rows
 * through the chosen formatter. Without --download each page's rows are written once that page is
 * parsed. With it, all rows are kept until their photos run, and each finished photo writes every
 * unwritten row up to its own, so its download state and saved path are set first. StatusLine owns
 * the progress line on standard error, and every other message or write to the same terminal
 * clears it first.
 */
#include <curl/curl.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/criteria_check.h"
#include "cli/interrupt.h"
#include "cli/options.h"
#include "cli/photo_jobs.h"
#include "controls/result_columns.h"
#include "photos/photo_tally.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "rows/result_rows.h"
#include "search/page_failures.h"
#include "search/page_walk.h"
#include "text/gbk.h"
#include "text/text.h"

namespace miyoutong::cli {

namespace {

// The parsed command line; CheckOptions settles format and NormalizeHost may rewrite host, so
// SearchCommand only sees the settled values.
struct SearchOptions {
    std::string host;
    CriteriaOptions criteria;
    std::string downloadDirectory;
    std::string output;
    std::string format;  // empty: from the output file's name, else tsv
    // "utf-8" or "gbk"; gbk keeps the page's own bytes in the rows.
    std::string encoding = "utf-8";
    bool bom = false;
    bool rawCells = false;
    bool keepGoing = false;
    bool quiet = false;
    bool skipExisting = false;
    // How many photos are fetched at once, 1 to kMaxPhotoJobs.
    int jobs = kDefaultPhotoJobs;
    // Seconds; Limits turns this into both the connect and the stall timeout.
    double timeoutSeconds = 18;
};

FetchLimits Limits(const SearchOptions& options) {
    FetchLimits limits;
    limits.connectTimeoutMs = limits.stallTimeoutMs =
        static_cast<long>(options.timeoutSeconds * 1000);
    return limits;
}

using Clock = std::chrono::steady_clock;

// Fractional seconds, which Summary prints to one decimal.
double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The one updating line on a terminal's standard error; every other message clears it first.
// A terminal without the clear-line escape gets the rest of the last text overwritten with
// spaces.
class StatusLine {
public:
    // lineClear_ is only probed when the line is shown; when not shown, Show does nothing, so
    // showing_ stays false and Clear never writes either.
    explicit StatusLine(bool shown)
        : shown_(shown), lineClear_(shown && TerminalTakesLineClear(kStandardError)) {}

    void Show(const std::string& text) {
        if (shown_) {
            // Blank runs before shownWidth_ is updated, so it pads against the previous text: a
            // 20-byte text after a 23-byte one gets 3 spaces (or the clear-line escape), erasing
            // the old tail.
            std::fprintf(stderr, "\r%s%s", text.c_str(), Blank(text.size()).c_str());
            std::fflush(stderr);
            shownWidth_ = text.size();
            showing_ = true;
        }
    }
    // Every message goes on a line of its own after the status line is wiped, so progress text
    // never runs into it.
    void Say(const std::string& line) {
        Clear();
        std::fprintf(stderr, "miyoutong-cli: %s\n", line.c_str());
    }
    void Clear() {
        if (showing_) {
            // Blank(0) covers the whole previous width, then the second \r leaves the cursor at
            // column 0 for the next output.
            std::fprintf(stderr, "\r%s\r", Blank(0).c_str());
            showing_ = false;
            shownWidth_ = 0;
        }
    }

private:
    // What clears the line from `column` on; the status texts are ASCII, one column a byte.
    std::string Blank(std::size_t column) const {
        if (lineClear_) {
            // The erase-to-end-of-line escape clears whatever is there, so no width needs
            // tracking.
            return "\033[K";
        }
        return std::string(shownWidth_ > column ? shownWidth_ - column : 0, ' ');
    }

    bool shown_;
    bool lineClear_;
    bool showing_ = false;
    std::size_t shownWidth_ = 0;
};

// The row of an entry of the page: its index, the page's texts and the download state, which
// says "等待下载" until the photo is done, and nothing when no download was asked for.
ResultRow MakeRow(std::size_t index, const MemberTexts& entry, bool downloading) {
    ResultRow row;
    // The index is the row's position among all rows so far, so numbering runs on across pages.
    row[kColumnIndex] = DecimalText(static_cast<int>(index));
    for (std::size_t i = 0; i < entry.size(); ++i) {
        // The i-th page text goes to the column kPageColumns names for it, the same table the
        // parse command follows.
        row[static_cast<std::size_t>(kPageColumns[i].index)] = entry[i];
    }
    if (downloading) {
        row[kColumnDownloadState] = Gbk("等待下载");
    }
    return row;
}

// "csv" for "-o rows.csv", "jsonl" for rows.jsonl (or .ndjson), otherwise tsv; nothing for
// rows.json, which promises one JSON document: neither TSV nor JSON lines is one.
std::optional<std::string> FormatOfFileName(std::string_view name) {
    // Lowercased first, so ROWS.CSV and rows.csv both give csv.
    const std::string lower = AsciiLower(name);
    if (lower.ends_with(".csv")) {
        return "csv";
    }
    // ".jsonl" does not end with ".json", so the order of these tests does not matter; an empty
    // name (standard output) falls through to tsv.
    if (lower.ends_with(".json")) {
        return std::nullopt;
    }
    return lower.ends_with(".jsonl") || lower.ends_with(".ndjson") ? "jsonl" : "tsv";
}

// Returns an empty string when the options fit together, otherwise the usage message; an unset
// format is filled from the output file's name here.
std::string CheckOptions(SearchOptions& options) {
    if (std::string error = NormalizeHost(options.host); !error.empty()) {
        return error;
    }
    // Names how jsonl was chosen, so the message points at the -o name or at --format, whichever
    // the user gave.
    const std::string jsonl =
        options.format.empty() ? "-o " + options.output + " (JSON lines)" : "--format jsonl";
    if (options.format.empty()) {
        const std::optional<std::string> format = FormatOfFileName(options.output);
        if (!format) {
            return "-o " + options.output +
                   ": rows are written as tsv, csv or jsonl (JSON lines, one object a line, not "
                   "one JSON document); name the file .jsonl or give --format";
        }
        options.format = *format;
    }
    if (options.format == "jsonl" && options.encoding == "gbk") {
        return jsonl + " is always UTF-8; --encoding gbk is for csv and tsv";
    }
    if (options.format == "jsonl" && options.bom) {
        return jsonl + " takes no --bom: JSON readers refuse a byte-order mark";
    }
    if (options.bom && options.encoding == "gbk") {
        return "--bom marks UTF-8; it cannot start a GBK file";
    }
    return {};
}

// One run of the search: rows_ holds every row found, and written_ marks how many have gone out,
// so rows are written once each and in order. Run is called once per object.
class SearchCommand {
public:
    // Any format other than csv or jsonl formats as tsv. The status line shows only without
    // --quiet and when standard error is a terminal; rowsUnderStatus_ is set when the output
    // stream is that same terminal.
    SearchCommand(const SearchOptions& options, std::FILE* out, const std::string& outName)
        : options_(options),
          out_(out),
          outName_(outName),
          formatter_(
              ResultRowFormatter({options.format == "csv"     ? RowFormat::Csv
                                  : options.format == "jsonl" ? RowFormat::Jsonl
                                                              : RowFormat::Tsv,
                                  options.encoding == "gbk", options.bom, options.rawCells})),
          status_(!options.quiet && IsTerminal(kStandardError)),
          rowsUnderStatus_(SameTerminal(fileno(out), kStandardError)) {}

    // Header, page walk, photos, remaining rows, warning, summary, then the exit code: a gone
    // reader wins over an interrupt, and an interrupt's code over a plain failure.
    int Run(const RegexHolder& regex, const StopFlag& stop) {
        const auto start = Clock::now();
        if (!Write(formatter_.Start())) {
            return readerGone_ ? kReaderGoneExitCode : kFailure;
        }
        Walk(regex, stop);
        const double walkSeconds = SecondsSince(start);
        // The photos are skipped once stop is set, so an interrupted walk still writes its rows
        // without photos.
        if (downloading_ && !stop) {
            Download(stop);
        }
        // Rows found but not yet written: after an interrupt, or rows whose photos never ran.
        WriteRows(rows_.size());
        status_.Clear();
        if (readerGone_) {
            return kReaderGoneExitCode;
        }
        // Shown even under --quiet, which only drops the progress line and the summary.
        if (pageFiftyFiveFull_) {
            status_.Say("warning: page " + std::to_string(kLastResultPage) +
                        " was full: the service may hold more members than the " +
                        std::to_string(rows_.size()) +
                        " listed; narrow the criteria to see the rest");
        }
        if (!options_.quiet) {
            Summary(walkSeconds, SecondsSince(start));
        }
        if (const int code = InterruptExitCode(); code != 0) {
            return code;
        }
        // Any write, page or photo failure, or a download that never started, makes the run fail
        // even though the rows were written.
        return writeFailed_ || pageFailures_.AnyFailed() || photoTally_.Failed() > 0 ||
                       downloadNotStarted_
                   ? kFailure
                   : kSuccess;
    }

private:
    // Progress goes out before each page, afterFetch decides whether a failed page ends the walk,
    // and rows collects each page's entries.
    void Walk(const RegexHolder& regex, const StopFlag& stop) {
        PageWalkHooks hooks;
        hooks.beforePage = [this](int page) {
            status_.Show("page " + std::to_string(page) + "/" + std::to_string(kLastResultPage) +
                         ", " + std::to_string(rows_.size()) + " members");
        };
        hooks.afterFetch = [this](const PageFetch& fetch) {
            // A fetch that pageFailures_ does not count as failed lets the walk go on; returning
            // false ends it.
            if (!pageFailures_.Count(fetch)) {
                return true;
            }
            // Nothing answering at the address ends the walk, --keep-going or not.
            const bool goOn = options_.keepGoing && !pageFailures_.NothingAnswers();
            status_.Say("page " + std::to_string(fetch.page) + ": " + FetchFailureCause(fetch) +
                        (goOn ? " (going on)" : ""));
            return goOn;
        };
        hooks.rows = [this](int page, const std::vector<MemberTexts>& entries) {
            const std::size_t added = entries.size();
            // Page 1's entry count is the measure of a full page; if page 1 failed, it stays 0 and
            // any non-empty last page counts as full.
            if (page == 1) {
                firstPageRows_ = added;
            }
            // Set on every page, so only the last page decides it: with 20 entries on page 1, 20
            // on the last page warn and 7 do not.
            pageFiftyFiveFull_ = page == kLastResultPage && added > 0 && added >= firstPageRows_;
            for (const MemberTexts& entry : entries) {
                // rows_.size() is read before the push, so the first row gets index 0.
                rows_.push_back(MakeRow(rows_.size(), entry, downloading_));
            }
            // With downloading the rows wait, since their state and saved path change when their
            // photo ends.
            if (!downloading_) {
                WriteRows(rows_.size());
            }
        };
        hooks.limits = Limits(options_);
        WalkPages(regex, BuildSearchUrl(options_.criteria.ToCriteria(), 1, options_.host), stop,
                  hooks);
    }

    // One job per row in row order, so the row index the callback gets is the index into rows_.
    void Download(const StopFlag& stop) {
        const auto start = Clock::now();
        std::vector<PhotoJob> jobs;
        for (const ResultRow& row : rows_) {
            jobs.push_back({row[kColumnMemberId], row[kColumnPhotoUrl]});
        }
        PhotoSettings settings;
        // --gender takes the item's value: 0 男, 1 女.
        settings.folder = options_.criteria.gender == 0 ? "m" : "f";
        settings.directory = options_.downloadDirectory;
        settings.jobs = options_.jobs;
        settings.skipExisting = options_.skipExisting;
        settings.limits = Limits(options_);
        const std::string total = std::to_string(jobs.size());
        size_t finished = 0;
        const auto progress = [&] {
            status_.Show("photo " + std::to_string(finished) + "/" + total);
        };
        progress();
        const std::optional<std::string> notStarted = DownloadPhotosInParallel(
            jobs, settings, stop,
            [&](size_t row, const PhotoResult& result) {
                const bool goOn = Apply(rows_[row], result);
                ++finished;
                progress();
                WriteRows(row + 1);
                return goOn && !writeFailed_;
            },
            progress);
        // The rows keep "等待下载" and are written afterwards by Run.
        if (notStarted) {
            downloadNotStarted_ = true;
            status_.Say("cannot start the photo download (" + *notStarted +
                        "): the rows are written without their photos");
        }
        photoSeconds_ = SecondsSince(start);
    }

    // Marks the row and counts its photo; false when the download should end here.
    bool Apply(ResultRow& row, const PhotoResult& result) {
        const PhotoAttempt& attempt = result.attempt;
        if (attempt.result == PhotoAttempt::Result::NotRun) {
            return true;
        }
        if (attempt.Failed()) {
            row[kColumnDownloadState] = Gbk("下载失败");
            status_.Say("photo of member " + GbkToUtf8(row[kColumnMemberId]) + ": " +
                        AttemptFailureText(attempt));
        } else {
            row[kColumnSavedPath] = result.savedPath;
            row[kColumnDownloadState] = Gbk("下载完成");
        }
        // Only the attempt that first turns the tally to stopping prints the reason and stops the
        // command; later attempts return false silently.
        const bool wasGoing = photoTally_.stop() == PhotoTally::Stop::None;
        if (photoTally_.Count(attempt)) {
            return true;
        }
        if (!wasGoing) {
            return false;  // said when the end was decided
        }
        if (photoTally_.stop() == PhotoTally::Stop::NothingAnswers) {
            status_.Say(std::to_string(kUnansweredPhotosToStop) +
                        " photos in a row got no answer: the rest are not fetched");
        } else {
            status_.Say("the folder takes no photo: the rest are not fetched");
        }
        StopCommand();
        return false;
    }

    // Writes the rows from the last one written up to `end`.
    void WriteRows(std::size_t end) {
        if (writeFailed_ || written_ >= end) {
            return;
        }
        std::string text;
        for (; written_ < end; ++written_) {
            text += formatter_.Line(rows_[written_]);
        }
        Write(text);
    }

    // Once a write has failed, every later call returns false without writing.
    bool Write(const std::string& text) {
        if (writeFailed_) {
            return false;
        }
        if (rowsUnderStatus_) {
            status_.Clear();  // the rows start at the start of a line
        }
        // fflush after each write puts rows out as they come, and errno is read right after a
        // failure, before anything else can change it.
        if (std::fwrite(text.data(), 1, text.size(), out_) != text.size() ||
            std::fflush(out_) != 0) {
            // A reader that has gone (| head) ends the command quietly, as the signal would.
            readerGone_ = OutputReaderGone(errno);
            if (!readerGone_) {
                status_.Say("cannot write " + outName_ + ": " + std::strerror(errno));
            }
            writeFailed_ = true;
            // Stopping the command ends the walk and the downloads, since nothing more can be
            // written.
            StopCommand();
            return false;
        }
        return true;
    }

    // A walk where nothing answered, or where every page failed, gets its own failure line before
    // the counts.
    void Summary(double walkSeconds, double totalSeconds) {
        char times[96];
        if (downloading_) {
            std::snprintf(times, sizeof times, "%.1f s (pages %.1f s, photos %.1f s)", totalSeconds,
                          walkSeconds, photoSeconds_);
        } else {
            std::snprintf(times, sizeof times, "%.1f s", totalSeconds);
        }
        if (pageFailures_.NothingAnswers()) {
            status_.Say("search failed: nothing answered at http://" + options_.host + ": " +
                        pageFailures_.FirstCause());
        } else if (pageFailures_.AllFailed()) {
            status_.Say("search failed: no result page could be fetched from http://" +
                        options_.host + ": " + pageFailures_.FirstCause());
        }
        const int failed = pageFailures_.Failed();
        // Pages fetched are attempts minus failures: 12 attempted with 2 failed reads "10 pages
        // fetched, 2 failed (the first, page 4: …)".
        std::string line = std::to_string(pageFailures_.Attempted() - failed) + " pages fetched";
        if (failed > 0) {
            line += ", " + std::to_string(failed) + " failed (the first, page " +
                    std::to_string(pageFailures_.FirstFailedPage()) + ": " +
                    pageFailures_.FirstCause() + ")";
        }
        line += "; " + std::to_string(rows_.size()) + " members";
        if (downloading_) {
            line += "; photos " + std::to_string(photoTally_.Saved()) + " saved, " +
                    std::to_string(photoTally_.Failed()) + " failed, " +
                    std::to_string(photoTally_.Kept()) + " skipped";
        }
        line += "; " + std::string(times);
        if (InterruptExitCode() != 0) {
            line += "; interrupted";
        }
        status_.Say(line);
    }

    // A reference: the options passed to RunSearchCommand outlive this object, which is a
    // temporary there.
    const SearchOptions& options_;
    std::FILE* out_;
    std::string outName_;
    RowFormatter formatter_;
    StatusLine status_;
    bool rowsUnderStatus_;  // the rows go to the terminal the status line is on
    // Declared after options_, so options_ is bound when this is initialised.
    const bool downloading_ = !options_.downloadDirectory.empty();
    std::vector<ResultRow> rows_;
    // Rows before this index are out; their later changes are not written.
    std::size_t written_ = 0;
    bool writeFailed_ = false;
    bool readerGone_ = false;
    PageFailures pageFailures_;
    std::size_t firstPageRows_ = 0;
    bool pageFiftyFiveFull_ = false;
    PhotoTally photoTally_;
    bool downloadNotStarted_ = false;  // no photo thread could start
    double photoSeconds_ = 0;
};

// Options, criteria and the pattern are checked before the output is opened, so a usage error
// leaves an existing file untouched.
int RunSearchCommand(SearchOptions& options) {
    if (const std::string error = CheckOptions(options); !error.empty()) {
        return UsageError("search", error);
    }
    if (const int code = CheckCriteria("search", options.criteria, true); code != kSuccess) {
        return code;
    }
    RegexHolder regex;
    if (!regex.Create()) {
        return Failure("cannot compile the member-entry pattern");
    }
    std::FILE* out = stdout;
    std::string outName = "standard output";
    // "-" and no -o both mean standard output.
    if (!options.output.empty() && options.output != "-") {
        out = OpenStream(FilePath(options.output), "wb");
        outName = options.output;
        if (out == nullptr) {
            return Failure("cannot open " + options.output + ": " + std::strerror(errno));
        }
    }
    const StopFlag& stop = CatchInterrupts();
    int code = SearchCommand(options, out, outName).Run(regex, stop);
    // A failed close can lose buffered rows, so it turns a success into a failure; an earlier
    // failure's code is kept.
    if (out != stdout && std::fclose(out) != 0 && code == kSuccess) {
        code = Failure("cannot write " + outName + ": " + std::strerror(errno));
    }
    return code;
}

}  // namespace

// The search run of the window, without a window: the same fetch, cut, parser, page limit and
// no-result stop, and with --download the same photo rules, several photos at a time.
CommandRun DefineSearch(CLI::App& command) {
    // The options live in a shared object that the returned run holds, so the values CLI11 parses
    // into it are there when the run starts.
    auto options = std::make_shared<SearchOptions>();
    AddHostOption(command, options->host, true);
    AddCriteriaOptions(command, options->criteria, true);
    command
        .add_option("--download", options->downloadDirectory,
                    "save the photos into DIR/m or DIR/f as the window does")
        ->type_name("DIR");
    AddNumberOption(
        command, "--jobs,-j", options->jobs,
        {1, kMaxPhotoJobs, true, "a whole number from 1 to " + std::to_string(kMaxPhotoJobs)},
        "photos fetched at once, 1 to 16 (default 4)")
        ->type_name("N");
    AddNumberOption(command, "--timeout", options->timeoutSeconds,
                    {0.1, 600, false, "seconds from 0.1 to 600"},
                    "seconds a connection may take to open, and a page or photo may go without "
                    "data, before it counts as failed (default 18)")
        ->type_name("S");
    command.add_flag("--skip-existing", options->skipExisting,
                     "keep a photo whose file is there and not empty (the row reads as saved)");
    command.add_flag("--keep-going", options->keepGoing,
                     "walk on past a page that cannot be fetched, as the window does (each is "
                     "still reported, and the exit code is 1)");
    command
        .add_option("--output,-o", options->output, "write the rows to FILE, not standard output")
        ->type_name("FILE");
    AddChoiceOption(command, "--format", options->format, {"tsv", "csv", "jsonl"},
                    "tsv (in a field \\\\, \\t, \\r and \\n stand for backslash, tab, CR and LF), "
                    "csv (quoted where needed) or jsonl (one JSON object a member); by default "
                    "csv or jsonl for -o FILE.csv or FILE.jsonl, else tsv (-o FILE.json needs "
                    "--format)")
        ->type_name("FORMAT");
    AddChoiceOption(command, "--encoding", options->encoding, {"utf-8", "gbk"},
                    "utf-8 (default) or gbk: the page's own bytes, for spreadsheets on a "
                    "Chinese Windows")
        ->type_name("ENC");
    command.add_flag("--bom", options->bom, "start a UTF-8 file with a byte-order mark (Excel)");
    command.add_flag("--raw-cells", options->rawCells,
                     "in CSV, write cells starting with = + - @ tab or CR as they are, not "
                     "behind an apostrophe");
    command.add_flag("--quiet,-q", options->quiet, "no progress line and no summary line");
    return [options] {
        // libcurl's global state is set up once around the whole run, so every page and photo
        // fetch falls between init and cleanup.
        curl_global_init(CURL_GLOBAL_DEFAULT);
        const int code = RunSearchCommand(*options);
        curl_global_cleanup();
        return code;
    };
}

}  // namespace miyoutong::cli
