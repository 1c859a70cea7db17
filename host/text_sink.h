#pragma once
// A text sink that keeps the last text it was given.
#include <string>

#include "tolvane/x2/host_services.h"

namespace tolvane::host {

class TextSink final : public TextOutInterface {
public:
    void setText(const char* text) override { text_ = text != nullptr ? text : ""; }
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

}  // namespace tolvane::host
