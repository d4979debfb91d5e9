// Starts the dialog framework once for a GUI test program (on the main thread, which
// becomes the UI thread) and ends it after the last test.
#include <gtest/gtest.h>

#include "platform/ui/app.h"

namespace {

class FrameworkEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static char name[] = "vorn-ui-test";
        static char* argv[] = {name, nullptr};
        ASSERT_TRUE(ui::StartFramework(1, argv)) << "no display: run the test under a display";
    }
    void TearDown() override { ui::StopFramework(); }
};

// Registered before main() runs.
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new FrameworkEnvironment);

}  // namespace
