// A user interface for the handheld-reader tests that stands for the user at the device: it
// records every prompt the engine shows and closes, with the number of packages the simulated
// reader had received when the prompt showed, presses the reader's button when a prompt asks
// for it (unless told not to), and lets a test look on as a prompt shows and closes.
//
// Thread-safety: the record may be read from the test thread while the engine's worker shows
// prompts; a mutex guards it.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "fwupdate/fwupd_constants.h"
#include "fwupdate/fwupd_user_interface.h"
#include "sim/flash_codes.h"
#include "sim/simulator.h"

namespace flash_fixture {

class PromptRecord {
public:
    void Add(std::string event) {
        std::lock_guard lock(mutex_);
        events_.push_back(std::move(event));
    }
    std::vector<std::string> Events() const {
        std::lock_guard lock(mutex_);
        return events_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> events_;
};

class PromptingUserInterface final : public FwUpdUserInterface {
public:
    PromptingUserInterface(sim::Simulator& reader, std::shared_ptr<PromptRecord> record,
                           bool pressesButton)
        : reader_(reader), record_(std::move(record)), pressesButton_(pressesButton) {}

    void SendProgressToPage(const char*, int) override {}
    void PostUpdateFinished(int) override {}
    void ShowMessage(const std::string& text, const std::string&) override {
        record_->Add("message " + text);
    }
    std::unique_ptr<FwUpdPrompt> ShowPrompt(int templateId) override {
        std::size_t packages = 0;
        for (const sim::FlashRequest& request : reader_.FlashRequests()) {
            packages += request.function == sim::kFunctionUpload ? 1 : 0;
        }
        record_->Add("show " + std::to_string(templateId) + " after " + std::to_string(packages) +
                     " packages");
        const bool asksForButton = templateId == FWUPD_PROMPT_PRESS_SCAN_BUTTON ||
                                   templateId == FWUPD_PROMPT_POWER_ON_TO_START;
        if (asksForButton && pressesButton_) {
            reader_.PressButton();
        }
        if (onShow) {
            onShow(templateId);
        }
        return std::make_unique<Prompt>(record_, templateId, onClose);
    }
    // A user at a handheld reader is never asked a question; one that comes is answered No.
    bool AskYesNo(const std::string& text, const std::string&) override {
        record_->Add("question " + text);
        return false;
    }
    void Beep(unsigned, unsigned) override {}

    // Called (on the engine's thread) after each prompt showed, and as each one closes.
    std::function<void(int templateId)> onShow;
    std::function<void(int templateId)> onClose;

private:
    class Prompt final : public FwUpdPrompt {
    public:
        Prompt(std::shared_ptr<PromptRecord> record, int templateId,
               std::function<void(int templateId)> onClose)
            : record_(std::move(record)), templateId_(templateId), onClose_(std::move(onClose)) {}
        ~Prompt() override {
            record_->Add("close " + std::to_string(templateId_));
            if (onClose_) {
                onClose_(templateId_);
            }
        }

    private:
        std::shared_ptr<PromptRecord> record_;
        int templateId_;
        std::function<void(int templateId)> onClose_;
    };

    sim::Simulator& reader_;
    std::shared_ptr<PromptRecord> record_;
    bool pressesButton_;
};

}  // namespace flash_fixture
