#pragma once
// What a member answers: a value or none, and an error number with its words.
#include <nlohmann/json.hpp>

#include <string>

#include "alpaca/error_numbers.h"

namespace tolvane::alpaca {

struct MemberReply {
    bool hasValue = false;
    nlohmann::json value;
    int errorNumber = error_number::Ok;
    std::string errorMessage;
};

inline MemberReply valueReply(nlohmann::json value) {
    MemberReply reply;
    reply.hasValue = true;
    reply.value = std::move(value);
    return reply;
}

inline MemberReply doneReply() { return MemberReply{}; }

inline MemberReply errorReply(int errorNumber, std::string message) {
    MemberReply reply;
    reply.errorNumber = errorNumber;
    reply.errorMessage = std::move(message);
    return reply;
}

inline bool failed(const MemberReply& reply) { return reply.errorNumber != error_number::Ok; }

}  // namespace tolvane::alpaca
