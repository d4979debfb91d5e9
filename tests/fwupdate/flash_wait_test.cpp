// The time limits of the waits for a reader that leaves its port: the re-connection after the
// flash loader starts and the wait for the reboot after the reset. A reader that comes back
// while the program waits is taken; one that stays away fails the wait with its text and code
// once the program has waited its whole limit (in the program's own time), after which some
// procedures still close with "Ready". The reader's absence is never raced against the
// program's clock: it comes back with its usual short outage, or not before the test ends.
#include <gtest/gtest.h>

#include <string>

#include "platform/clock.h"
#include "tests/fwupdate/flash_fixture.h"

namespace {

using flash_fixture::FlashProcedureTest;
using flash_fixture::Transport;

enum class Away { kAfterLoaderStart, kAfterReset };

struct WaitLimit {
    const char* name;
    FlashProcedure procedure;
    std::uint32_t readerType;
    Transport transport;
    Away away;
    int limitSeconds;
    // What the wait shows when the reader comes back too late, the code it leaves, and
    // whether the procedure still ends with "Ready".
    const char* lateText;
    int lateError;
    bool readyAfterLate;
};

class WaitLimitTest : public FlashProcedureTest,
                      public ::testing::WithParamInterface<std::tuple<WaitLimit, bool>> {};

// Longer than any wait of a procedure, in real time: the reader is gone until the test ends.
constexpr int kGoneForGoodMs = 10 * 60 * 1000;

TEST_P(WaitLimitTest, ReaderBackWithinTheLimitIsTakenAndOneThatStaysAwayFailsTheWait) {
    const auto& [row, late] = GetParam();
    auto options = Options(row.readerType, row.transport);
    if (row.away == Away::kAfterLoaderStart && late) {
        options.loaderStartMs = kGoneForGoodMs;
    }
    Start(options);
    if (row.away == Away::kAfterReset) {
        simulator_->InjectFlashFault({sim::kFunctionReset, sim::FlashFaultKind::kLateReturn,
                                      late ? kGoneForGoodMs : timing_.rebootMs});
    }
    const auto image = flash_fixture::TestImage(1200);
    AddPart(image);

    const std::uint64_t start = platform::Clock::TickCount();
    const int result = Run(row.procedure);
    const std::uint64_t waited = platform::Clock::TickCount() - start;
    const std::string texts = Texts();
    if (!late) {
        EXPECT_EQ(result, 0) << texts;
        EXPECT_FALSE(engine_.runFailed);
        EXPECT_TRUE(BackWithVersion({2, 2, 0}));
        return;
    }
    EXPECT_EQ(result, row.lateError) << texts;
    EXPECT_TRUE(engine_.runFailed);
    EXPECT_GE(waited, static_cast<std::uint64_t>(row.limitSeconds) * 1000);
    const std::string shown =
        std::string(row.lateText) + "\n" + (row.readyAfterLate ? "Ready\n" : "");
    EXPECT_TRUE(texts.ends_with(shown)) << texts;
    if (row.away == Away::kAfterLoaderStart) {
        EXPECT_TRUE(Requests(sim::kFunctionActivate).empty());
    } else {
        EXPECT_EQ(simulator_->CapturedImage(sim::kTargetRfc), image);
    }
}

const WaitLimit kWaitLimits[] = {
    {"DKW63_Reconnection", QSDM_FwUpdModule::UpdateRfc_DKW63, 54, Transport::kTcp,
     Away::kAfterLoaderStart, 30, "Waiting for reconnection to Reader...failed after 30s elapsed.",
     FwUpdErrReconnect, false},
    {"DKW71_Enumeration", QSDM_FwUpdModule::UpdateRfc_DKW71, 55, Transport::kUsb,
     Away::kAfterLoaderStart, 30,
     "Waiting for new enumeration of Reader...failed after 30s elapsed.", FwUpdErrEnumeration,
     false},
    // Twenty rounds of a one-second pause and an open attempt.
    {"DW07_Enumeration", QSDM_FwUpdModule::UpdateRfc_DW07, 50, Transport::kUsb,
     Away::kAfterLoaderStart, 20,
     "Waiting for new enumeration of Reader...failed after 20s elapsed.", FwUpdErrEnumeration,
     false},
    {"DKW63_Reboot", QSDM_FwUpdModule::UpdateRfc_DKW63, 77, Transport::kTcp, Away::kAfterReset, 60,
     "Waiting for reboot of Reader...failed after 60s elapsed.", FwUpdErrReconnect, true},
    {"KE61_Reboot", QSDM_FwUpdModule::UpdateRfc_KE61, 20, Transport::kUsb, Away::kAfterReset, 20,
     "Waiting for reboot of Reader...failed after 20s elapsed.", FwUpdErrEnumeration, true},
    // DW07 ends at once when the device does not come back after the reset.
    {"DW07_Reboot", QSDM_FwUpdModule::UpdateRfc_DW07, 51, Transport::kUsb, Away::kAfterReset, 20,
     "Waiting for new enumeration of Reader...failed after 20s elapsed.", FwUpdErrEnumeration,
     false},
};

// Back with the reader's usual outage, and gone for good.
INSTANTIATE_TEST_SUITE_P(Procedures, WaitLimitTest,
                         ::testing::Combine(::testing::ValuesIn(kWaitLimits), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<WaitLimit, bool>>& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "_Late" : "_InTime");
                         });

}  // namespace
