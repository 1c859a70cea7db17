#pragma once
// A controller on an open scripted line whose time-outs move the manual clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protocol/mount_controller.h"
#include "tolvane/x2/result_codes.h"
#include "tests/support/manual_counter.h"
#include "tests/support/scripted_serial_peer.h"

namespace tolvane {

using Lines = std::vector<std::string>;

// One sequence of serial calls followed by another.
inline Lines operator+(Lines first, const Lines& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// The four serial calls of one exchange.
inline Lines exchangeOf(const std::string& command, int replyLength) {
    return {"prewrite", "write " + command, "postwrite", "read " + std::to_string(replyLength)};
}

// The exchanges of several commands, in order.
inline Lines exchangesOf(std::initializer_list<std::pair<std::string, int>> commands) {
    Lines lines;
    for (const auto& [command, length] : commands) {
        const Lines one = exchangeOf(command, length);
        lines.insert(lines.end(), one.begin(), one.end());
    }
    return lines;
}

// Commands that each read one reply character, in order.
inline Lines oneCharacterExchangesOf(const std::vector<std::string>& commands) {
    Lines lines;
    for (const std::string& command : commands) {
        const Lines one = exchangeOf(command, 1);
        lines.insert(lines.end(), one.begin(), one.end());
    }
    return lines;
}

// The three serial calls of a command that is written and not answered.
inline Lines writtenOnlyOf(const std::string& command) {
    return {"prewrite", "write " + command, "postwrite"};
}

class ControllerOnScriptedLine : public ::testing::Test {
protected:
    ControllerOnScriptedLine() : controller(counter) {
        controller.setSerial(&serial);
        serial.advanceOnTimeout(&counter);
        int baud = 115200;
        int parity = 0;
        serial.open("COM1", baud, parity, "-DTR_CONTROL 1");
        serial.clearRecord();
    }

    // Every listed command answers "1".
    void answerOne(const std::vector<std::string>& commands) {
        for (const std::string& command : commands) serial.answer(command, "1");
    }

    testing::ManualCounter counter;
    testing::ScriptedSerialPeer serial;
    MountController controller;
};

}  // namespace tolvane
