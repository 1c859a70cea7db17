#pragma once
// A request's parameters, their names matched without regard to case, and the
// values Alpaca defines. A missing parameter or a value that does not parse is
// a request the server cannot interpret: BadRequest, answered with HTTP 400.
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace tolvane::alpaca {

class BadRequest : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class RequestParameters {
public:
    // Name and value pairs, as decoded from the query or the form body; the first
    // of two with one name counts.
    explicit RequestParameters(const std::vector<std::pair<std::string, std::string>>& pairs);

    std::optional<std::string> find(const std::string& name) const;
    // Each throws BadRequest, naming the parameter, when it is missing or does not parse.
    std::string text(const std::string& name) const;
    // Any number strtod reads, NaN and infinities included: the member judges them.
    double number(const std::string& name) const;
    std::int64_t integer(const std::string& name) const;
    // "true" or "false" in any case.
    bool boolean(const std::string& name) const;

    // ClientID and ClientTransactionID: 0 when missing or not a uint32.
    std::uint32_t clientId() const;
    std::uint32_t clientTransactionId() const;

private:
    std::uint32_t unsignedOrZero(const std::string& name) const;

    std::map<std::string, std::string> values_;  // by lower-case name
};

}  // namespace tolvane::alpaca
