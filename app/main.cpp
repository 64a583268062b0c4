#include <curl/curl.h>

#include <QApplication>
#include <cstdio>

#include "app/program.h"
#include "text/gbk.h"

int main(int argc, char** argv) {
    if (!miyoutong::GbkConverterAvailable()) {
        // UTF-8 as it stands in the source: no conversion is needed to say it.
        std::fputs(
            "觅友通：C 库没有代码页 936（GBK）的转换器，无法显示中文。\n"
            "miyoutong: the C library has no converter for code page 936 (GBK), so no Chinese "
            "text could be shown. Install the C library's character set converters (gconv "
            "modules) and start the program again.\n",
            stderr);
        return 1;
    }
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
