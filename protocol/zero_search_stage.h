#pragma once
// A search for the mechanical zero, followed in the status reads: the mount took
// it, was seen slewing, and stopped at its zero position. Only then does it
// confirm the zero; another motion command, or an end elsewhere, forgets it.
namespace tolvane::zero_search {

enum Stage : int {
    None = 0,
    Asked = 1,     // the mount took the command; not yet seen slewing
    UnderWay = 2,  // seen slewing since
};

}  // namespace tolvane::zero_search
