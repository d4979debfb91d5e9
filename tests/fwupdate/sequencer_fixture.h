// Test fixture of the update sequencer: an engine whose parts a test lays out directly, whose
// decoders and flash procedures record their calls, in callback mode with a recording callback,
// an update log in a temporary folder and the beeps recorded.
//
// Thread-safety: one test at a time.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "fwupdate/fwupd_module.h"
#include "platform/sound.h"
#include "tests/fwupdate/recording_procedures.h"
#include "tests/fwupdate/test_engine.h"
#include "tests/platform/temp_folder.h"

namespace fixture {

// One call of a decoder: 'S' for S2, 's' for S3, 'H' for Intel HEX.
struct DecodeCall {
    char decoder;
    unsigned controllerType;
    bool useBank;
    int bankNumber;
    bool operator==(const DecodeCall&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const DecodeCall& call) {
    return out << "{" << call.decoder << " " << call.controllerType << " " << call.useBank << "/"
               << call.bankNumber << "}";
}

class DecodeRecordingEngine : public TestEngine {
public:
    std::vector<DecodeCall> decodes;
    int decodeResult = 0;

    int DecodeSRecordS2(unsigned type, bool useBank, int bank) override {
        decodes.push_back({'S', type, useBank, bank});
        return decodeResult;
    }
    int DecodeSRecordS3(unsigned type, bool useBank, int bank) override {
        decodes.push_back({'s', type, useBank, bank});
        return decodeResult;
    }
    int DecodeIntelHex(unsigned type) override {
        decodes.push_back({'H', type, false, 0});
        return decodeResult;
    }
};

// How a test part differs from a plain one.
struct PartLayout {
    PartLayout(std::uint32_t type, std::optional<std::uint32_t> bank = {}, bool partitions = false,
               const char* version = "1.2.3")
        : type(type), bank(bank), partitions(partitions), version(version) {}

    std::uint32_t type;
    std::optional<std::uint32_t> bank;
    bool partitions;
    const char* version;
};

// The image bytes of every part that a test lays out.
inline const std::vector<std::uint8_t> kPartImage = {0x11, 0x22, 0x33};

class SequencerTest : public ::testing::Test {
protected:
    // A status of command 0x6E that carries no result text.
    static constexpr int kNoUpdateResult = 0x82;

    SequencerTest() {
        engine_.flashProcedures = ProcedureRecorder::Table();
        RecordCallbacks(engine_, &callbacks_);
        engine_.updateLogPath = folder_.File("update.txt");
        ReadPage(0x00);
        // No update result to report unless a test gives one.
        engine_.Reader().answers[0x6E] = kNoUpdateResult;
        previousTone_ = platform::SetToneHandler(
            [this](unsigned frequency, unsigned) { beeps_.push_back(frequency); });
    }
    ~SequencerTest() override { platform::SetToneHandler(previousTone_); }

    void SetReaderType(std::uint32_t readerType) { engine_.Reader().SetTypeCode(readerType); }
    void ReadPage(std::uint8_t page) { engine_.readerInfo.pageRead[ReaderInfoPageIndex(page)] = 1; }
    FwUpdControllerPart& AddPart(const PartLayout& layout) {
        auto part = std::make_unique<FwUpdControllerPart>();
        part->controllerType = layout.type;
        part->hasBank = layout.bank.has_value();
        part->bankNumber = layout.bank.value_or(0);
        part->hasPartitions = layout.partitions;
        part->data = layout.partitions ? std::vector<std::uint8_t>{} : kPartImage;
        part->SetFirmwareVersion(layout.version);
        FwUpdControllerPart& added = *part;
        engine_.Parts().emplace(layout.type, std::move(part));
        engine_.UpdateList().push_back(layout.type);
        return added;
    }
    // The texts that the callback received, in order.
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const CallbackCall& call : callbacks_) {
            if (call.kind == FWUPD_CB_TEXT) {
                texts.push_back(call.text);
            }
        }
        return texts;
    }
    std::string Log() const { return folder_.Read("update.txt"); }

    TempFolder folder_;
    DecodeRecordingEngine engine_;
    ProcedureRecorder recorder_;
    std::vector<CallbackCall> callbacks_;
    std::vector<unsigned> beeps_;
    platform::ToneHandler previousTone_;
};

}  // namespace fixture
