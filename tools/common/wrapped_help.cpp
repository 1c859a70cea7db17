/*
 * Breaks help texts at blanks and fits them into CLI11's two-column layout. wrappedText does the
 * breaking; the WrappedHelp methods get or fetch each piece of text and pass it through with the
 * width that is left for it. Pieces beside the name column get 80 - 26 = 54 characters,
 * descriptions and footers of the whole program the full 80.
 */
#include "tools/common/wrapped_help.h"

#include <sstream>

namespace tolvane {
namespace {

// Used both for CLI11's column and for the width left for descriptions; the two must agree or
// lines would run past the edge.
constexpr std::size_t NameColumn = 26;

}  // namespace

std::string wrappedText(const std::string& text, std::size_t width, std::size_t indent) {
    std::string out;
    std::size_t lineLength = 0;
    bool lineHasWord = false;
    std::istringstream paragraphs(text);
    std::string paragraph;
    bool firstParagraph = true;
    // Each newline in the text starts a new paragraph, and a newline at the very end adds none.
    // Within a paragraph any run of blanks becomes a single one.
    while (std::getline(paragraphs, paragraph)) {
        if (!firstParagraph) {
            out += "\n" + std::string(indent, ' ');
            lineLength = indent;
            lineHasWord = false;
        }
        firstParagraph = false;
        std::istringstream words(paragraph);
        std::string word;
        while (words >> word) {
            // The 1 is the blank before the word. At width 9, "one two" holds 7 characters and
            // "three" would make 13, so it moves down. A line with no word yet takes any word,
            // which is how an overlong one gets through uncut.
            if (lineHasWord && lineLength + 1 + word.size() > width) {
                out += "\n" + std::string(indent, ' ');
                lineLength = indent;
                lineHasWord = false;
            }
            if (lineHasWord) {
                out += ' ';
                ++lineLength;
            }
            out += word;
            lineLength += word.size();
            lineHasWord = true;
        }
    }
    return out;
}

WrappedHelp::WrappedHelp() { column_width(NameColumn); }

std::string WrappedHelp::make_option_desc(const CLI::Option* option) const {
    // CLI11 indents each line break of a description by the name column.
    return wrappedText(CLI::Formatter::make_option_desc(option), HelpColumns - NameColumn);
}

std::string WrappedHelp::make_option_opts(const CLI::Option* option) const {
    std::string opts = CLI::Formatter::make_option_opts(option);
    const std::string named = option->get_type_name();
    const std::string counted = " x " + std::to_string(option->get_expected_max());
    // CLI11 appends the count to the type name: "LAT LON x 2". Only the " x 2" is cut out, and
    // only when the type name has a blank and so names each value already; a one-word type keeps
    // its count.
    const std::size_t at = opts.find(named + counted);
    if (named.find(' ') != std::string::npos && at != std::string::npos)
        opts.erase(at + named.size(), counted.size());
    return opts;
}

std::string WrappedHelp::make_subcommand(const CLI::App* subcommand) const {
    std::ostringstream out;
    CLI::detail::format_help(out, subcommand->get_display_name(),
                             wrappedText(subcommand->get_description(), HelpColumns - NameColumn),
                             NameColumn);
    return out.str();
}

std::string WrappedHelp::make_description(const CLI::App* app) const {
    const std::string text = CLI::Formatter::make_description(app);
    // Returns before the newline is added, so an empty description leaves no blank line in the
    // help.
    if (text.empty()) return text;
    return wrappedText(text, HelpColumns) + "\n";
}

std::string WrappedHelp::make_footer(const CLI::App* app) const {
    const std::string footer = app->get_footer();
    if (footer.empty()) return footer;
    return wrappedText(footer, HelpColumns) + "\n";
}

}  // namespace tolvane
