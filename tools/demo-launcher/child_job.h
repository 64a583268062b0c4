#pragma once

// Child processes bound to this one through a job object that kills them when its last handle
// closes: when we end, however we end (even killed), they end with us. Only what must not outlive
// us goes in: a program in the job would take the browser it opens down with it.

#include <windows.h>

#include <string>

namespace miyoutong::launcher {

class ChildJob {
public:
    ChildJob();
    ~ChildJob();
    ChildJob(const ChildJob&) = delete;
    ChildJob& operator=(const ChildJob&) = delete;

    bool Ready() const { return job_ != nullptr; }

    // Starts `commandLine` in `folder`, already inside the job (it runs no code outside it).
    // `output`: the child's standard output and error, or nullptr. `hidden`: no console window.
    // Returns the process handle (ours to close), or nullptr with `error` set.
    HANDLE Start(const std::wstring& commandLine, const std::wstring& folder, HANDLE output,
                 bool hidden, DWORD* error);

    // Ends every process of the job and waits (at most `waitMs`) until `process` is gone.
    void EndAll(HANDLE process, DWORD waitMs);

private:
    HANDLE job_ = nullptr;
};

}  // namespace miyoutong::launcher
