// The complete reader-information read against the simulated reader over TCP/IP: all pages
// at once, page by page with the module's own shorter copies, the software version standing
// in for page 0x00, a reader that wants a login, the advanced frame that some types need from
// the start, and the reads that identify no reader.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "datamodel/error_codes.h"
#include "reader/qstcp.h"
#include "reader/qsvrx.h"
#include "sim/reader_pages.h"
#include "sim/reader_profile.h"
#include "tests/reader/module_fixture.h"

namespace reader_test {
namespace {

using Bytes = std::vector<std::uint8_t>;

sim::Reply Status(std::uint8_t status) {
    return sim::Reply{status, {}, false};
}

class CompleteRead : public ModuleTest {
protected:
    void StartReader(sim::SimOptions options) {
        Start(options, Transport::kTcp);
        ASSERT_EQ(Connect(module_, Transport::kTcp), 0);
    }
    void StartReader(std::uint32_t type) { StartReader(Options(type)); }

    // Lets the simulated reader answer 0x66 with `answer` (page number → reply).
    void AnswerReaderInfo(std::function<sim::Reply(std::uint8_t page)> answer) {
        simulator_->WithReader([answer](sim::SimulatedReader& reader) {
            reader.SetHandler(0x66, [answer](const sim::Command& command) {
                return answer(command.data.empty() ? 0 : command.data[0]);
            });
        });
    }
    void Answer(std::uint8_t controlByte, std::uint8_t status) {
        simulator_->WithReader([=](sim::SimulatedReader& reader) {
            reader.SetHandler(controlByte,
                              [status](const sim::Command&) { return Status(status); });
        });
    }
    // Single pages as the simulated reader of `options` has them, with every byte the reader
    // leaves 0 filled with a pattern, so that a copy that takes too much shows; the all-pages
    // request and the `refused` pages are answered with status 0x82.
    void AnswerPageByPageOnly(const sim::SimOptions& options, Bytes refused = {}) {
        const sim::ReaderProfile profile = *sim::ProfileOfType(options.readerType);
        AnswerReaderInfo([options, profile, refused](std::uint8_t page) {
            if (std::ranges::find(profile.pages, page) == profile.pages.end() ||
                std::ranges::find(refused, page) != refused.end()) {
                return Status(0x82);
            }
            sim::PageData data = sim::ReaderInfoPage(options, profile, page);
            if (page == 0x00) {
                data[16] = 0xEE;
                data[17] = 0xEE;
            } else if (page != 0x40 && page != 0x41 && page != 0x61) {
                for (std::size_t i = 0; i < data.size(); ++i) {
                    data[i] = data[i] != 0 ? data[i] : static_cast<std::uint8_t>(0xA0 + i);
                }
            }
            return sim::Reply{0x00, Bytes(data.begin(), data.end()), false};
        });
    }
    const ReaderInfo* Read(int frameSupport = kFrameStandard) {
        return module_.ReadCompleteReaderInfo(frameSupport);
    }
};

TEST_F(CompleteRead, AllPagesAtOnceIdentifyTheReader) {
    struct TypeCase {
        std::uint32_t type;
        std::uint8_t firmwareMajor;
        int frequencyBlockReads;
        int frameSupportAfter;
        bool frequencyValid;
    };
    const TypeCase cases[] = {
        {42, 2, 0, kFrameAdvanced, false}, {55, 2, 0, kFrameAdvanced, true},
        {80, 2, 0, kFrameStandard, false}, {93, 2, 0, kFrameAdvanced, true},
        {93, 1, 1, kFrameAdvanced, true},  {92, 2, 1, kFrameAdvanced, true},
    };
    for (const TypeCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "type " << c.type << " firmware " << +c.firmwareMajor);
        sim::SimOptions options = Options(c.type);
        options.firmware[0] = c.firmwareMajor;
        StartReader(options);
        const Bytes frequencyBlock = {0, 0, 0, 0, 0, 0x03, 0, 0, 0, 0, 0, 0, 0, 0};
        simulator_->WithReader(
            [&](sim::SimulatedReader& reader) { reader.config().Write(false, 3, frequencyBlock); });

        const ReaderInfo* info = Read();
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info, &module_.GetReaderInfo());
        EXPECT_EQ(module_.GetReaderType(), c.type);
        EXPECT_EQ(simulator_->CommandCount(0x66), 1);
        EXPECT_EQ(simulator_->CommandCount(0x80), c.frequencyBlockReads);
        EXPECT_EQ(module_.GetFrameSupport(), c.frameSupportAfter);
        EXPECT_EQ(info->frequencyValid != 0, c.frequencyValid);
        if (c.frequencyBlockReads != 0) {
            EXPECT_EQ(info->additionalHardwareInfo[6], 0x03);
        }
        EXPECT_EQ(info->readerTypeApplied, 1);
        const sim::ReaderProfile profile = *sim::ProfileOfType(c.type);
        for (std::uint8_t page : profile.pages) {
            EXPECT_TRUE(info->WasRead(page)) << "page " << +page;
        }
        EXPECT_EQ(module_.GetLastErrorCode(), 0);
        ASSERT_EQ(module_.Disconnect(), 0);
    }
}

