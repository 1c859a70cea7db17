#pragma once
// Help texts of tolvane, tolvane-sim and tolvane-alpaca laid out to fit 80 columns.
#include <CLI/CLI.hpp>

#include <cstddef>
#include <string>

namespace tolvane {

inline constexpr std::size_t HelpColumns = 80;

// text broken at blanks into lines of at most width characters (a longer word
// stands alone); every line after the first starts with indent blanks.
std::string wrappedText(const std::string& text, std::size_t width, std::size_t indent = 0);

// CLI11's layout with descriptions, footers and subcommand lists wrapped.
class WrappedHelp : public CLI::Formatter {
public:
    WrappedHelp();
    std::string make_option_desc(const CLI::Option* option) const override;
    // "--site LAT LON", not CLI11's "--site LAT LON x 2".
    std::string make_option_opts(const CLI::Option* option) const override;
    std::string make_subcommand(const CLI::App* subcommand) const override;
    std::string make_description(const CLI::App* app) const override;
    std::string make_footer(const CLI::App* app) const override;
};

}  // namespace tolvane
