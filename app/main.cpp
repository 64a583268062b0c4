#include <curl/curl.h>

#include <QApplication>

#include "app/program.h"

int main(int argc, char** argv) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    // Qt acts on options of its own (-stylesheet, -reverse, -qwindowtitle ...) found on the
    // command line; the program takes nothing from it, so Qt sees the program's name alone.
    char fallbackName[] = "miyoutong";
    char* qtArgv[] = {argc > 0 && argv[0] != nullptr ? argv[0] : fallbackName, nullptr};
    int qtArgc = 1;
    QApplication application(qtArgc, qtArgv);
    const int code = miyoutong::StartProgram();
    curl_global_cleanup();
    return code;
}