TEST_F(CompleteRead, PageByPageKeepsTheModulesOwnCopies) {
    const sim::SimOptions options = Options(42);
    StartReader(options);
    AnswerPageByPageOnly(options);

    const ReaderInfo* info = Read();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(module_.GetReaderType(), 42u);
    // The all-pages request, page 0x00, and the 23 pages of a type-42 reader.
    EXPECT_EQ(simulator_->CommandCount(0x66), 1 + 1 + 21);
    EXPECT_EQ(module_.GetFrameSupport(), kFrameAdvanced);

    // Page 0x01: four bytes, over the byte that page 0x00 laid there; zeros behind them.
    EXPECT_EQ(Bytes(info->accFirmwareVersion, info->accFirmwareVersion + 7),
              (Bytes{0x02, 0xA1, 0xA2, 0xA3, 0, 0, 0}));
    EXPECT_EQ(Bytes(info->decoderInfo, info->decoderInfo + 6),
              (Bytes{0x01, 0xA1, 0x03, 0xA3, 0, 0}));
    EXPECT_EQ(info->additionalFirmwareInfo[10], 0x01);
    EXPECT_EQ(info->lanMacAddress[6], 0);  // the auto-negotiation byte stays out
    EXPECT_EQ(info->lanFlags, 0x01);
    EXPECT_EQ(info->lanGateway[3], 1);
    // Sixteen configuration pages: two permission bytes.
    EXPECT_EQ(Bytes(info->readableConfigPages, info->readableConfigPages + 3),
              (Bytes{0xFF, 0xFF, 0}));
    EXPECT_FALSE(info->frequencyValid);
    EXPECT_TRUE(info->WasRead(0x61));
    EXPECT_EQ(module_.GetPeripheralDevices().size(), 1u);
    EXPECT_FALSE(info->WasRead(0x81));
}

TEST_F(CompleteRead, PageByPageKeepsOnlyWhatTheTypeNeeds) {
    struct TypeCase {
        std::uint32_t type;
        int pagesRead;  // after page 0x00
        Bytes accField;
        int firmwareFunctionBytes;
        int frameSupportAfter;
    };
    const TypeCase cases[] = {
        // Page 0x00 alone lays its 16th byte over page 0x01's field, and nothing more.
        {55, 18, {0x02, 0, 0, 0, 0, 0, 0}, 0, kFrameAdvanced},
        {80, 16, {0x02, 0, 0, 0, 0, 0, 0}, 2, kFrameStandard},
    };
    for (const TypeCase& c : cases) {
        SCOPED_TRACE(c.type);
        const sim::SimOptions options = Options(c.type);
        StartReader(options);
        AnswerPageByPageOnly(options);
        const ReaderInfo* info = Read();
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(simulator_->CommandCount(0x66), 2 + c.pagesRead);
        EXPECT_EQ(Bytes(info->accFirmwareVersion, info->accFirmwareVersion + 7), c.accField);
        if (c.firmwareFunctionBytes == 2) {
            EXPECT_EQ(info->additionalFirmwareInfo[1], 0x01);
            EXPECT_EQ(info->additionalFirmwareInfo[2], 0);
        }
        EXPECT_EQ(module_.GetFrameSupport(), c.frameSupportAfter);
        ASSERT_EQ(module_.Disconnect(), 0);
    }
}

