/*
 * Matches a client's switch names to a property's elements, so that a bad message is found before
 * anything acts on it.
 */
#include "indi/switch_choice.h"

#include <cstring>

namespace tolvane::indi {

SwitchChoice switchChoice(const ISwitchVectorProperty& property, const ISState* states,
                          char* names[], int n) {
    SwitchChoice choice;
    for (int i = 0; i < n; ++i) {
        int index = -1;
        for (int element = 0; element < property.nsp; ++element)
            if (std::strcmp(property.sp[element].name, names[i]) == 0) index = element;
        // on may already hold an earlier element here, so a caller must test problem first.
        if (index < 0) {
            choice.problem = std::string("unknown switch ") + names[i];
            return choice;
        }
        if (states[i] == ISS_ON) choice.on = index;
    }
    return choice;
}

}  // namespace tolvane::indi
