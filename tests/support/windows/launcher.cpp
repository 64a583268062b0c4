#include "support/launcher.h"

#include <windows.h>

#include <algorithm>
#include <mutex>

#include "platform/paths.h"
#include "platform/windows/wide_text.h"

namespace miyoutong::testing_support {

namespace {

HANDLE AsHandle(std::intptr_t handle) {
    return reinterpret_cast<HANDLE>(handle);
}

std::intptr_t AsInteger(HANDLE handle) {
    return reinterpret_cast<std::intptr_t>(handle);
}

// A path to a program as the system writes it; a bare name stays one, to be looked up.
std::wstring ProgramPath(const std::string& program) {
    if (program.find_first_of("/\\") == std::string::npos) {
        return WideText(program);
    }
    return FilePath(program).make_preferred().native();
}

// One argument as the C runtime (and CommandLineToArgvW) reads it back: in quotes when it holds
// white space or quotes; backslashes are doubled only before a quote, a written one or the
// closing one.
std::wstring Quoted(const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        return argument;
    }
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, L'\\');
    quoted += L'"';
    return quoted;
}

// The program's own name takes no escapes: it ends at its closing quote.
std::wstring CommandLine(const std::wstring& program, const std::vector<std::string>& args) {
    std::wstring line = L"\"" + program + L"\"";
    for (const std::string& argument : args) {
        line += L' ';
        line += Quoted(WideText(argument));
    }
    return line;
}

bool SameName(const std::wstring& first, const std::wstring& second) {
    return CompareStringOrdinal(first.c_str(), static_cast<int>(first.size()), second.c_str(),
                                static_cast<int>(second.size()), TRUE) == CSTR_EQUAL;
}

// The parent's environment with `added` replacing the entries of the same names (in any case,
// as Windows compares them), as one block of NUL-ended entries.
std::wstring EnvironmentBlock(const std::vector<std::string>& added) {
    std::vector<std::wstring> extra;
    for (const std::string& entry : added) {
        extra.push_back(WideText(entry));
    }
    std::wstring block;
    wchar_t* own = GetEnvironmentStringsW();
    for (const wchar_t* entry = own; *entry != L'\0'; entry += wcslen(entry) + 1) {
        const std::wstring text(entry);
        // The current folders of the drives are kept under names that start with '=' ("=C:").
        const std::wstring name = text.substr(0, text.find(L'=', 1) + 1);
        if (std::none_of(extra.begin(), extra.end(), [&name](const std::wstring& other) {
                return SameName(other.substr(0, name.size()), name);
            })) {
            block += text;
            block += L'\0';
        }
    }
    FreeEnvironmentStringsW(own);
    for (const std::wstring& entry : extra) {
        block += entry;
        block += L'\0';
    }
    block += L'\0';
    return block;
}

// The handles a child gets are inheritable, and every child started with inherited handles
// would get them all: children start one at a time, and each one's handles are closed in the
// parent before the next starts.
std::mutex startLock;