TEST_F(CompleteRead, TheSoftwareVersionStandsInForPageZero) {
    const sim::SimOptions options = Options(42);
    StartReader(options);
    AnswerPageByPageOnly(options, /*refused=*/{0x00});

    const ReaderInfo* info = Read();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(simulator_->CommandCount(0x65), 1);
    EXPECT_EQ(module_.GetReaderType(), 42u);
    EXPECT_TRUE(info->WasRead(0x00));
    EXPECT_EQ(info->readerTypeLow, 42);
    // Its eleven bytes end before the UHF driver, the revision and the assembly byte.
    EXPECT_EQ(info->txBufferSize[1], 0x00);
    EXPECT_EQ(info->txBufferSize[0], 0x04);
    EXPECT_EQ(info->uhfTransponderDriver[1], 0);
    EXPECT_EQ(info->readerRevision, 0);
    EXPECT_TRUE(info->WasRead(0x80));
}

TEST_F(CompleteRead, TheSoftwareVersionCarriesOnlyTheTypesLowByte) {
    const sim::SimOptions options = Options(607);
    StartReader(options);
    AnswerPageByPageOnly(options, /*refused=*/{0x00});
    EXPECT_EQ(Read(), nullptr);
    EXPECT_EQ(module_.GetLastErrorCode(), kQsdmErrUnknownReaderType);
    EXPECT_EQ(module_.GetReaderType(), 0x5Fu);
}

// A library error on page 0x00 ends the read with it: the software version would be asked
// over the same failing line, and its eleven bytes cannot tell a type above 255 from its
// low byte.
TEST_F(CompleteRead, ALibraryErrorOnPageZeroEndsTheRead) {
    struct Case {
        const char* what;
        sim::FaultKind fault;
        int lastError;
    };
    const Case cases[] = {
        {"no answer", sim::FaultKind::kNoAnswer, QSTCP_ERROR_BASE - QS_PORT_ERR_TIMEOUT},
        {"a broken check sum", sim::FaultKind::kCorruptChecksum, QSVRX_ERR_CHECKSUM},
    };
    for (std::uint32_t type : {42u, 607u}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.what << ", type " << type);
            const sim::SimOptions options = Options(type);
            StartReader(options);
            AnswerPageByPageOnly(options);
            // Long enough for every answer on a busy machine; only the lost one waits for it.
            module_.SetPortParameter("Timeout", 500);
            // The all-pages request is refused; the request of page 0x00 then fails.
            simulator_->InjectFault({0x66, c.fault, 0, 1, 1});

            EXPECT_EQ(Read(), nullptr);
            EXPECT_EQ(module_.GetLastErrorCode(), c.lastError);
            EXPECT_EQ(module_.GetLastStatusByte(), 0);
            EXPECT_FALSE(module_.GetReaderInfo().WasRead(0x00));
            EXPECT_EQ(simulator_->CommandCount(0x66), 2);
            EXPECT_EQ(simulator_->CommandCount(0x65), 0);
            ASSERT_EQ(module_.Disconnect(), 0);
        }
    }
}

