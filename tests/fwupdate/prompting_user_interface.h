// A user interface for the handheld-reader tests that stands for the user at the device: it
// records every prompt the engine shows and closes, with the number of packages the simulated
// reader had received when the prompt showed, and presses the reader's button when a prompt
// asks for it (unless told not to).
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
        return std::make_unique<Prompt>(record_, templateId);
    }
    void Beep(unsigned, unsigned) override {}
    bool AskYesNo(const std::string&, const std::string&) override { return false; }

    // Called (on the engine's thread) after each prompt showed.
    std::function<void(int templateId)> onShow;

private:
    class Prompt final : public FwUpdPrompt {
    public:
        Prompt(std::shared_ptr<PromptRecord> record, int templateId)
            : record_(std::move(record)), templateId_(templateId) {}
        ~Prompt() override { record_->Add("close " + std::to_string(templateId_)); }

    private:
        std::shared_ptr<PromptRecord> record_;
        int templateId_;
    };

    sim::Simulator& reader_;
    std::shared_ptr<PromptRecord> record_;
    bool pressesButton_;
};

}  // namespace flash_fixture
