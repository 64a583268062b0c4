// miyoutong-demo.exe: starts the demo service hidden on the program's search port with the
// folder's data.db, waits until it listens, starts miyoutong.exe and ends the service when the
// window closes. The service runs in a job that dies with this process, so it never outlives the
// window, also when this launcher is killed. Its own arguments, if any, go to the service
// (miyoutong-demo.exe --latency-ms 50). One launcher runs at a time: a second double-click while
// the first is starting says so and starts nothing.

// winsock2.h before windows.h, which would bring the older winsock.h.
#include <winsock2.h>

#include <windows.h>

#include <cwchar>
#include <string>

#include "platform/paths.h"
#include "platform/system_error.h"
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

constexpr std::size_t kLogTailBytes = 2048;

void Say(const std::wstring& text, UINT icon = MB_ICONERROR) {
    MessageBoxW(nullptr, text.c_str(), kCaption, MB_OK | icon);
}

std::wstring SystemMessage(DWORD error) {
    return miyoutong::WideText(miyoutong::SystemErrorOf(static_cast<long>(error)).message);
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

// The log's last `bytes` bytes (all of it when shorter), from the start of a line.
std::string ReadLog(const std::wstring& path, std::size_t bytes = 4096) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return {};
    }
    LARGE_INTEGER size{};
    GetFileSizeEx(file, &size);
    const LONGLONG skip = size.QuadPart > static_cast<LONGLONG>(bytes)
                              ? size.QuadPart - static_cast<LONGLONG>(bytes)
                              : 0;
    LARGE_INTEGER offset{};
    offset.QuadPart = skip;
    SetFilePointerEx(file, offset, nullptr, FILE_BEGIN);
    std::string text(bytes, '\0');
    DWORD read = 0;
    ReadFile(file, text.data(), static_cast<DWORD>(text.size()), &read, nullptr);
    CloseHandle(file);
    text.resize(read);
    if (skip > 0) {
        const std::size_t lineStart = text.find('\n');
        text.erase(0, lineStart == std::string::npos ? 0 : lineStart + 1);
    }
    return text;
}

// What a service that ended before it listened left behind: its exit code, and its last lines
// or a hint when it wrote nothing (a DLL missing from a partly unpacked folder ends a program
// before its first line).
std::wstring EarlyEndText(HANDLE service, const std::wstring& logPath) {
    DWORD code = 0;
    GetExitCodeProcess(service, &code);
    wchar_t hex[16];
    swprintf(hex, 16, L"0x%08X", static_cast<unsigned>(code));
    std::wstring text = L"演示服务启动后就结束了（退出码 " +
                        (code >= 0xC0000000u ? std::wstring(hex) : std::to_wstring(code)) + L"）。";
    const std::string tail = ReadLog(logPath, kLogTailBytes);
    if (tail.empty()) {
        text += L"\n它没有留下任何输出。";
    } else {
        text += L"\n它最后写下的是：\n" + miyoutong::WideText(tail);
    }
    if (code >= 0xC0000000u) {
        text += L"\n这通常表示文件夹里缺少文件（例如某个 DLL）：请把 zip 文件完整地重新解压一次。";
    }
    return text + L"\n日志：" + logPath;
}

// Held while this launcher runs: a second one finds it and starts nothing. Per port, as the port
// is what two demo services would fight over.
bool FirstLauncher(const std::wstring& portText) {
    const std::wstring name = L"Local\\miyoutong-demo-launcher-" + portText;
    const HANDLE held = CreateMutexW(nullptr, TRUE, name.c_str());
    return held != nullptr && GetLastError() != ERROR_ALREADY_EXISTS;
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
    if (!FirstLauncher(portText)) {
        Say(L"觅友通已经在启动或运行了，不用再次双击。\n"
            L"请稍候，它的窗口马上就会出现（或者已经在任务栏里）。",
            MB_ICONINFORMATION);
        return 1;
    }
    const miyoutong::launcher::PortCheck check = miyoutong::launcher::CheckPort(port);
    switch (check.result) {
        case miyoutong::launcher::PortCheck::Result::Free:
            break;
        case miyoutong::launcher::PortCheck::Result::Taken:
            Say(L"端口 " + portText +
                L" 已被另一个程序占用，演示服务无法启动。\n"
                L"请先关闭占用它的程序（也许是另一个演示服务）再试。\n"
                L"什么也没有启动。");
            return 1;
        case miyoutong::launcher::PortCheck::Result::Refused:
            Say(L"演示服务无法使用端口 " + portText + L"：" +
                miyoutong::WideText(check.error.message) + L"\n什么也没有启动。");
            return 1;
    }
    ChildJob job;
    if (!job.Ready()) {
        Say(L"无法为演示服务建立作业对象：" + SystemMessage(GetLastError()));
        return 1;
    }
    const std::wstring folder = miyoutong::WideText(miyoutong::ExecutableDirectory());
    // A log of this launch's own: a second launcher must not truncate the first one's.
    const std::wstring logPath = TempFolder() + L"miyoutong-demo-service-" +
                                 std::to_wstring(GetCurrentProcessId()) + L".log";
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
            Say(EarlyEndText(service, logPath));
            CloseHandle(service);
            return 1;
        case ServiceStart::kTimedOut:
            Say(L"演示服务在 " + std::to_wstring(kListenWaitMs / 1000) + L" 秒内没有开始监听端口 " +
                portText + L"。\n日志：" + logPath);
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
    // The run went well: its log has nothing to tell anyone.
    DeleteFileW(logPath.c_str());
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
