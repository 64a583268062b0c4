#include <CLI/CLI.hpp>
#include <memory>
#include <string>

#include "cli/command.h"
#include "common/program_directory.h"
#include "controls/memory_control_surface.h"
#include "regions/catalogue/region_catalogue.h"
#include "text/gbk.h"

namespace miyoutong::cli {

// Runs the program's own fills on a window held in memory, so the lists printed are the lists the
// program shows: the start list ("1", name, item value), then the end list of every start item in
// list order ("2", start item value, name, item value).
CommandRun DefineRegions(CLI::App& command) {
    auto path = std::make_shared<std::string>();
    command.add_option("FILE", *path, "region database (default data.db beside the program)");
    return [path] {
        const std::string file =
            path->empty() ? JoinPath(ExecutableDirectory(), kRegionDatabaseFileName) : *path;
        RegionCatalogue catalogue;
        if (!catalogue.Database().Open(file, std::string(kRegionDatabasePassword))) {
            return Failure(file + ": " + catalogue.Database().Failure());
        }
        MemoryControlSurface controls;
        catalogue.FillStartRegions(controls);
        const Control start = Control::组合框_起始地区;
        const Control end = Control::组合框_结束地区;
        const int startCount = controls.ComboItemCount(start);
        std::string out;
        for (int i = 0; i < startCount; ++i) {
            out += "1\t" + GbkToUtf8(controls.ComboItemText(start, i)) + '\t' +
                   std::to_string(controls.ComboItemValue(start, i)) + '\n';
        }
        for (int i = 0; i < startCount; ++i) {
            controls.ComboSelect(start, i);
            catalogue.FillEndRegions(controls);
            const std::string startValue = std::to_string(controls.ComboItemValue(start, i));
            for (int j = 0; j < controls.ComboItemCount(end); ++j) {
                out += "2\t" + startValue + '\t' + GbkToUtf8(controls.ComboItemText(end, j)) +
                       '\t' + std::to_string(controls.ComboItemValue(end, j)) + '\n';
            }
        }
        return WriteOut(stdout, out) ? kSuccess : kFailure;
    };
}

}  // namespace miyoutong::cli
