// What the update engine shows the user while it runs: reports for the wizard's Update page,
// message boxes, modeless prompts and beeps. Each start mode plugs in its own: the wizard
// frame in wizard mode, HeadlessUserInterface in the direct and callback modes (whose
// reports go to the caller's callback instead), a scripted one in tests.
//
// Thread-safety: the engine calls every operation from its update worker thread (or from
// the thread that runs a direct update); an implementation that touches windows must hand the
// call over to its user-interface thread.
#pragma once

#include <memory>
#include <string>

// A modeless prompt on the screen; destroying the object hides and destroys the window.
class FwUpdPrompt {
public:
    virtual ~FwUpdPrompt() = default;
};

class FwUpdUserInterface {
public:
    // How long the engine's worker waits at most for the Update page to take one report.
    static constexpr unsigned kReportHandOverMilliseconds = 3000;

    virtual ~FwUpdUserInterface() = default;

    // Hands a text line (ending in a line feed where it has one) or none, with a report kind
    // (FWUPD_REPORT_...), to the Update page. Returns once the page has handled it, or after
    // kReportHandOverMilliseconds. Kinds FWUPD_REPORT_DONE and FWUPD_REPORT_FAILED are dropped.
    // The text is valid only during the call.
    virtual void SendProgressToPage(const char* text, int kind) = 0;

    // Tells the Update page that the run ended with `result`; returns at once.
    virtual void PostUpdateFinished(int result) = 0;

    // A message box with an OK button; returns when the user has closed it. An empty caption
    // means the application's title.
    virtual void ShowMessage(const std::string& text, const std::string& caption) = 0;

    // A message box with Yes and No buttons; true when the user answered Yes. Returns when
    // the user has closed it.
    virtual bool AskYesNo(const std::string& text, const std::string& caption) = 0;

    // Shows the modeless prompt of dialog template `templateId` without a parent window; null
    // when none can be shown.
    virtual std::unique_ptr<FwUpdPrompt> ShowPrompt(int templateId) = 0;

    // A tone; returns when it has ended.
    virtual void Beep(unsigned frequencyHz, unsigned durationMilliseconds) = 0;
};

// The user interface of the modes without a wizard: nothing is shown, message boxes and
// prompts are left out (their texts also go to the reports and the update log), a Yes/No
// question is answered No (nobody is there to say Yes), and beeps sound through the platform.
class HeadlessUserInterface final : public FwUpdUserInterface {
public:
    void SendProgressToPage(const char*, int) override {}
    void PostUpdateFinished(int) override {}
    void ShowMessage(const std::string&, const std::string&) override {}
    bool AskYesNo(const std::string&, const std::string&) override { return false; }
    std::unique_ptr<FwUpdPrompt> ShowPrompt(int) override { return nullptr; }
    void Beep(unsigned frequencyHz, unsigned durationMilliseconds) override;
};
