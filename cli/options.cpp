/*
 * Builds the options the commands share. Each one is added as a string option whose callback
 * checks the text and writes the parsed value into a field the caller owns. When the text does not
 * fit, the callback throws CLI::ValidationError with a message naming the option. The criteria
 * options fill a CriteriaOptions, whose ToCriteria turns the item values into a SearchCriteria;
 * the help lines for the list criteria are built from the stored option lists. --host is stored as
 * given, and NormalizeHost checks and trims it afterwards.
 */
#include "cli/options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>

#include "search/option_lists.h"
#include "text/text.h"

namespace miyoutong::cli {

namespace {

// An item value: a whole decimal integer that fits an int, optionally negative.
bool ParseItemValue(std::string_view text, int& value) {
    // An empty text is refused before from_chars, which accepts a leading '-' for negative values.
    if (text.empty() || text.front() == '+') {
        return false;
    }
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A partial match such as "3a", and a value past int (result_out_of_range), are both refused.
    return error == std::errc() && end == text.data() + text.size();
}

// "1 未婚, 3 离异, 4 丧偶" from a stored list, its "请选择" item left out.
std::string StoredItems(Control list) {
    // Every stored list for this control adds to the text. An item with a value of 0 or more
    // counts as a choice.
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

// `target` is captured by reference and must outlive the parse. It keeps its -1 unless the option
// is given, so the "-1: any" default is shown only on optional options.
CLI::Option* AddItemOption(CLI::App& command, const std::string& name, int& target,
                           const std::string& description, bool required = false) {
    return command
        .add_option_function<std::string>(
            name,
            [&target, name](const std::string& value) {
                if (!ParseItemValue(value, target)) {
                    throw CLI::ValidationError(
                        name + " takes an item value (a whole number), not '" + value + "'");
                }
            },
            required ? description : description + " (default -1: any)")
        ->type_name("V")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast)
        ->required(required);
}

// Joins the choices as "a, b or c": {"tsv", "json"} gives "tsv or json", a single choice stands
// alone, and none gives an empty text.
std::string OneOf(const std::vector<std::string>& choices) {
    std::string text;
    for (size_t i = 0; i < choices.size(); ++i) {
        text += (i == 0 ? "" : i + 1 == choices.size() ? " or " : ", ") + choices[i];
    }
    return text;
}

// "--jobs" of "--jobs,-j".
std::string ShownName(const std::string& names) {
    return names.substr(0, names.find(','));
}

template <typename Number>
CLI::Option* AddNumber(CLI::App& command, const std::string& names, Number& target,
                       const NumberRange& range, const std::string& description) {
    return command.add_option_function<std::string>(
        names,
        [&target, name = ShownName(names), range](const std::string& value) {
            double number = 0;
            // Both int and double targets are parsed as a double, so "4" and "4.0" pass a whole
            // range. "4.5" is refused because static_cast<long>(4.5) is 4. The negated range test
            // also refuses NaN, which fails every comparison.
            const auto [end, error] =
                std::from_chars(value.data(), value.data() + value.size(), number);
            if (value.empty() || error != std::errc() || end != value.data() + value.size() ||
                !(number >= range.low && number <= range.high) ||
                (range.whole && number != static_cast<double>(static_cast<long>(number)))) {
                throw CLI::ValidationError(name + " takes " + range.what + ", not '" + value + "'");
            }
            target = static_cast<Number>(number);
        },
        description);
}

// The port after the host name, or after "]" of a bracketed IPv6 address, if one is given.
std::string CheckPort(const std::string& host) {
    // For "[::1]:8080" the colon search starts at ']', so the address's own colons are skipped.
    // Without brackets it starts at 0, and "host:80" takes its first colon.
    const size_t bracket = host.starts_with('[') ? host.find(']') : 0;
    if (bracket == std::string::npos) {
        return "--host: an IPv6 address in brackets needs its ']', not '" + host + "'";
    }
    const size_t colon = host.find(':', bracket);
    if (colon == std::string::npos) {
        return {};
    }
    const std::string port = host.substr(colon + 1);
    int number = 0;
    const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), number);
    // colon == 0 refuses a port with no host, such as ":80", and an unbracketed IPv6 address such
    // as "::1".
    if (colon == 0 || port.empty() || error != std::errc() || end != port.data() + port.size() ||
        number < 1 || number > 65535) {
        return "--host takes HOST[:PORT] with a port from 1 to 65535, not '" + host + "'";
    }
    return {};
}

}  // namespace

CLI::Option* AddChoiceOption(CLI::App& command, const std::string& names, std::string& target,
                             const std::vector<std::string>& choices,
                             const std::string& description) {
    return command.add_option_function<std::string>(
        names,
        [&target, name = ShownName(names), choices](const std::string& value) {
            // The text is lowered in ASCII before matching, so a choice has to be given in lower
            // case to match.
            const std::string lower = AsciiLower(value);
            if (std::find(choices.begin(), choices.end(), lower) == choices.end()) {
                throw CLI::ValidationError(name + " takes " + OneOf(choices) + ", not '" + value +
                                           "'");
            }
            target = lower;
        },
        description);
}

CLI::Option* AddNumberOption(CLI::App& command, const std::string& name, int& target,
                             NumberRange range, const std::string& description) {
    return AddNumber(command, name, target, range, description);
}

CLI::Option* AddNumberOption(CLI::App& command, const std::string& name, double& target,
                             NumberRange range, const std::string& description) {
    return AddNumber(command, name, target, range, description);
}

SearchCriteria CriteriaOptions::ToCriteria() const {
    // The braces fill SearchCriteria's members in order, so this order must follow that struct.
    // Each item value becomes its decimal text, and the two regions together make one value
    // through RegionValue.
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
                  "an end region listed under the start region (lines 2 of 'miyoutong-cli "
                  "regions'); a start region whose list has no 不限 (海外) needs one");
    AddItemOption(command, "--marriage", criteria.marriage,
                  "marital status: " + StoredItems(Control::组合框_婚姻状况));
    AddItemOption(command, "--salary", criteria.salary,
                  "monthly income: " + StoredItems(Control::组合框_月收入));
    AddItemOption(command, "--education", criteria.education,
                  "education: " + StoredItems(Control::组合框_教育程度));
    AddItemOption(command, "--h1", criteria.h1, "lowest height in cm: 129 to 210");
    AddItemOption(command, "--h2", criteria.h2, "highest height in cm: 129 to 210");
    command
        .add_option("--region-db", criteria.regionDatabase,
                    "the region database whose lists --start-region and --end-region are "
                    "checked against (default data.db beside the program)")
        ->type_name("FILE");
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
    // A leading '-' is refused so that an option name is never taken as the host.
    if (host.empty() || host.front() == '-') {
        return "--host needs a host name or address, not '" + host + "'";
    }
    if (host.find_first_of("/?# \t") != std::string::npos) {
        return "--host takes HOST[:PORT] only, not '" + host + "'";
    }
    // The port, if any, is checked last, once the host has no scheme, path or blanks left.
    return CheckPort(host);
}

}  // namespace miyoutong::cli
