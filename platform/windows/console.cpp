#include "platform/console.h"

// shellapi.h needs windows.h before it.
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/windows/wide_text.h"

namespace miyoutong {

namespace {

std::atomic<InterruptHandler> interruptHandler{nullptr};
std::atomic<bool> interrupted{false};
std::atomic<UINT> codePageBefore{0};       // 0 until the console's code page was changed
std::atomic<HANDLE> modeChanged{nullptr};  // the console output whose mode was changed
std::atomic<DWORD> modeBefore{0};

// The console belongs to whoever started the program: it gets its code page and its mode back.
void RestoreConsole() {
    if (const UINT before = codePageBefore.exchange(0); before != 0) {
        SetConsoleOutputCP(before);
    }
    if (const HANDLE handle = modeChanged.exchange(nullptr); handle != nullptr) {
        SetConsoleMode(handle, modeBefore.load());
    }
}

void RestoreConsoleAtExit() {
    static std::atomic<bool> registered{false};
    if (!registered.exchange(true)) {
        std::atexit(RestoreConsole);
    }
}

// Runs on a thread the system starts. TRUE: handled, the process goes on; FALSE: the system's
// default, which ends the process.
BOOL WINAPI OnConsoleEvent(DWORD event) {
    const InterruptHandler handler = interruptHandler.load();
    if (handler == nullptr || interrupted.exchange(true)) {
        RestoreConsole();  // the system's default ends the process without exit handlers
        return FALSE;
    }
    handler(event == CTRL_C_EVENT ? 130 : 143);
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
        // The process ends when this returns: give the command its moment to finish cleanly.
        Sleep(INFINITE);
    }
    return TRUE;
}

}  // namespace

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr || count != argc) {
        if (wide != nullptr) {
            LocalFree(wide);
        }
        return std::vector<std::string>(argv, argv + argc);
    }
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i) {
        arguments.push_back(Utf8Text(wide[i]));
    }
    LocalFree(wide);
    return arguments;
}

void PrepareStandardStreams() {
    const UINT before = GetConsoleOutputCP();
    if (before != 0 && before != CP_UTF8 && SetConsoleOutputCP(CP_UTF8)) {
        codePageBefore.store(before);
        RestoreConsoleAtExit();
    }
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    _setmode(_fileno(stdin), _O_BINARY);
}

bool IsTerminal(int fd) {
    DWORD mode = 0;
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

// Every console handle of a process is the one console it is attached to.
bool SameTerminal(int first, int second) {
    return IsTerminal(first) && IsTerminal(second);
}

int TerminalColumns(int fd) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    if (!IsTerminal(fd) || GetConsoleScreenBufferInfo(handle, &info) == 0) {
        return 0;
    }
    return info.srWindow.Right - info.srWindow.Left + 1;
}

bool TerminalTakesLineClear(int fd) {
    DWORD mode = 0;
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    if (handle == INVALID_HANDLE_VALUE || GetConsoleMode(handle, &mode) == 0) {
        return false;
    }
    if ((mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0) {
        return true;
    }
    if (SetConsoleMode(handle, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) == 0) {
        return false;
    }
    HANDLE none = nullptr;
    if (modeChanged.compare_exchange_strong(none, handle)) {
        modeBefore.store(mode);
        RestoreConsoleAtExit();
    }
    return true;
}

// The C library reports a closed pipe as EINVAL; the system's own error tells (Windows says
// ERROR_NO_DATA, Wine ERROR_PIPE_NOT_CONNECTED).
bool OutputReaderGone(int error) {
    const DWORD cause = GetLastError();
    return error == EPIPE || cause == ERROR_NO_DATA || cause == ERROR_BROKEN_PIPE ||
           cause == ERROR_PIPE_NOT_CONNECTED;
}

// Windows has no SIGPIPE: a write to a closed pipe already fails with an error.
void CatchInterrupts(InterruptHandler handler) {
    interruptHandler.store(handler);
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

}  // namespace miyoutong
