// miyoutong-demo.exe: starts the demo service hidden on the program's search port with the
// folder's data.db, waits until it listens, starts miyoutong.exe and ends the service when the
// window closes. The service runs in a job that dies with this process, so it never outlives the
// window, also when this launcher is killed. Its own arguments, if any, go to the service
// (miyoutong-demo.exe --latency-ms 50).

// winsock2.h before windows.h, which would bring the older winsock.h.
#include <winsock2.h>

#include <windows.h>

#include <string>

#include "platform/paths.h"
#include "platform/windows/wide_text.h"
#include "tools/demo-launcher/child_job.h"
#include "tools/demo-launcher/service_port.h"
#include "web/url.h"

namespace {

using miyoutong::launcher::ChildJob;

constexpr wchar_t kCaption[] = L"觅友通";
constexpr DWORD kListenWaitMs = 20000;
constexpr DWORD kLookEveryMs = 20;
constexpr DWORD kServiceEndWaitMs = 5000;

void Say(const std::wstring& text) {
    MessageBoxW(nullptr, text.c_str(), kCaption, MB_OK | MB_ICONERROR);
}

std::wstring SystemMessage(DWORD error) {
    wchar_t* text = nullptr;
    FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message = text != nullptr ? text : L"error " + std::to_wstring(error);
    LocalFree(text);
    return message;
}

std::wstring Quoted(const std::wstring& path) {
    return L"\"" + path + L"\"";
}

// The service's standard output and error: a file in the user's temporary folder, read here to
// see it listening or to say why it ended.
HANDLE CreateServiceLog(const std::wstring& path) {
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                       CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

std::string ReadLog(const std::wstring& path) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return {};
    }
    std::string text(4096, '\0');
    DWORD read = 0;
    ReadFile(file, text.data(), static_cast<DWORD>(text.size()), &read, nullptr);
    CloseHandle(file);
    text.resize(read);
    return text;
}

enum class ServiceStart { kListening, kEnded, kTimedOut };

// The service says "listening on ..." once its port is bound and listening.
ServiceStart WaitUntilListening(HANDLE service, const std::wstring& logPath) {
    for (DWORD waited = 0; waited < kListenWaitMs; waited += kLookEveryMs) {
        const bool ended = WaitForSingleObject(service, kLookEveryMs) == WAIT_OBJECT_0;
        if (ReadLog(logPath).find("listening on") != std::string::npos) {
            return ServiceStart::kListening;
        }
        if (ended) {
            return ServiceStart::kEnded;
        }
    }
    return ServiceStart::kTimedOut;
}

// The command line behind the launcher's own name, as it was typed.
std::wstring OwnArguments() {
    const wchar_t* line = GetCommandLineW();
    bool quoted = false;
    for (; *line != L'\0' && (quoted || (*line != L' ' && *line != L'\t')); ++line) {
        quoted = *line == L'"' ? !quoted : quoted;
    }
    return line;
}

std::wstring TempFolder() {
    std::wstring path(MAX_PATH + 1, L'\0');
    path.resize(GetTempPathW(static_cast<DWORD>(path.size()), path.data()));
    return path;
}

int Launch() {
    // The port the window's fetches go to, read as they read it.
    const int port = miyoutong::UrlPort(MIYOUTONG_SEARCH_HOST);
    const std::wstring portText = std::to_wstring(port);
    if (miyoutong::launcher::PortTaken(port)) {
        Say(L"端口 " + portText +
            L" 已被另一个程序占用，演示服务无法启动。\n"
            L"请先关闭占用它的程序（也许是另一个演示服务）再试。\n"
            L"什么也没有启动。");
        return 1;
    }
    ChildJob job;
    if (!job.Ready()) {
        Say(L"无法为演示服务建立作业对象：" + SystemMessage(GetLastError()));
        return 1;
    }
    const std::wstring folder = miyoutong::WideText(miyoutong::ExecutableDirectory());
    const std::wstring logPath = TempFolder() + L"miyoutong-demo-service.log";
    const HANDLE log = CreateServiceLog(logPath);
    if (log == INVALID_HANDLE_VALUE) {
        Say(L"无法写入演示服务的日志 " + logPath + L"：" + SystemMessage(GetLastError()));
        return 1;
    }
    DWORD error = 0;
    const HANDLE service =
        job.Start(Quoted(folder + L"\\miyoutong-demo-service.exe") + L" --port " + portText +
                      L" --data " + Quoted(folder + L"\\data.db") + OwnArguments(),
                  folder, log, true, &error);
    CloseHandle(log);
    if (service == nullptr) {
        Say(L"演示服务（miyoutong-demo-service.exe）无法启动：" + SystemMessage(error));
        return 1;
    }
    switch (WaitUntilListening(service, logPath)) {
        case ServiceStart::kListening:
            break;
        case ServiceStart::kEnded:
            Say(L"演示服务启动后就结束了：\n" + miyoutong::WideText(ReadLog(logPath)));
            CloseHandle(service);
            return 1;
        case ServiceStart::kTimedOut:
            Say(L"演示服务在 " + std::to_wstring(kListenWaitMs / 1000) + L" 秒内没有开始监听端口 " +
                portText + L"。");
            job.EndAll(service, kServiceEndWaitMs);
            CloseHandle(service);
            return 1;
    }
    // The window is not in the job: the browser it opens must outlive it.
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION program{};
    std::wstring line = Quoted(folder + L"\\miyoutong.exe");
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                        &startup, &program)) {
        Say(L"觅友通（miyoutong.exe）无法启动：" + SystemMessage(GetLastError()));
        job.EndAll(service, kServiceEndWaitMs);
        CloseHandle(service);
        return 1;
    }
    CloseHandle(program.hThread);
    WaitForSingleObject(program.hProcess, INFINITE);
    DWORD exitCode = 0;
    GetExitCodeProcess(program.hProcess, &exitCode);
    CloseHandle(program.hProcess);
    // The port is free again when this returns.
    job.EndAll(service, kServiceEndWaitMs);
    CloseHandle(service);
    return static_cast<int>(exitCode);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    WSADATA winsock{};
    WSAStartup(MAKEWORD(2, 2), &winsock);
    const int code = Launch();
    WSACleanup();
    return code;
}
