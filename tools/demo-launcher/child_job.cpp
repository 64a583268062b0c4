/*
 * Wraps one job object whose processes are killed when its handle closes. The constructor builds
 * it and the destructor closes it. Start launches each child suspended, puts it in the job, and
 * only then lets it run. EndAll terminates the whole job at once. If setup fails, job_ is left
 * null, which Ready reports.
 */
#include "tools/demo-launcher/child_job.h"

#include <vector>

namespace miyoutong::launcher {

ChildJob::ChildJob() {
    job_ = CreateJobObjectW(nullptr, nullptr);
    if (job_ == nullptr) {
        return;
    }
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    // Without this flag, closing the handle in the destructor would leave the children running.
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!SetInformationJobObject(job_, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
        CloseHandle(job_);
        job_ = nullptr;
    }
}

ChildJob::~ChildJob() {
    if (job_ != nullptr) {
        CloseHandle(job_);
    }
}

HANDLE ChildJob::Start(const std::wstring& commandLine, const std::wstring& folder, HANDLE output,
                       bool hidden, DWORD* error) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (output != nullptr) {
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = nullptr;
        startup.hStdOutput = output;
        startup.hStdError = output;
    }
    // CreateProcessW may write into its command-line argument, so it gets a writable,
    // null-terminated copy rather than the const string.
    std::vector<wchar_t> line(commandLine.begin(), commandLine.end());
    line.push_back(L'\0');
    PROCESS_INFORMATION process{};
    // Suspended until it is in the job, so that not even its first instruction runs outside.
    const DWORD flags =
        CREATE_SUSPENDED | CREATE_UNICODE_ENVIRONMENT | (hidden ? CREATE_NO_WINDOW : 0);
    // Handles are inherited only when an output handle is given, and that handle must itself be
    // inheritable for the child to use it.
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, output != nullptr, flags, nullptr,
                        folder.c_str(), &startup, &process)) {
        *error = GetLastError();
        return nullptr;
    }
    if (!AssignProcessToJobObject(job_, process.hProcess)) {
        *error = GetLastError();
        // The child is still suspended here, so ending it means it never ran any code outside the
        // job.
        TerminateProcess(process.hProcess, 1);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        return nullptr;
    }
    ResumeThread(process.hThread);
    CloseHandle(process.hThread);
    return process.hProcess;
}

void ChildJob::EndAll(HANDLE process, DWORD waitMs) {
    TerminateJobObject(job_, 0);
    if (process != nullptr) {
        WaitForSingleObject(process, waitMs);
    }
}

}  // namespace miyoutong::launcher
