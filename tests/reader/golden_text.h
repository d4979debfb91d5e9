// Comparing a text with a golden file of tests/reader/golden. With VORN_UPDATE_GOLDEN=1 in
// the environment the file is written from the text instead, for a reviewed change of format.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace reader_test {

inline void ExpectGoldenText(const std::string& text, const std::string& goldenName) {
    const std::string path = std::string(VORN_READER_GOLDEN_DIR) + "/" + goldenName;
    const char* update = std::getenv("VORN_UPDATE_GOLDEN");
    if (update != nullptr && std::string(update) == "1") {
        std::ofstream(path, std::ios::binary) << text;
        return;
    }
    std::ifstream file(path, std::ios::binary);
    ASSERT_TRUE(file.good()) << path;
    std::stringstream golden;
    golden << file.rdbuf();
    EXPECT_EQ(text, golden.str()) << "differs from " << path;
}

}  // namespace reader_test
