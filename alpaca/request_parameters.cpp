/*
 * Stores a request's parameters under lower-case names and parses them on demand. The typed
 * getters go through text, which throws BadRequest for a missing name, and refuse a value unless
 * the whole of it parses. The two client numbers go through unsignedOrZero instead, which answers
 * 0 in such cases, so they cannot fail a request.
 */
#include "alpaca/request_parameters.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <limits>

#include "alpaca/lower_case.h"

namespace tolvane::alpaca {
namespace {

bool blank(const std::string& text) {
    return std::all_of(text.begin(), text.end(),
                       [](unsigned char c) { return std::isspace(c) != 0; });
}

}  // namespace

RequestParameters::RequestParameters(
    const std::vector<std::pair<std::string, std::string>>& pairs) {
    // emplace leaves an entry that is already there alone: of ClientID=5 and then clientid=7, the
    // 5 stays.
    for (const auto& [name, value] : pairs) values_.emplace(lowerCase(name), value);
}

std::optional<std::string> RequestParameters::find(const std::string& name) const {
    const auto found = values_.find(lowerCase(name));
    if (found == values_.end()) return std::nullopt;
    return found->second;
}

std::string RequestParameters::text(const std::string& name) const {
    std::optional<std::string> value = find(name);
    if (!value) throw BadRequest("the parameter " + name + " is missing");
    return *value;
}

namespace {

// The value read whole: nothing after it but spaces, no byte 0 ending it early.
bool readWhole(const std::string& value, const char* end) {
    // Counts the characters the parser took. "12 " gives 2 and a blank rest, so it passes; "12a"
    // leaves an a and is refused.
    const std::size_t used = static_cast<std::size_t>(end - value.c_str());
    return !blank(value) && blank(std::string(value, used)) &&
           value.find('\0') == std::string::npos;
}

}  // namespace

double RequestParameters::number(const std::string& name) const {
    const std::string value = text(name);
    char* end = nullptr;
    // strtod does not clear errno on success, so an old ERANGE would refuse a good number.
    errno = 0;
    const double parsed = std::strtod(value.c_str(), &end);
    // strtod reads hexadecimal too, which no Alpaca client sends for a number.
    const bool hexadecimal = value.find_first_of("xX") != std::string::npos;
    if (!readWhole(value, end) || hexadecimal || errno == ERANGE)
        throw BadRequest("the parameter " + name + " is not a number: '" + value + "'");
    return parsed;
}

std::int64_t RequestParameters::integer(const std::string& name) const {
    const std::string value = text(name);
    char* end = nullptr;
    errno = 0;
    // With base 10, "010" is 10, while "0x10" stops at the x and is refused.
    const long long parsed = std::strtoll(value.c_str(), &end, 10);
    if (!readWhole(value, end) || errno == ERANGE)
        throw BadRequest("the parameter " + name + " is not a whole number: '" + value + "'");
    return parsed;
}

bool RequestParameters::boolean(const std::string& name) const {
    const std::string value = lowerCase(text(name));
    if (value == "true") return true;
    if (value == "false") return false;
    throw BadRequest("the parameter " + name + " is not true or false: '" + text(name) + "'");
}

std::uint32_t RequestParameters::unsignedOrZero(const std::string& name) const {
    const std::optional<std::string> value = find(name);
    // The first character must be a digit because strtoull accepts a minus and wraps:
    // "-18446744073709551615" would come out as 1.
    if (!value || value->empty() || !std::isdigit(static_cast<unsigned char>((*value)[0])))
        return 0;
    char* end = nullptr;
    errno = 0;
    const unsigned long long parsed = std::strtoull(value->c_str(), &end, 10);
    // 4294967295 passes and 4294967296 gives 0. Trailing spaces give 0 too, unlike in integer.
    if (*end != '\0' || errno == ERANGE || parsed > std::numeric_limits<std::uint32_t>::max())
        return 0;
    return static_cast<std::uint32_t>(parsed);
}

std::uint32_t RequestParameters::clientId() const { return unsignedOrZero("ClientID"); }

std::uint32_t RequestParameters::clientTransactionId() const {
    return unsignedOrZero("ClientTransactionID");
}

}  // namespace tolvane::alpaca
