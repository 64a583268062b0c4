#include "cli/options.h"

#include <CLI/CLI.hpp>
#include <charconv>

#include "search/option_lists.h"
#include "text/text.h"

namespace miyoutong::cli {

namespace {

// An item value: a whole decimal integer that fits an int, optionally negative.
bool ParseItemValue(std::string_view text, int& value) {
    if (text.empty() || text.front() == '+') {
        return false;
    }
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// "1 未婚, 3 离异, 4 丧偶" from a stored list, its "请选择" item left out.
std::string StoredItems(Control list) {
    std::string text;
    for (const StoredOptionList& stored : StoredOptionLists()) {
        if (stored.list != list) {
            continue;
        }
        for (const OptionItem& item : stored.items) {
            if (item.value < 0) {
                continue;
            }
            text += (text.empty() ? "" : ", ") + std::to_string(item.value) + " " +
                    std::string(item.text);
        }
    }
    return text;
}

CLI::Option* AddItemOption(CLI::App& command, const std::string& name, int& target,
                           const std::string& description, bool required = false) {
    return command
        .add_option_function<std::string>(
            name,
            [&target, name](const std::string& value) {
                if (!ParseItemValue(value, target)) {
                    throw CLI::ValidationError(name,
                                               "needs an integer item value, got '" + value + "'");
                }
            },
            required ? description : description + " (default -1: any)")
        ->type_name("V")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast)
        ->required(required);
}

}  // namespace

SearchCriteria CriteriaOptions::ToCriteria() const {
    return {DecimalText(gender),    DecimalText(agebegin),
            DecimalText(ageend),    RegionValue(startRegion, endRegion),
            DecimalText(marriage),  DecimalText(salary),
            DecimalText(education), DecimalText(h1),
            DecimalText(h2)};
}

void AddCriteriaOptions(CLI::App& command, CriteriaOptions& criteria, bool genderRequired) {
    AddItemOption(command, "--gender", criteria.gender,
                  "gender: " + StoredItems(Control::组合框_性别), genderRequired);
    AddItemOption(command, "--agebegin", criteria.agebegin, "lowest age: 18 to 99");
    AddItemOption(command, "--ageend", criteria.ageend, "highest age: 18 to 99");
    AddItemOption(command, "--start-region", criteria.startRegion,
                  "start region: item values as 'miyoutong-cli regions' lists them (lines 1)");
    AddItemOption(command, "--end-region", criteria.endRegion,
                  "end region of the start region (lines 2 of 'miyoutong-cli regions')");
    AddItemOption(command, "--marriage", criteria.marriage,
                  "marital status: " + StoredItems(Control::组合框_婚姻状况));
    AddItemOption(command, "--salary", criteria.salary,
                  "monthly income: " + StoredItems(Control::组合框_月收入));
    AddItemOption(command, "--education", criteria.education,
                  "education: " + StoredItems(Control::组合框_教育程度));
    AddItemOption(command, "--h1", criteria.h1, "lowest height in cm: 129 to 210");
    AddItemOption(command, "--h2", criteria.h2, "highest height in cm: 129 to 210");
}

void AddHostOption(CLI::App& command, std::string& host, bool required) {
    CLI::Option* option =
        command
            .add_option("--host", host,
                        "the search service as HOST[:PORT]; a leading http:// is dropped")
            ->type_name("HOST[:PORT]");
    if (required) {
        option->required();
    }
}

std::string NormalizeHost(std::string& host) {
    if (host.starts_with("http://")) {
        host.erase(0, 7);
        if (host.ends_with('/')) {
            host.pop_back();
        }
    } else if (const size_t scheme = host.find("://"); scheme != std::string::npos) {
        return "--host: the service is reached over http only, not '" + host.substr(0, scheme) +
               "'";
    }
    if (host.empty()) {
        return "--host needs a host name or address";
    }
    if (host.find_first_of("/?# \t") != std::string::npos) {
        return "--host takes HOST[:PORT] only, not '" + host + "'";
    }
    return {};
}

}  // namespace miyoutong::cli
