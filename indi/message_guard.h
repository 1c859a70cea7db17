#pragma once
// The driver's door: what a client's message must be before any of it reaches
// INDI's base class or the mount. Each check answers "" when the message can be
// taken whole, else one sentence.
#include <indiapi.h>

#include <cstddef>
#include <string>

namespace tolvane::indi {

// The longest text the driver takes; INDI 1.9.9 corrupts its heap when it echoes
// a text of some 100 KB.
inline constexpr std::size_t LongestText = 1024;

// Every name an element of the vector, none twice, every state On or Off, and
// at most one On in a one-of-many or at-most-one vector.
std::string switchMessageProblem(const ISwitchVectorProperty& property, const ISState states[],
                                 char* names[], int n);
// Names as above, every value finite and within the element's range, and every
// element there when complete.
std::string numberMessageProblem(const INumberVectorProperty& property, const double values[],
                                 char* names[], int n, bool complete);
// Names as above, every text there and at most LongestText long, and every
// element there when complete.
std::string textMessageProblem(const ITextVectorProperty& property, char* texts[], char* names[],
                               int n, bool complete);

// TIME_UTC's texts: UTC a time with nothing after it, OFFSET a finite number of hours.
std::string timeMessageProblem(char* texts[], char* names[], int n);

// The vectors whose base-class handling reads every element: a message must
// hold them all.
bool needsEveryElement(const char* propertyName);

}  // namespace tolvane::indi
