#pragma once

// A made-up site for miyoutong-cli: result pages of 20 members and their photos, served by a
// scripted server; and the CLI started against it with its streams in files.

#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "support/jpeg_photo.h"
#include "support/launcher.h"
#include "support/result_page.h"
#include "support/sanitizer_slowdown.h"
#include "support/scripted_http_server.h"
#include "support/temp_directory.h"

namespace miyoutong::testing_support {

inline constexpr char kSearchPath[] = "/search/getfastmdata.jsps";
inline constexpr char kHeader[] =
    "序号\t会员ID\t昵称\t年龄\t地区\t诚信值\t相片地址\t是否已下载\t保存地址\n";

using PageScript = std::function<void(ScriptedConnection&, int page, const std::string& base)>;
using PhotoScript = std::function<void(ScriptedConnection&, int id)>;

inline std::vector<MemberEntry> PageMembers(int page, const std::string& base, int count = 20) {
    std::vector<MemberEntry> members;
    for (int i = 0; i < count; ++i) {
        const std::string id = std::to_string(page * 100 + i);
        members.push_back(
            {id, "会员" + id, "25岁", "北京 朝阳", "3", base + "/photo/" + id + ".jpg"});
    }
    return members;
}

inline void FullPage(ScriptedConnection& c, int page, const std::string& base) {
    c.Send(ScriptedResponse(200, ResultPageHtml(PageMembers(page, base))));
}

inline void NoResultPage(ScriptedConnection& c) {
    c.Send(ScriptedResponse(200, NoResultPageHtml()));
}

// Pages 1 to `pages` full, then the no-result page.
inline PageScript Pages(int pages) {
    return [pages](ScriptedConnection& c, int page, const std::string& base) {
        page <= pages ? FullPage(c, page, base) : NoResultPage(c);
    };
}

inline std::string PhotoBytes(int id) {
    return JpegPhoto("member " + std::to_string(id), 800);
}

inline void GoodPhoto(ScriptedConnection& c, int id) {
    c.Send(ScriptedResponse(200, PhotoBytes(id)));
}

class Site {
public:
    explicit Site(PageScript pages, PhotoScript photos = GoodPhoto)
        : pages_(std::move(pages)),
          photos_(std::move(photos)),
          server_([this](ScriptedConnection& c, const std::string& target) { Serve(c, target); }) {
        // The server's threads read the address: it is known only once the server listens.
        std::lock_guard lock(mutex_);
        base_ = server_.Url("");
        host_ = base_.substr(std::string("http://").size());
    }
    const std::string& Host() const { return host_; }
    std::string Url(const std::string& target) const { return server_.Url(target); }
    int Hits(const std::string& path) const { return server_.Hits(path); }

private:
    void Serve(ScriptedConnection& c, const std::string& target) {
        if (target.starts_with(kSearchPath)) {
            const size_t equals = target.rfind('=');
            const std::string base = [this] {
                std::lock_guard lock(mutex_);
                return base_;
            }();
            pages_(c, std::stoi(target.substr(equals + 1)), base);
        } else if (target.starts_with("/photo/")) {
            photos_(c, std::stoi(target.substr(7)));
        } else if (target == "/missing") {
            c.Send(ScriptedResponse(404, "not here"));
        } else {
            c.Send(ScriptedResponse(200, "hello"));
        }
    }

    PageScript pages_;
    PhotoScript photos_;
    std::mutex mutex_;
    std::string base_, host_;
    // Last: its threads use the members above.
    ScriptedHttpServer server_;
};

struct Started {
    std::filesystem::path out, err;
    ChildProcess child;
};

// Starts the CLI with standard output into `outPath` (a file of `dir` when empty), in the folder
// `workDir` (the test's own when empty). Needs MIYOUTONG_CLI, the path of the CLI.
inline Started Start(const TempDirectory& dir, const std::vector<std::string>& args,
                     const std::string& outPath = "", const std::string& workDir = "") {
    const std::filesystem::path out = outPath.empty() ? dir.path() / "stdout" : FilePath(outPath);
    const std::filesystem::path err = dir.path() / "stderr";
    return {out, err,
            ChildProcess(MIYOUTONG_CLI, args, ChildStreams().Out(out).Err(err).Dir(workDir))};
}

// The exit code, or -1 when the program did not exit on its own within `bound`.
inline int Wait(ChildProcess& child, std::chrono::milliseconds bound) {
    const std::optional<int> exitCode = child.WaitFor(bound);
    if (!exitCode) {
        child.Kill();
        return -1;
    }
    return *exitCode;
}

// How long a run of the CLI against the site may take.
inline const auto kBound = std::chrono::milliseconds(std::chrono::seconds(20)) * kSanitizerSlowdown;

}  // namespace miyoutong::testing_support
