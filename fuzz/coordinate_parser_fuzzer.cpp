// Any text into the tolvane command's RA and Dec parser: it either reads a finite
// angle inside the range of its axis or gives a sentence saying why not.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "tools/tolvane/coordinate_parser.h"

namespace {

void expectSound(const tolvane::cli::AngleArgument& angle, double lowest, double highest,
                 bool highestIncluded, std::string_view text, const char* axis) {
    if (!angle.ok()) return;
    const bool inside = std::isfinite(angle.value) && angle.value >= lowest &&
                        (highestIncluded ? angle.value <= highest : angle.value < highest);
    if (inside) return;
    std::fprintf(stderr, "%s \"%.*s\" was read as %.17g\n", axis, static_cast<int>(text.size()),
                 text.data(), angle.value);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    expectSound(tolvane::cli::readRightAscension(text), 0.0, 24.0, false, text, "RA");
    expectSound(tolvane::cli::readDeclination(text), -90.0, 90.0, true, text, "Dec");
    return 0;
}
