/*
 * Keeps the members in a list searched from the front by exact name and verb, where knows ignores
 * the verb and so tells a wrong verb from an unknown name.
 */
#include "alpaca/member_table.h"

#include <algorithm>

namespace tolvane::alpaca {

void MemberTable::add(std::string name, Verb verb, Needs needs, MemberHandler handler) {
    members_.push_back({std::move(name), verb, needs, std::move(handler)});
}

const Member* MemberTable::find(const std::string& name, Verb verb) const {
    const auto found = std::find_if(members_.begin(), members_.end(), [&](const Member& member) {
        return member.name == name && member.verb == verb;
    });
    // Points into the vector, so a later add may invalidate it.
    return found == members_.end() ? nullptr : &*found;
}

bool MemberTable::knows(const std::string& name) const {
    return std::any_of(members_.begin(), members_.end(),
                       [&](const Member& member) { return member.name == name; });
}

}  // namespace tolvane::alpaca
