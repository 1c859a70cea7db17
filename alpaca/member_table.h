#pragma once
// The members of telescope device 0, by name and verb, each with what it needs
// and its handler. Handlers answer through MemberReply; a request they cannot
// interpret throws BadRequest (request_parameters.h).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "alpaca/member_reply.h"
#include "alpaca/request_parameters.h"

namespace tolvane::alpaca {

class DeviceSession;
struct ServerContext;

enum class Verb { Get, Put };
// Link: answered NotConnected while the link is not up, before the handler runs.
enum class Needs { Nothing, Link };

struct MemberCall {
    const RequestParameters& parameters;
    ServerContext& context;
    DeviceSession& session;
    std::uint32_t clientId;
};

using MemberHandler = std::function<MemberReply(const MemberCall&)>;

struct Member {
    std::string name;  // lower case, as in the URL
    Verb verb;
    Needs needs;
    MemberHandler handler;
};

class MemberTable {
public:
    void add(std::string name, Verb verb, Needs needs, MemberHandler handler);
    const Member* find(const std::string& name, Verb verb) const;
    bool knows(const std::string& name) const;

private:
    std::vector<Member> members_;
};

// Each group adds its members (common_members.cpp, telescope_*.cpp).
void addCommonMembers(MemberTable& table);
void addTelescopeMembers(MemberTable& table);

}  // namespace tolvane::alpaca
