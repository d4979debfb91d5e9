// Starts the dialog framework once for a GUI test program (on the main thread, which
// becomes the UI thread) and ends it after the last test. The program fails when the toolkit
// printed a critical or warning message: each such message says that a window was given a
// size or a state that the toolkit cannot draw. No test waits in a box: a failed assertion of
// the toolkit, an error or warning that it logs, and a modal window of the program's own that no
// script answers fail the test under way instead. The fields use the toolkit's own input method,
// whichever the desktop runs: it answers each key as the key is handled, so that a test that
// typed a key sees all that it did (a test of another input method asks for it in its fields).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/ui/app.h"
#include "platform/ui/test_hooks.h"
#include "platform/ui/toolkit_calls.h"
#include "platform/ui/toolkit_faults.h"

namespace {

// Notes after each test the toolkit messages that it caused, under the test's name.
class ToolkitProblemListener : public ::testing::EmptyTestEventListener {
public:
    void OnTestEnd(const ::testing::TestInfo& test) override {
        const std::vector<std::string> problems = ui::testing::ToolkitProblems();
        for (std::size_t i = seen_; i < problems.size(); ++i) {
            noted_.push_back(std::string(test.test_suite_name()) + "." + test.name() + ": " +
                             problems[i]);
        }
        seen_ = problems.size();
    }
    const std::vector<std::string>& Noted() const { return noted_; }

private:
    std::size_t seen_ = 0;
    std::vector<std::string> noted_;
};

class FrameworkEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        ASSERT_TRUE(ui::testing::CatchToolkitProblems());
        listener_ = new ToolkitProblemListener;
        ::testing::UnitTest::GetInstance()->listeners().Append(listener_);
        ui::testing::ReportToolkitFaults([](const std::string& fault) { ADD_FAILURE() << fault; });
        ui::testing::ReportUnscriptedModals(
            [](const std::string& modal) { ADD_FAILURE() << modal; });
        // The toolkit's standard dialogs keep their state in the desktop's settings store,
        // which a test machine lacks (the toolkit warns then): a test keeps it in memory.
        setenv("GSETTINGS_BACKEND", "memory", 0);
        setenv("GTK_IM_MODULE", "gtk-im-context-simple", 1);
        static char name[] = "vorn-ui-test";
        static char* argv[] = {name, nullptr};
        ASSERT_TRUE(ui::StartFramework(1, argv)) << "no display: run the test under a display";
    }
    void TearDown() override {
        ui::StopFramework();
        std::vector<std::string> problems = listener_->Noted();
        const std::vector<std::string> all = ui::testing::ToolkitProblems();
        if (all.size() > problems.size()) {  // printed outside every test
            problems.push_back(std::to_string(all.size() - problems.size()) +
                               " more, outside the tests; the last: " + all.back());
        }
        for (const std::string& problem : problems) {
            ADD_FAILURE() << "the toolkit complained: " << problem;
        }
    }

private:
    ToolkitProblemListener* listener_ = nullptr;  // owned by the listener list
};

// Registered before main() runs.
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new FrameworkEnvironment);

}  // namespace
