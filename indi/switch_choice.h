#pragma once
// What a client's new switch states ask for, checked before anything is done.
#include <indiapi.h>

#include <string>

namespace tolvane::indi {

struct SwitchChoice {
    int on = -1;          // index of the element switched on, or -1 for none
    std::string problem;  // "" when every name is an element of the property
};

// The element switched on last among names; an unknown name is a problem.
SwitchChoice switchChoice(const ISwitchVectorProperty& property, const ISState* states,
                          char* names[], int n);

}  // namespace tolvane::indi
