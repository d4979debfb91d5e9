// Test fixtures for the update engine: an engine whose reader object is a set of plain
// values, a user interface that records what the engine showed, and a callback that records
// what it was called with.
//
// Thread-safety: one test at a time.
#pragma once

#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "fwupdate/fwupd_module.h"
#include "fwupdate/fwupd_user_interface.h"

namespace fixture {

class TestEngine : public QSDM_FwUpdModule {
public:
    TestEngine() : QSDM_FwUpdModule(nullptr) {}

    int readerHandle = 0;
    int portHandle = 0;
    std::uint8_t busAddress = 255;
    unsigned readerType = 83;
    std::string modelName = "RV KDR14.xx";
    std::map<std::string, std::string> portParameters;
    std::string readerInfoReport = "Reader info report\r\n";

protected:
    int ReaderHandle() override { return readerHandle; }
    int ReaderPortHandle() override { return portHandle; }
    std::uint8_t ReaderBusAddress() override { return busAddress; }
    unsigned ReaderType() override { return readerType; }
    std::string ReaderTypeName() override { return modelName; }
    int ReadPortParameter(const char* key, std::string& value) override {
        const auto found = portParameters.find(key);
        if (found == portParameters.end()) {
            return -138;
        }
        value = found->second;
        return 0;
    }
    // The reader's texts are told apart from the engine's own by their form.
    int ReaderErrorText(std::string& text, int code) override {
        text = "reader text of " + std::to_string(code);
        return 0;
    }
    std::string ReaderInfoReport() override { return readerInfoReport; }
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

}  // namespace fixture
