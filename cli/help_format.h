#pragma once

// The help text's layout: lines wrapped at the terminal's width, two spaces at least between an
// option and its description, and a description that does not fit beside its option below it.

#include <CLI/CLI.hpp>
#include <cstddef>
#include <string>

namespace miyoutong::cli {

class HelpFormatter : public CLI::Formatter {
public:
    // `width`: the columns a line may take.
    explicit HelpFormatter(std::size_t width);

    std::string make_option(const CLI::Option* option, bool isPositional) const override;
    std::string make_subcommand(const CLI::App* command) const override;
    std::string make_description(const CLI::App* app) const override;
    std::string make_footer(const CLI::App* app) const override;

private:
    std::string TwoColumns(const std::string& left, const std::string& text) const;

    std::size_t width_;
};

// The width of the terminal standard output goes to; COLUMNS, or 80, when it is not one.
std::size_t HelpWidth();

}  // namespace miyoutong::cli
