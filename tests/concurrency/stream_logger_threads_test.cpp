/*
 * Has four threads write through one logger, then reads the file back to check that no line was
 * split, merged or lost.
 */
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "host/stream_logger.h"

namespace tolvane::host {
namespace {

TEST(StreamLogger, LinesFromManyThreadsStayWhole) {
    // mkdtemp replaces the X characters in place, so this must be a writable array.
    char name[] = "/tmp/tolvane-log-XXXXXX";
    ASSERT_NE(nullptr, ::mkdtemp(name));
    const std::string path = std::string(name) + "/tolvane.log";
    const std::string text(150, 'x');
    {
        // The inner scope destroys the logger before the file is read back.
        StreamLogger logger(path);
        ASSERT_TRUE(logger.isOpen());
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([&] {
                for (int i = 0; i < 500; ++i) logger.logLine(text.c_str());
            });
        }
        for (auto& thread : threads) thread.join();
    }
    std::ifstream in(path);
    int lines = 0;
    for (std::string line; std::getline(in, line); ++lines) {
        // A line is 25 characters of prefix plus the 150 of text, 175 in all; 4 threads * 500
        // lines gives the 2000 below.
        ASSERT_EQ(25 + text.size(), line.size()) << line;
        ASSERT_EQ(text, line.substr(25));
    }
    EXPECT_EQ(2000, lines);
    std::filesystem::remove_all(name);
}

}  // namespace
}  // namespace tolvane::host
