// The time limits of the waits for a reader that leaves its port: the re-connection after the
// flash loader starts and the wait for the reboot after the reset. A reader that comes back
// shortly before the limit is taken; one that comes back after it fails the wait with its
// text and code, after which some procedures still close with "Ready".
#include <gtest/gtest.h>

#include <string>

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
                      public ::testing::WithParamInterface<std::tuple<WaitLimit, double>> {};

TEST_P(WaitLimitTest, ReaderBackBeforeTheLimitIsTakenAndAfterItFailsTheWait) {
    const auto& [row, share] = GetParam();
    const bool late = share > 1.0;
    auto options = Options(row.readerType, row.transport);
    // How long the reader stays away, in real milliseconds for the clock's speed.
    const int awayMs = static_cast<int>(row.limitSeconds * share * 1000 / timing_.speed);
    if (row.away == Away::kAfterLoaderStart) {
        options.loaderStartMs = awayMs;
    }
    Start(options);
    if (row.away == Away::kAfterReset) {
        simulator_->InjectFlashFault(
            {sim::kFunctionReset, sim::FlashFaultKind::kLateReturn, awayMs});
    }
    const auto image = flash_fixture::TestImage(1200);
    AddPart(image);

    const int result = Run(row.procedure);
    const std::string texts = Texts();
    if (!late) {
        EXPECT_EQ(result, 0) << texts;
        EXPECT_FALSE(engine_.runFailed);
        EXPECT_TRUE(BackWithVersion({2, 2, 0}));
        return;
    }
    EXPECT_EQ(result, row.lateError) << texts;
    EXPECT_TRUE(engine_.runFailed);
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

// 75 % and 130 % of the limit.
INSTANTIATE_TEST_SUITE_P(Procedures, WaitLimitTest,
                         ::testing::Combine(::testing::ValuesIn(kWaitLimits),
                                            ::testing::Values(0.75, 1.3)),
                         [](const ::testing::TestParamInfo<std::tuple<WaitLimit, double>>& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) > 1.0 ? "_Late" : "_InTime");
                         });

}  // namespace
