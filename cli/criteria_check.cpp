/*
 * Checks search criteria against the lists the window would offer, filled into an in-memory
 * control surface, and reports the first value not offered as a usage error naming the option and
 * the values the list holds. Gender, ages, marriage, salary, education and heights are checked
 * against the stored and generated lists; the regions only when either is set, against the region
 * database. A database that cannot be opened is a plain failure, not a usage error.
 */
#include "cli/criteria_check.h"

#include "cli/command.h"
#include "common/program_directory.h"
#include "controls/memory_control_surface.h"
#include "regions/catalogue/region_catalogue.h"
#include "search/option_lists.h"
#include "text/gbk.h"
#include "text/text.h"

namespace miyoutong::cli {

namespace {

struct CriteriaCheck {
    int exitCode = kSuccess;  // kSuccess, kUsageError or kFailure
    std::string message;
};

// The first item holding value, or -1 when none does, an empty list included.
int IndexOfValue(ControlSurface& lists, Control list, int value) {
    for (int i = 0; i < lists.ComboItemCount(list); ++i) {
        if (lists.ComboItemValue(list, i) == value) {
            return i;
        }
    }
    return -1;
}

// "-1 (any), 18 to 99" or "0 男, 1 女": runs of items named by their own number are shortened.
std::string ItemsText(ControlSurface& lists, Control list, bool withAny) {
    std::string text;
    const int count = lists.ComboItemCount(list);
    for (int i = 0; i < count; ++i) {
        const int value = lists.ComboItemValue(list, i);
        // -1 is the "any" item, left out where any is not accepted.
        if (value == -1 && !withAny) {
            continue;
        }
        const std::string name = GbkToUtf8(lists.ComboItemText(list, i));
        text += text.empty() ? "" : ", ";
        if (name != DecimalText(value)) {
            // An item named other than by its number reads "value name"; -1 reads "-1 (any)"
            // whatever its text.
            text += DecimalText(value) + " " + (value == -1 ? "(any)" : name);
            continue;
        }
        // The run grows while the next item's value is one more and its name is its number: items
        // 18, 19, …, 99 give "18 to 99"; a lone item gives just its name.
        int last = i;
        while (last + 1 < count && lists.ComboItemValue(list, last + 1) == value + (last + 1 - i) &&
               GbkToUtf8(lists.ComboItemText(list, last + 1)) ==
                   DecimalText(lists.ComboItemValue(list, last + 1))) {
            ++last;
        }
        text += last > i ? name + " to " + DecimalText(lists.ComboItemValue(list, last)) : name;
        // The loop's ++i then moves past the run.
        i = last;
    }
    return text;
}

CriteriaCheck NotInList(std::string_view option, int value, std::string_view what,
                        const std::string& items) {
    return {kUsageError, std::string(option) + " " + DecimalText(value) + " is not " +
                             std::string(what) + "; the window offers " + items};
}

struct ListedOption {
    const char* name;
    Control list;
    int CriteriaOptions::*value;
};

// Member pointers let one loop check each listed option; this order decides which error is
// reported first.
constexpr ListedOption kListedOptions[] = {
    {"--agebegin", Control::组合框_起始年龄, &CriteriaOptions::agebegin},
    {"--ageend", Control::组合框_结束年龄, &CriteriaOptions::ageend},
    {"--marriage", Control::组合框_婚姻状况, &CriteriaOptions::marriage},
    {"--salary", Control::组合框_月收入, &CriteriaOptions::salary},
    {"--education", Control::组合框_教育程度, &CriteriaOptions::education},
    {"--h1", Control::组合框_起始身高, &CriteriaOptions::h1},
    {"--h2", Control::组合框_结束身高, &CriteriaOptions::h2},
};

// The end region must be one the window lists once the start region is chosen: the regions of
// that start region, 不限 where the list has it.
CriteriaCheck CheckRegions(const CriteriaOptions& criteria) {
    // The same file the regions command opens by default, beside the program.
    const std::string file = criteria.regionDatabase.empty()
                                 ? JoinPath(ExecutableDirectory(), kRegionDatabaseFileName)
                                 : criteria.regionDatabase;
    RegionCatalogue catalogue;
    if (!catalogue.Database().Open(file, std::string(kRegionDatabasePassword))) {
        return {kFailure, file + ": " + catalogue.Database().Failure() +
                              " (the regions are checked against it; --region-db FILE names "
                              "another)"};
    }
    MemoryControlSurface lists;
    catalogue.FillStartRegions(lists);
    const Control start = Control::组合框_起始地区;
    const Control end = Control::组合框_结束地区;
    const int startIndex = IndexOfValue(lists, start, criteria.startRegion);
    if (startIndex < 0) {
        return NotInList("--start-region", criteria.startRegion, "a start region",
                         ItemsText(lists, start, true));
    }
    // Selecting the start item and filling the end list reproduces what the window lists after
    // that choice.
    lists.ComboSelect(start, startIndex);
    catalogue.FillEndRegions(lists);
    // An empty end list has no selection, which reads as -1.
    if (lists.ComboItemCount(end) == 0 ? criteria.endRegion == -1
                                       : IndexOfValue(lists, end, criteria.endRegion) >= 0) {
        return {};
    }
    const std::string startName =
        DecimalText(criteria.startRegion) + " " + GbkToUtf8(lists.ComboItemText(start, startIndex));
    // An end of -1 against a non-empty list lacking the 不限 item.
    if (criteria.endRegion == -1) {
        return {kUsageError, "--start-region " + startName +
                                 " has no end region 不限: give "
                                 "--end-region, one of " +
                                 ItemsText(lists, end, true)};
    }
    return NotInList("--end-region", criteria.endRegion,
                     "an end region of start region " + startName, ItemsText(lists, end, true));
}

// Gender is checked first; when required, -1 is refused even where the list holds it, and the
// accepted items are then listed without the any item.
CriteriaCheck Check(const CriteriaOptions& criteria, bool genderRequired) {
    MemoryControlSurface lists;
    FillStoredOptionLists(lists);
    FillAgeLists(lists);
    FillHeightLists(lists);
    const Control gender = Control::组合框_性别;
    if (IndexOfValue(lists, gender, criteria.gender) < 0 ||
        (genderRequired && criteria.gender == -1)) {
        return NotInList("--gender", criteria.gender, "in the gender list",
                         ItemsText(lists, gender, !genderRequired));
    }
    for (const ListedOption& option : kListedOptions) {
        const int value = criteria.*option.value;
        if (IndexOfValue(lists, option.list, value) < 0) {
            return NotInList(option.name, value, "in its list",
                             ItemsText(lists, option.list, true));
        }
    }
    // With both at -1 the region database is never opened, so no database file is needed.
    if (criteria.startRegion == -1 && criteria.endRegion == -1) {
        return {};  // 不限 and 不限: what the window shows before any region is read
    }
    return CheckRegions(criteria);
}

}  // namespace

// A usage error goes out with the command's name, any other failure as a plain failure.
int CheckCriteria(std::string_view command, const CriteriaOptions& criteria, bool genderRequired) {
    const CriteriaCheck check = Check(criteria, genderRequired);
    if (check.exitCode == kUsageError) {
        return UsageError(command, check.message);
    }
    return check.exitCode == kSuccess ? kSuccess : Failure(check.message);
}

}  // namespace miyoutong::cli
