// file_holder PATH MILLISECONDS: holds PATH open as a virus scanner or the search indexer does,
// sharing reads only (no FILE_SHARE_DELETE, so the file cannot be replaced meanwhile), says
// "held" once it holds it, and lets go after MILLISECONDS.

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/windows/wide_text.h"

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) {
        std::fputs("usage: file_holder PATH MILLISECONDS\n", stderr);
        return 2;
    }
    const HANDLE file = CreateFileW(argv[1], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "file_holder: cannot open %s\n", miyoutong::Utf8Text(argv[1]).c_str());
        return 1;
    }
    _setmode(_fileno(stdout), _O_BINARY);  // "held\n", no carriage return
    std::puts("held");
    std::fflush(stdout);
    Sleep(static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 10)));
    CloseHandle(file);
    return 0;
}
