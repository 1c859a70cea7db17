#pragma once
// The setup page's forms: each checks its fields, then runs on the plug-in's
// own capabilities, and answers one sentence; a refusal in the plug-in's words.
#include <cstdint>
#include <functional>
#include <string>

namespace tolvane::alpaca {

class DeviceSession;

// The page counts as one client of the shared link.
inline constexpr std::uint32_t SetupPageClient = 0xFFFFFFFFu;

struct FormAnswer {
    bool done = false;
    std::string message;
};

// A field's text as the form sent it; "" when missing.
using FormField = std::function<std::string(const std::string& name)>;

// False when the page has no form of that name.
bool knowsSetupForm(const std::string& action);
FormAnswer runSetupForm(const std::string& action, const FormField& field,
                        DeviceSession& session);

}  // namespace tolvane::alpaca
