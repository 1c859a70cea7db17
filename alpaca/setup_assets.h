#pragma once
// The setup page's files, compiled in (cmake/embedded_files.cmake): the server
// reads nothing from the disk and the page fetches nothing from elsewhere.
#include <cstddef>

namespace tolvane::alpaca::setup_assets {

struct EmbeddedFile {
    const char* name;
    const char* contentType;
    const char* body;
    std::size_t size;
};

extern const EmbeddedFile EmbeddedFiles[];
extern const std::size_t EmbeddedFileCount;

}  // namespace tolvane::alpaca::setup_assets
