// The Telescope members, group by group.
#include "alpaca/member_table.h"

namespace tolvane::alpaca {

void addTelescopeMembers(MemberTable&) {}

}  // namespace tolvane::alpaca
