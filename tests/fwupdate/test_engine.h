// Test fixtures for the update engine: an engine on a reader object whose reader commands a
// test scripts, a user interface that records what the engine showed, and a callback that
// records what it was called with.
//
// Thread-safety: one test at a time.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "fwupdate/fwupd_module.h"
#include "fwupdate/fwupd_user_interface.h"
#include "reader/qsdm_vrx_reader_module.h"

namespace fixture {

// One reader command that the engine sent, with the mode byte of its request where it has one
// (0x80 and 0x81: the block and location; 0x6E: the mode).
struct SentCommand {
    std::uint8_t controlByte;
    std::uint8_t mode;
    bool operator==(const SentCommand&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const SentCommand& command) {
    return out << "{0x" << std::hex << int(command.controlByte) << ", mode 0x" << int(command.mode)
               << std::dec << "}";
}

// A reader object that no reader answers: a test sets its type, its information record and
// its port handle, and scripts the status of each reader command; every command is recorded.
// Everything else is the real reader module, so a test may also connect it.
class ScriptedReader : public QSDM_VRXReaderModule {
public:
    // Replaces the attached port's handle when set.
    std::optional<int> portHandle;
    // The status or error of each control byte; 0 for one without an entry.
    std::map<std::uint8_t, int> answers;
    // Runs before a command answers, to leave its response fields.
    std::function<void(ScriptedReader&, std::uint8_t)> onCommand;
    std::vector<SentCommand> sent;

    ReaderInfo& Info() { return MutableReaderInfo(); }
    // Sets the type code alone, also for a type that the class library has no table of.
    void SetTypeCode(std::uint32_t readerType) { SetReaderTypeCode(readerType); }

    int ExecuteCommand(std::uint8_t controlByte) override {
        std::uint8_t mode = 0;
        switch (controlByte) {
            case 0x80:
                GetDataById("03 10 01 02 01 00 00", &mode);
                break;
            case 0x81:
                GetDataById("03 10 01 03 01 00 00", &mode);
                break;
            case 0x6E:
                GetDataById("03 10 07 00 01 00 00", &mode);
                break;
            default:
                break;
        }
        sent.push_back({controlByte, mode});
        if (onCommand) {
            onCommand(*this, controlByte);
        }
        const auto answer = answers.find(controlByte);
        return RecordLastError(answer == answers.end() ? 0 : answer->second);
    }
    int GetPortHandle() override {
        return portHandle ? *portHandle : QSDM_VRXReaderModule::GetPortHandle();
    }
};

// Gives TestEngine its reader before the engine part is built.
struct ReaderOfTestEngine {
    ScriptedReader reader;
};

// An engine on a ScriptedReader of its own.
class TestEngine : private ReaderOfTestEngine, public QSDM_FwUpdModule {
public:
    TestEngine() : QSDM_FwUpdModule(&(this->ReaderOfTestEngine::reader)) {}
    ScriptedReader& Reader() { return ReaderOfTestEngine::reader; }
};

// What a scripted user interface was shown, in order.
struct ShownReport {
    bool hasText;
    std::string text;
    int kind;
    bool operator==(const ShownReport&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const ShownReport& report) {
    return out << "{" << (report.hasText ? '"' + report.text + '"' : "null") << ", kind "
               << report.kind << "}";
}

struct UserInterfaceRecord {
    std::vector<ShownReport> reports;
    std::vector<int> finishedResults;
    std::vector<std::string> messages;
    // Yes/No questions as asked, and the answers to give in turn (No once they run out).
    std::vector<std::string> questions;
    std::deque<bool> answers;
    std::vector<int> prompts;
    bool destroyed = false;
};

class ScriptedUserInterface final : public FwUpdUserInterface {
public:
    explicit ScriptedUserInterface(std::shared_ptr<UserInterfaceRecord> record)
        : record_(std::move(record)) {}
    ~ScriptedUserInterface() override { record_->destroyed = true; }

    void SendProgressToPage(const char* text, int kind) override {
        record_->reports.push_back({text != nullptr, text != nullptr ? text : "", kind});
    }
    void PostUpdateFinished(int result) override { record_->finishedResults.push_back(result); }
    void ShowMessage(const std::string& text, const std::string&) override {
        record_->messages.push_back(text);
    }
    bool AskYesNo(const std::string& text, const std::string&) override {
        record_->questions.push_back(text);
        if (record_->answers.empty()) {
            return false;
        }
        const bool yes = record_->answers.front();
        record_->answers.pop_front();
        return yes;
    }
    std::unique_ptr<FwUpdPrompt> ShowPrompt(int templateId) override {
        record_->prompts.push_back(templateId);
        return nullptr;
    }
    void Beep(unsigned, unsigned) override {}

private:
    std::shared_ptr<UserInterfaceRecord> record_;
};

// One call of the progress callback.
struct CallbackCall {
    int errorCode;
    int kind;
    int current;
    int total;
    bool hasText;
    std::string text;
    bool operator==(const CallbackCall&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const CallbackCall& call) {
    return out << "{code " << call.errorCode << ", kind " << call.kind << ", " << call.current
               << "/" << call.total << ", " << (call.hasText ? '"' + call.text + '"' : "null")
               << "}";
}

// Pass as the callback with a std::vector<CallbackCall>* as its argument.
inline void RecordCallback(void* argument, int errorCode, int kind, int current, int total,
                           const char* text) {
    static_cast<std::vector<CallbackCall>*>(argument)->push_back(
        {errorCode, kind, current, total, text != nullptr, text != nullptr ? text : ""});
}

// Puts `engine` into callback mode with RecordCallback writing into `calls`.
inline void RecordCallbacks(QSDM_FwUpdModule& engine, std::vector<CallbackCall>* calls) {
    engine.startMode = FWUPD_MODE_CALLBACK;
    engine.progressCallback = RecordCallback;
    engine.callbackArgument = calls;
}

}  // namespace fixture
