/*
 * Reports two descriptors as the same terminal when both are terminals and fstat gives both the
 * same device number.
 */
#include "cli/terminal.h"

#include <sys/stat.h>
#include <unistd.h>

namespace miyoutong::cli {

bool SameTerminal(int first, int second) {
    struct stat a = {}, b = {};
    return ::isatty(first) != 0 && ::isatty(second) != 0 && ::fstat(first, &a) == 0 &&
           ::fstat(second, &b) == 0 && a.st_rdev == b.st_rdev;
}

}  // namespace miyoutong::cli
