// Any bytes as a settings file: the reader either finds damage or reads a document
// that it writes back unchanged, and a key set in it is read back as set.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/settings_document.h"

namespace {

void expect(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "settings document: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    tolvane::host::SettingsDocument::Parsed parsed = tolvane::host::SettingsDocument::parse(text);
    if (parsed.damagedLine != 0) {
        expect(!parsed.damage.empty(), "damage without a reason");
        return 0;
    }
    const std::string written = parsed.document.render();
    tolvane::host::SettingsDocument::Parsed again = tolvane::host::SettingsDocument::parse(written);
    expect(again.damagedLine == 0, "its own rendering reads as damaged");
    expect(again.document.render() == written, "a second read writes something else");

    parsed.document.set("Tolvane", "PortName", "/dev/ttyUSB0");
    tolvane::host::SettingsDocument::Parsed saved =
        tolvane::host::SettingsDocument::parse(parsed.document.render());
    expect(saved.damagedLine == 0, "a saved key made the file damaged");
    const std::string* port = saved.document.find("Tolvane", "PortName");
    expect(port != nullptr && *port == "/dev/ttyUSB0", "the saved key reads back otherwise");
    return 0;
}