TEST_F(CompleteRead, NoIdentificationIsNoReader) {
    struct Case {
        const char* what;
        std::function<void()> silence;  // how the reader keeps its identity
        int lastError;
        int lastStatus;
    };
    const Case cases[] = {
        {"0x65 unknown", [this] { Answer(0x65, 0x82); }, kQsdmErrNoReaderFound, 0},
        {"0x65 wants a login", [this] { Answer(0x65, 0x19); }, 0, 0x19},
        {"0x65 unanswered",
         [this] {
             module_.SetPortParameter("Timeout", 100);
             simulator_->InjectFault({0x65, sim::FaultKind::kNoAnswer});
         },
         QSTCP_ERROR_BASE - QS_PORT_ERR_TIMEOUT, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartReader(42);
        AnswerReaderInfo([](std::uint8_t) { return Status(0x82); });
        c.silence();

        EXPECT_EQ(Read(), nullptr);
        EXPECT_EQ(module_.GetLastErrorCode(), c.lastError);
        EXPECT_EQ(module_.GetLastStatusByte(), c.lastStatus);
        EXPECT_FALSE(module_.GetReaderInfo().WasRead(0x00));
        // Nothing more was asked of a reader that did not say what it is.
        EXPECT_EQ(simulator_->CommandCount(0x66), 2);
        ASSERT_EQ(module_.Disconnect(), 0);
    }
}

TEST_F(CompleteRead, AnAllPagesAnswerWithoutPageZeroIsReadAgainPageByPage) {
    const sim::SimOptions options = Options(42);
    StartReader(options);
    const sim::ReaderProfile profile = *sim::ProfileOfType(42);
    AnswerReaderInfo([options, profile](std::uint8_t page) {
        if (page == 0xFF) {
            return sim::Reply{0x00, {0}, false};  // no pages at all
        }
        const sim::PageData data = sim::ReaderInfoPage(options, profile, page);
        return sim::Reply{0x00, Bytes(data.begin(), data.end()), false};
    });
    const ReaderInfo* info = Read();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->GetReaderType(), 42u);
    EXPECT_EQ(simulator_->CommandCount(0x66), 1 + 1 + 21);
}

TEST_F(CompleteRead, AnUnknownReaderTypeEndsTheRead) {
    StartReader(42);
    AnswerReaderInfo([](std::uint8_t page) {
        Bytes data(1 + 31, 0);
        data[0] = 1;  // one page: 0x00 of a type without a row
        data[1 + 1 + 4] = 99;
        return page == 0xFF ? sim::Reply{0x00, data, false} : Status(0x82);
    });
    EXPECT_EQ(Read(), nullptr);
    EXPECT_EQ(module_.GetLastErrorCode(), kQsdmErrUnknownReaderType);
}

TEST_F(CompleteRead, AReaderThatWantsALoginIsReadAgainAfterIt) {
    sim::SimOptions options = Options(42);
    options.loginKey = {0x55, 0xAA};
    StartReader(options);

    EXPECT_EQ(Read(), nullptr);
    EXPECT_EQ(module_.GetLastStatusByte(), 0x19);
    EXPECT_EQ(module_.GetLastErrorCode(), 0);
    EXPECT_EQ(simulator_->CommandCount(0x66), 1);

    const Bytes key = {0x55, 0xAA};
    ASSERT_GE(module_.SetDataById("03 10 50 00 01 00 00", std::uint8_t{0}), 0);
    ASSERT_GE(module_.SetDataById("03 10 50 01 01 00 00", std::uint8_t{2}), 0);
    ASSERT_GE(module_.SetDataById("03 10 50 02 01 00 00", std::uint8_t{2}), 0);
    ASSERT_GE(module_.SetDataById("03 10 50 03 32 00 00", key.data(), 2), 0);
    ASSERT_EQ(module_.ExecuteCommand(0xAE), 0);

    ASSERT_NE(Read(), nullptr);
    EXPECT_EQ(module_.GetReaderType(), 42u);
}

TEST_F(CompleteRead, TypesThatNeedTheAdvancedFrameAreAskedInItFromTheStart) {
    for (std::uint32_t type : {44u, 94u, 140u}) {
        SCOPED_TRACE(type);
        sim::SimOptions options = Options(type);
        options.advancedOnly = true;
        StartReader(options);
        // Identified for the first time: a standard request, refused, then asked again.
        ASSERT_NE(Read(kFrameStandard), nullptr);
        EXPECT_EQ(simulator_->CommandCount(0x66), 2);

        ASSERT_EQ(module_.SetFrameSupport(kFrameStandard), 0);
        ASSERT_NE(Read(kFrameStandard), nullptr);
        EXPECT_EQ(simulator_->CommandCount(0x66), 3);
        EXPECT_EQ(module_.GetFrameSupport(), kFrameAdvanced);
        ASSERT_EQ(module_.Disconnect(), 0);
        ASSERT_EQ(module_.SetReaderType(42), 0);  // what the next reader was identified as
    }
}

}  // namespace
}  // namespace reader_test
