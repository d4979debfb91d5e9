// The console side of the callback mode: texts and failures as they come, package progress
// written over itself on one line.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "fwupdate/fwupd_constants.h"
#include "wizard/app/console_progress.h"

namespace {

std::string Contents(std::FILE* file) {
    std::rewind(file);
    std::string text;
    for (int character; (character = std::fgetc(file)) != EOF;) {
        text += static_cast<char>(character);
    }
    return text;
}

TEST(ConsoleProgress, WritesTextsFailuresAndProgressOverItself) {
    std::FILE* output = std::tmpfile();
    ASSERT_NE(nullptr, output);
    ConsoleProgressWriter console;
    console.SetOutput(output);
    console.Report(0, FWUPD_CB_TEXT, 0, 0, "Flashing RFC: ");
    console.Report(0, FWUPD_CB_PROGRESS, 0, 3, nullptr);  // nothing before the first package
    console.Report(0, FWUPD_CB_PROGRESS, 1, 3, nullptr);
    console.Report(0, FWUPD_CB_PROGRESS, 2, 3, nullptr);
    console.Report(0, FWUPD_CB_PROGRESS, 3, 3, nullptr);
    console.Report(0, FWUPD_CB_DONE, 0, 0, "ignored");
    console.Report(-410, FWUPD_CB_FAILED, 0, 0, "Activation failed");
    EXPECT_EQ(
        "Flashing RFC: 1 of 3\r\x1b[14C2 of 3\r\x1b[14C3 of 3..."
        "Update canceled with Error:\nActivation failed",
        Contents(output));
    std::fclose(output);
}

}  // namespace
