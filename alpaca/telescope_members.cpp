// The Telescope members, group by group.
#include "alpaca/device_session.h"
#include "alpaca/member_table.h"

namespace tolvane::alpaca {

// These are declared here and not in a header, so each signature must match its definition or the
// link fails.
void addPointingMembers(MemberTable& table);    // telescope_pointing.cpp
void addTrackingMembers(MemberTable& table);    // telescope_tracking.cpp
void addParkMembers(MemberTable& table);        // telescope_park.cpp
void addGuidingMembers(MemberTable& table);     // telescope_guiding.cpp
void addSiteMembers(MemberTable& table);        // telescope_site.cpp
void addCapabilityMembers(MemberTable& table);  // telescope_capabilities.cpp

// Fills one table by handing it to each group in turn; a new group needs a declaration above and a
// call here.
void addTelescopeMembers(MemberTable& table) {
    addPointingMembers(table);
    addTrackingMembers(table);
    addParkMembers(table);
    addGuidingMembers(table);
    addSiteMembers(table);
    addCapabilityMembers(table);
}

}  // namespace tolvane::alpaca
