/*
 * Checks a client's message against the property it is meant for and returns the first problem
 * found as a sentence. The three message checks keep one order: names through namesProblem, then
 * the value array as a whole, then its entries one by one. The order matters, because later steps
 * use the names without testing them again. For vectors that must come complete, the count made by
 * namesProblem is compared with the vector's size at the end. The property is only read, so a
 * refused message leaves it as it was.
 */
#include "indi/message_guard.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace tolvane::indi {
namespace {

// Matched by exact name in needsEveryElement; a vector added here is reported as needing all its
// elements.
constexpr const char* CompleteVectors[] = {"EQUATORIAL_EOD_COORD", "GEOGRAPHIC_COORD", "TIME_UTC",
                                           "TELESCOPE_PARK_POSITION"};

// The element named, or -1.
template <typename Element>
int elementIndex(const Element* elements, int count, const char* name) {
    for (int index = 0; index < count; ++index)
        if (std::strcmp(elements[index].name, name) == 0) return index;
    return -1;
}

// Names: each an element of the vector, none twice; seen counts the elements given.
template <typename Element>
std::string namesProblem(const char* vector, const Element* elements, int count, char* names[],
                         int n, int& seen) {
    seen = 0;
    if (n <= 0 || names == nullptr) return std::string(vector) + " came with no element";
    bool given[64] = {};
    for (int i = 0; i < n; ++i) {
        if (names[i] == nullptr) return std::string(vector) + " came with an unnamed element";
        const int index = elementIndex(elements, count, names[i]);
        if (index < 0) return std::string(vector) + " has no element " + names[i];
        // A repeated name would also spoil the count: RA sent twice to a vector of RA and DEC
        // would give 2 and look complete.
        if (index < 64 && given[index])
            return std::string(vector) + " came with " + names[i] + " twice";
        if (index < 64) given[index] = true;
        ++seen;
    }
    return "";
}

std::string missingProblem(const char* vector, int seen, int count) {
    // Names have been checked as known and distinct by now, so equal counts mean no element is
    // missing; 1 of 2 is refused.
    if (seen == count) return "";
    return std::string(vector) + " takes all its elements together";
}

}  // namespace

bool needsEveryElement(const char* propertyName) {
    for (const char* name : CompleteVectors)
        if (std::strcmp(name, propertyName) == 0) return true;
    return false;
}

std::string switchMessageProblem(const ISwitchVectorProperty& property, const ISState states[],
                                 char* names[], int n) {
    // Filled by namesProblem but not compared here, since a switch message may name just some of
    // the elements.
    int seen = 0;
    std::string problem = namesProblem(property.name, property.sp, property.nsp, names, n, seen);
    if (!problem.empty()) return problem;
    if (states == nullptr) return std::string(property.name) + " came without states";
    int on = 0;
    for (int i = 0; i < n; ++i) {
        if (states[i] != ISS_ON && states[i] != ISS_OFF)
            return std::string(property.name) + " came with a state neither On nor Off";
        if (states[i] == ISS_ON) ++on;
    }
    // No element On passes for every rule, so a message that only switches elements Off is
    // accepted here. With two On, a one-of-many vector is refused and an any-of-many vector is
    // not.
    if (on > 1 && property.r != ISR_NOFMANY)
        return std::string("switch one element of ") + property.name + " On, not " +
               std::to_string(on);
    return "";
}

std::string numberMessageProblem(const INumberVectorProperty& property, const double values[],
                                 char* names[], int n, bool complete) {
    int seen = 0;
    std::string problem = namesProblem(property.name, property.np, property.nnp, names, n, seen);
    if (!problem.empty()) return problem;
    if (values == nullptr) return std::string(property.name) + " came without values";
    for (int i = 0; i < n; ++i) {
        // The index cannot be -1, because namesProblem has already found each name in this vector.
        const INumber& element = property.np[elementIndex(property.np, property.nnp, names[i])];
        char text[200];
        // This test has to come before the range: comparisons with NaN are false, so NaN would
        // pass as being within the limits.
        if (!std::isfinite(values[i])) {
            std::snprintf(text, sizeof text, "%s must be a number", names[i]);
            return text;
        }
        // The limits count only when min is below max, and both ends are allowed: with 0 to 360,
        // 360 passes and 361 does not. With min and max both 0, any finite value passes.
        if (element.min < element.max && (values[i] < element.min || values[i] > element.max)) {
            std::snprintf(text, sizeof text, "%s %g is outside %g to %g", names[i], values[i],
                          element.min, element.max);
            return text;
        }
    }
    return complete ? missingProblem(property.name, seen, property.nnp) : "";
}

std::string textMessageProblem(const ITextVectorProperty& property, char* texts[], char* names[],
                               int n, bool complete) {
    int seen = 0;
    std::string problem = namesProblem(property.name, property.tp, property.ntp, names, n, seen);
    if (!problem.empty()) return problem;
    if (texts == nullptr) return std::string(property.name) + " came without texts";
    for (int i = 0; i < n; ++i) {
        // Tested before strlen, which needs a real string.
        if (texts[i] == nullptr) return std::string(names[i]) + " came without its text";
        const std::size_t length = std::strlen(texts[i]);
        // A text of exactly 1024 passes and one of 1025 is refused; nothing is cut short to fit.
        if (length > LongestText)
            return std::string(names[i]) + " is " + std::to_string(length) +
                   " characters long; the driver takes at most " + std::to_string(LongestText);
    }
    return complete ? missingProblem(property.name, seen, property.ntp) : "";
}

}  // namespace tolvane::indi
