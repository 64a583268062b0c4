#pragma once

// Options shared by the commands: the search criteria as item values, and the search host.

#include <string>
#include <vector>

#include "search/search_query.h"

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace miyoutong::cli {

// Item values of the option lists; -1 (no choice) unless given.
struct CriteriaOptions {
    int gender = -1, agebegin = -1, ageend = -1, startRegion = -1, endRegion = -1;
    int marriage = -1, salary = -1, education = -1, h1 = -1, h2 = -1;
    std::string regionDatabase;  // the region lists the regions are checked against; empty: data.db

    SearchCriteria ToCriteria() const;
};

// Adds --gender, --agebegin ... --h2 to the command, each taking a whole decimal integer (the
// last one given counts), with the item values each list holds in its help line, and --region-db.
void AddCriteriaOptions(CLI::App& command, CriteriaOptions& criteria, bool genderRequired);

// Adds an option that takes one of `choices` in any case; `target` gets it in lower case.
CLI::Option* AddChoiceOption(CLI::App& command, const std::string& name, std::string& target,
                             const std::vector<std::string>& choices,
                             const std::string& description);

struct NumberRange {
    double low, high;
    bool whole;        // no fraction
    std::string what;  // "a whole number from 1 to 16", for the refusal
};

// Adds an option that takes a decimal number within `range`.
CLI::Option* AddNumberOption(CLI::App& command, const std::string& name, int& target,
                             NumberRange range, const std::string& description);
CLI::Option* AddNumberOption(CLI::App& command, const std::string& name, double& target,
                             NumberRange range, const std::string& description);

// Adds --host HOST[:PORT].
void AddHostOption(CLI::App& command, std::string& host, bool required);

// A --host value as the search URL takes it: "http://" and one trailing "/" are dropped; other
// schemes, paths and empty hosts are refused. Empty when good, otherwise the reason.
std::string NormalizeHost(std::string& host);

}  // namespace miyoutong::cli