SECURITY_ATTRIBUTES Inheritable() {
    return SECURITY_ATTRIBUTES{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
}

HANDLE OpenInheritable(const std::string& path, DWORD access, DWORD disposition) {
    SECURITY_ATTRIBUTES inherit = Inheritable();
    return CreateFileW(FilePath(path).c_str(), access,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
                       disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The child's ends of its standard streams, closed in the parent once it has started.
struct ChildEnds {
    HANDLE in = INVALID_HANDLE_VALUE;
    HANDLE out = INVALID_HANDLE_VALUE;
    HANDLE err = INVALID_HANDLE_VALUE;

    ~ChildEnds() {
        for (const HANDLE handle : {in, out, err}) {
            if (handle != INVALID_HANDLE_VALUE && handle != nullptr) {
                CloseHandle(handle);
            }
        }
    }
    bool Complete() const {
        return in != INVALID_HANDLE_VALUE && out != INVALID_HANDLE_VALUE &&
               err != INVALID_HANDLE_VALUE;
    }
};

// The parent's own standard error, as a handle of the child's; none when the parent has none.
HANDLE InheritedStandardError() {
    const HANDLE own = GetStdHandle(STD_ERROR_HANDLE);
    HANDLE copy = nullptr;
    if (own != nullptr && own != INVALID_HANDLE_VALUE) {
        DuplicateHandle(GetCurrentProcess(), own, GetCurrentProcess(), &copy, 0, TRUE,
                        DUPLICATE_SAME_ACCESS);
    }
    return copy;
}

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const ChildStreams& streams,
                           const std::vector<std::string>& environment) {
    const std::wstring path = ProgramPath(program);
    std::wstring commandLine = CommandLine(path, args);
    std::wstring block = EnvironmentBlock(environment);
    const std::wstring folder = streams.dir.empty() ? L"" : FilePath(streams.dir).native();

    const std::lock_guard lock(startLock);
    ChildEnds ends;
    ends.in =
        OpenInheritable(streams.in.empty() ? kNullDevice : streams.in, GENERIC_READ, OPEN_EXISTING);
    HANDLE readEnd = INVALID_HANDLE_VALUE;
    if (streams.out.empty()) {
        SECURITY_ATTRIBUTES inherit = Inheritable();
        if (CreatePipe(&readEnd, &ends.out, &inherit, 0)) {
            SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
        }
        if (streams.readerGone && readEnd != INVALID_HANDLE_VALUE) {
            CloseHandle(readEnd);
            readEnd = INVALID_HANDLE_VALUE;
        }
    } else {
        ends.out = OpenInheritable(streams.out, GENERIC_WRITE, CREATE_ALWAYS);
    }
    ends.err = streams.err.empty() ? InheritedStandardError()
                                   : OpenInheritable(streams.err, GENERIC_WRITE, CREATE_ALWAYS);
    if (!ends.Complete()) {
        if (readEnd != INVALID_HANDLE_VALUE) {
            CloseHandle(readEnd);
        }
        return;
    }

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = ends.in;
    startup.hStdOutput = ends.out;
    startup.hStdError = ends.err;
    PROCESS_INFORMATION started{};
    const bool ok =
        CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE,
                       CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW, block.data(),
                       folder.empty() ? nullptr : folder.c_str(), &startup, &started) != 0;
    if (!ok) {
        if (readEnd != INVALID_HANDLE_VALUE) {
            CloseHandle(readEnd);
        }
        return;
    }
    CloseHandle(started.hThread);
    process_ = AsInteger(started.hProcess);
    if (readEnd != INVALID_HANDLE_VALUE) {
        output_ = AsInteger(readEnd);
    }
}

ChildProcess::~ChildProcess() {
    if (Started() && !reaped_) {
        Kill();
    }
    CloseOutput();
    if (process_ != kNone) {
        CloseHandle(AsHandle(process_));
    }
}

void ChildProcess::CloseOutput() {
    if (output_ != kNone) {
        CloseHandle(AsHandle(output_));
        output_ = kNone;
    }
}

std::string ChildProcess::ReadLine() {
    std::string line;
    char c = 0;
    DWORD got = 0;
    while (output_ != kNone && ReadFile(AsHandle(output_), &c, 1, &got, nullptr) && got == 1 &&
           c != '\n') {
        line += c;
    }
    return line;
}

std::string ChildProcess::ReadAll() {
    std::string all;
    char buffer[65536];
    DWORD got = 0;
    while (output_ != kNone && ReadFile(AsHandle(output_), buffer, sizeof buffer, &got, nullptr) &&
           got > 0) {
        all.append(buffer, got);
    }
    return all;
}

int ChildProcess::Wait() {
    return *WaitFor(std::chrono::milliseconds(INFINITE));
}

std::optional<int> ChildProcess::WaitFor(std::chrono::milliseconds bound) {
    if (Started() && !reaped_) {
        const auto ms = static_cast<DWORD>(std::clamp<long long>(bound.count(), 0, INFINITE));
        if (WaitForSingleObject(AsHandle(process_), ms) == WAIT_TIMEOUT) {
            return std::nullopt;
        }
        DWORD code = 0;
        reaped_ = true;
        exitCode_ =
            !killed_ && GetExitCodeProcess(AsHandle(process_), &code) ? static_cast<int>(code) : -1;
    }
    return exitCode_;
}

void ChildProcess::Signal(int) {
    if (Started() && !reaped_) {
        killed_ = true;
        TerminateProcess(AsHandle(process_), 1);
    }
}

int ChildProcess::Kill() {
    Signal(0);
    return Wait();
}

}  // namespace miyoutong::testing_support
