// Writing the image: activation, delete, the package upload with its restarts, and the
// loader reset.
#include <algorithm>
#include <string>

#include "datamodel/hex_text.h"
#include "fwupdate/fwupd_module.h"
#include "fwupdate/port_handle_kind.h"
#include "fwupdate/procedures/flash_session.h"
#include "fwupdate/text_format.h"
#include "reader/qsdm_vrx_reader_module.h"
#include "xml/fw_update_error_codes.h"

namespace {

// The upload runs at most this many passes; the counter reaching it ends the run.
constexpr int kAttemptLimit = 5;

// The re-connection before a repeat: a pause for the reader to drop its side, then a
// once-a-second connect within this limit, with this port time-out.
constexpr std::uint32_t kRepeatReconnectPauseMs = 2000;
// At most about thirty one-second connect attempts, after the two-second pause.
constexpr int kRepeatReconnectSeconds = 30;
constexpr int kSearchTimeoutMs = 1000;

// The cancellation text; the plan's device word goes between the two.
constexpr char kAbandonOpening[] = "Update process must be cancelled.\nThe ";
constexpr char kAbandonClosing[] =
    " may not work after power-up.\n"
    "Please get in contact with ";
// Where users of a reader that an update left unusable get help.
constexpr char kSupportAddress[] = "support@orvi-radiotech.example";

// Switches the reader protocol library's protocol log off for the upload and back to what it
// was when the upload ends, however it ends.
class ProtocolLogPause {
public:
    // Only a log that reads exactly "1" is switched off, but the destructor writes back whatever
    // value was read.
    explicit ProtocolLogPause(QSDM_FwUpdModule& engine) : engine_(engine) {
        engine_.GetReaderParameter("LOGPROT", saved_);
        if (saved_ == "1") {
            engine_.SetReaderParameter("LOGPROT", "0");
        }
    }
    // Lives on UploadPass's stack, so the setting comes back on every return, whether the pass
    // completes, fails or is cancelled.
    ~ProtocolLogPause() { engine_.SetReaderParameter("LOGPROT", saved_.c_str()); }
    ProtocolLogPause(const ProtocolLogPause&) = delete;
    ProtocolLogPause& operator=(const ProtocolLogPause&) = delete;

private:
    QSDM_FwUpdModule& engine_;
    std::string saved_;
};

// The packages of `packet` bytes that carry `length` bytes, the last one possibly short.
std::size_t PackageCount(std::size_t length, std::size_t packet) {
    // Ceiling division: 1000 bytes at 256 per package gives 3 + 1 = 4 packages, and an empty image
    // gives 0. packet must not be zero; both callers rule that out first.
    return length / packet + (length % packet != 0 ? 1 : 0);
}

}  // namespace

// An activation field builder for plans that send a single zero byte instead of kNoPackageFields;
// it never refuses.
bool ShortActivationFields(FlashSession&, std::vector<std::uint8_t>& fields) {
    fields = {0x00};
    return true;
}

// Builds a plan with no delete step, a single pass with no restart and no abandon message, whose
// pass stops as cancelled right after a package send. Other fields keep WritePlan's defaults.
WritePlan SinglePassWritePlan(const char* uploadHeader) {
    WritePlan plan;
    plan.deleteHeader = nullptr;
    plan.uploadHeader = uploadHeader;
    plan.tryLog = TryLog::kFirstTryAndLine;
    plan.restartUpload = false;
    plan.abandonWithMessage = false;
    plan.cancelAfterSend = true;
    // With no delete step and this flag false, readerRestartPending is left untouched.
    plan.clearsRestartFlag = false;
    return plan;
}

int FlashSession::Send(int replyCapacity) {
    // The buffer is sized to replyCapacity before the send and cut to the returned count
    // afterwards. Example: capacity 64 with result 10 keeps 10 bytes, result 80 keeps 64, and a
    // negative result leaves it empty. transport_, when set, replaces SendTransparent.
    reply_.resize(static_cast<std::size_t>(replyCapacity));
    const int result = transport_
                           ? transport_(frame_, reply_, replyCapacity)
                           : engine_.SendTransparent(frame_.data(), static_cast<int>(frame_.size()),
                                                     reply_.data(), replyCapacity);
    // Only what came back counts; never more than the room the library was given.
    reply_.resize(static_cast<std::size_t>(std::clamp(result, 0, replyCapacity)));
    return result;
}

void FlashSession::ReportShortReply(const FlashLoaderReply& reply) {
    const std::string text =
        FormatText("failed: too less chars received (%d)", static_cast<int>(reply.size()));
    engine_.ReportProgress(text.c_str(), true, FWUPD_REPORT_PROGRESS);
    LogLine(text + " - << " + reply.Dump());
}

std::string FlashSession::StatusFailure(const FlashLoaderReply& reply, bool loaderCodes,
                                        const char* loaderCodeName) const {
    const auto code = reply.LoaderErrorCode();
    // The loader's own code is added only when loaderCodes is asked for, the status is
    // kLoaderErrorStatus and the reply carries a code.
    if (loaderCodes && reply.Status() == kLoaderErrorStatus && code) {
        return FormatText("failed (status byte = 0x%02X, %s error code = %d)", reply.Status(),
                          loaderCodeName, *code);
    }
    return FormatText("failed (status byte = 0x%02X)", reply.Status());
}

// attempt_ is kept in the session and set to 1 only when it is still zero. Each failed pass raises
// it, and reaching kAttemptLimit ends the run. Example: starting from 1, the fourth failure brings
// it to 5, so four passes run.
bool FlashSession::WriteImage(const WritePlan& plan) {
    if (attempt_ == 0) {
        attempt_ = 1;
    }
    Header(plan.activationHeader);
    for (;;) {
        // Cleared on each pass, so a lost answer is judged for this pass alone.
        lastFrameUnanswered_ = false;
        const bool activated = ActivateUpload(plan);
        // A failed activation is repeated only when the plan repeats failed activations and the
        // frame went unanswered; any other activation failure has already reported its error.
        if (!activated && !(plan.repeatFailedActivation && lastFrameUnanswered_)) {
            return false;
        }
        if (activated) {
            if (plan.afterActivation) {
                plan.afterActivation();
            }
            if (plan.deleteHeader != nullptr) {
                if (!DeleteFlash(plan.deleteHeader, plan.clearsRestartFlag)) {
                    return false;
                }
                // After a delete the port time-out is half of the reader's time-out from the
                // activation.
                if (plan.halfTimeoutAfterDelete) {
                    SetPortTimeout(engine_.readerTimeoutMs / 2);
                }
            } else if (plan.clearsRestartFlag) {
                engine_.readerRestartPending = false;
            }
            switch (UploadPass(plan)) {
                case PassResult::kComplete:
                    if (plan.logUploadOk) {
                        Line("OK");
                    } else {
                        engine_.ReportProgress("OK", true, FWUPD_REPORT_PROGRESS);
                    }
                    return true;
                case PassResult::kCancelled:
                    EndCancelled();
                    return false;
                case PassResult::kFailed:
                    break;
            }
        }
        ++attempt_;
        // A failed activation may always repeat up to the limit; a failed upload repeats only when
        // the plan restarts uploads.
        const bool mayRepeat = activated ? plan.restartUpload : true;
        if (!mayRepeat || attempt_ >= kAttemptLimit) {
            EndRepeats(plan, activated, lastFrameUnanswered_);
            return false;
        }
        Line(FormatText("Update will be repeated for %d. time", attempt_));
        const bool tcp = KindOfPortHandle(reader_.GetPortHandle()) == PortHandleKind::kTcp;
        // The TCP reconnect runs only when the last frame went unanswered.
        if (plan.reconnectBeforeRepeat && lastFrameUnanswered_ && tcp) {
            bool cancelled = false;
            if (!RepeatReconnect(cancelled)) {
                if (!cancelled) {
                    EndRepeats(plan, activated, true);
                }
                return false;
            }
        }
        if (plan.pauseBeforeRepeatMs > 0 && !Pause(plan.pauseBeforeRepeatMs)) {
            return false;
        }
        Header(plan.activationHeader);
    }
}

// The warning can only follow an activated upload. quietAbandonAfterLostAnswer silences it after a
// lost answer; otherwise it needs restartUpload or abandonWithMessage.
void FlashSession::EndRepeats(const WritePlan& plan, bool activated, bool afterLostAnswer) {
    if (!activated) {
        // The activation never came through: no image was touched, so no warning either.
        Fail(FwUpdErrActivation);
        return;
    }
    const bool quiet = plan.quietAbandonAfterLostAnswer && afterLostAnswer;
    AbandonUpload(!quiet && (plan.restartUpload || plan.abandonWithMessage), plan.deviceWord);
}

bool FlashSession::RepeatReconnect(bool& cancelled) {
    cancelled = false;
    // The new connection goes on with the time-out of the old one.
    int before = 0;
    // If the old time-out cannot be read, the 1000 ms search time-out stays on the new connection.
    const bool known = reader_.GetPortParameter("Timeout", &before) == 0;
    reader_.Disconnect();
    reader_.SetPortHandle(0);
    Header("Waiting for reconnection to Reader...");
    if (!Pause(kRepeatReconnectPauseMs)) {
        cancelled = true;
        return false;
    }
    SetPortTimeout(kSearchTimeoutMs);
    const std::int64_t deadline = QsdmCurrentTime() + kRepeatReconnectSeconds;
    const bool back = PollOnceASecond(
        deadline, false, [this] { return ReconnectTcp(); }, cancelled);
    // cancelled tells an interrupted pause apart from a connect that ran out of time.
    if (cancelled) {
        return false;
    }
    if (known) {
        SetPortTimeout(before);
    }
    Line(back ? std::string("OK")
              : FormatText("failed after %ds elapsed.", kRepeatReconnectSeconds));
    return back;
}

// Caps the length only on a serial port and only when the rules give a cap above zero. Example:
// answered 1024 with serialCap 256 gives 256 on serial and 1024 on USB.
int FlashSession::UsablePacketLength(int answered, const ActivationRules& rules) const {
    const bool serialPort = KindOfPortHandle(reader_.GetPortHandle()) == PortHandleKind::kSerial;
    return serialPort && rules.serialCap > 0 ? std::min(answered, rules.serialCap) : answered;
}

bool FlashSession::PackagesFitTheirNumbers(int answered, const WritePlan& plan) {
    const ActivationRules& rules = plan.activation;
    // A length that is refused anyway gets its own line after the activation's "OK".
    const bool lengthTaken =
        answered > 0 && answered <= std::min(rules.maxPacketLength, kMaxFlashPackageLength);
    // Unnumbered plans and lengths outside the limits pass here; ActivateUpload judges those
    // lengths itself.
    if (!plan.numberedPackages || !lengthTaken) {
        return true;
    }
    const int packet = UsablePacketLength(answered, rules);
    // Counted with the serial cap already applied, because the upload slices the image by that
    // capped length.
    const std::size_t packages = PackageCount(image_.size(), static_cast<std::size_t>(packet));
    if (packages <= kMaxFlashPackageNumber) {
        return true;
    }
    // Refused before the flash is touched: the number of package 65536 would go out as 0.
    Line(
        FormatText("failed: the image of %zu bytes needs %zu packages at a package length of "
                   "%d, but package numbers end at %zu",
                   image_.size(), packages, packet, kMaxFlashPackageNumber));
    // Also on a repeated pass, whose earlier activation left the loader's time-out on the port.
    RestoreSavedTimeout();
    return false;
}

// Builds the fields, sends with an optional reply time-out, then checks in order: library error,
// short reply, nonzero status, package-number limit. On success it stores packetLength,
// readerTimeoutMs and totalPackages on the engine and leaves the loader's time-out on the port.
bool FlashSession::ActivateUpload(const WritePlan& plan) {
    const ActivationRules& rules = plan.activation;
    std::vector<std::uint8_t> fields(std::begin(kNoPackageFields), std::end(kNoPackageFields));
    // A builder that refuses ends the activation at once; no Fail is set here.
    if (rules.fields && !rules.fields(*this, fields)) {
        return false;
    }
    BuildFlashLoaderFrame(frame_, reader_.GetBusAddress(), target_, FLASH_FN_ACTIVATE_UPLOAD,
                          fields);
    if (rules.replyTimeoutMs > 0) {
        SetPortTimeout(rules.replyTimeoutMs);
    }
    const int result = Send(kFrameReplyCapacity);
    if (rules.replyTimeoutMs > 0) {
        RestoreSavedTimeout();
    }
    const FlashLoaderReply reply = Reply();
    // With repeatFailedActivation a library error is logged and flagged, not failed, so WriteImage
    // can try again.
    if (result < 0 && plan.repeatFailedActivation) {
        // Counted as a failed pass by the caller, which repeats it.
        Line(FormatText("failed (error code = %d - %s)", result, reader_.ErrorTextOf(result)));
        lastFrameUnanswered_ = true;
        return false;
    }
    if (result < 0) {
        ReportLibraryFailure(result);
    } else if (reply.size() < kActivationReplyMinimum) {
        ReportShortReply(reply);
    } else if (reply.Status() != 0) {
        Line(rules.statusWithText ? FormatText("failed (status byte = 0x%02X - %s)", reply.Status(),
                                               reader_.StatusTextOf(reply.Status()))
                                  : StatusFailure(reply, false));
    } else if (PackagesFitTheirNumbers(reply.PacketLength(), plan)) {
        Line("OK");
        engine_.packetLength = reply.PacketLength();
        // Example: a reply time-out of 4000 ms at timeoutPercent 150 gives 6000 ms. The
        // multiplication comes before the division, so a small percentage is not rounded down to
        // zero.
        engine_.readerTimeoutMs = reply.TimeoutMs() * rules.timeoutPercent / 100;
        // No procedure takes packages beyond what a frame may carry.
        if (engine_.packetLength > std::min(rules.maxPacketLength, kMaxFlashPackageLength)) {
            Line(FormatText("Packet length (%d) is oversized", engine_.packetLength));
            Fail(FwUpdErrActivation);
            return false;
        }
        if (engine_.packetLength == 0) {
            // No package could ever carry a byte of the image.
            Line("Packet length (0) is invalid");
            Fail(FwUpdErrActivation);
            return false;
        }
        // The serial cap is applied only after the oversize and zero checks, so those checks see
        // the reader's own value.
        engine_.packetLength = UsablePacketLength(engine_.packetLength, rules);
        LogLine(FormatText("Packet length responded from reader is: %d", engine_.packetLength));
        const int portTimeoutMs =
            rules.portTimeoutOverrideMs > 0 ? rules.portTimeoutOverrideMs : engine_.readerTimeoutMs;
        LogLine(FormatText("Max. Timeout responded from reader is: %dms", portTimeoutMs));
        engine_.totalPackages = static_cast<int>(
            PackageCount(image_.size(), static_cast<std::size_t>(engine_.packetLength)));
        // This time-out stays on the port for the upload; nothing here restores it.
        SetPortTimeout(portTimeoutMs);
        engine_.ReportProgress(nullptr, false, FWUPD_REPORT_START);
        return true;
    }
    Fail(FwUpdErrActivation);
    return false;
}

bool FlashSession::DeleteFlash(const char* header, bool clearsRestartFlag) {
    if (clearsRestartFlag) {
        engine_.readerRestartPending = false;
    }
    if (!RunFrameStep(header, FLASH_FN_DELETE_FLASH, kFrameReplyCapacity, false)) {
        Fail(FwUpdErrDeleteFlash);
        return false;
    }
    return true;
}

// Succeeds only with a nonnegative result, at least replyMinimum bytes and status 0. On failure
// the saved time-out is restored and the first failed check is reported, while the caller picks
// the Fail code.
bool FlashSession::RunFrameStep(const char* header, FlashFunction function, int replyCapacity,
                                bool loaderCodes, bool sayOk, std::size_t replyMinimum) {
    Header(header);
    BuildFlashLoaderFrame(frame_, reader_.GetBusAddress(), target_, function, kNoPackageFields);
    const int result = Send(replyCapacity);
    const FlashLoaderReply reply = Reply();
    if (result >= 0 && reply.size() >= replyMinimum && reply.Status() == 0) {
        if (sayOk) {
            Line("OK");
        }
        return true;
    }
    RestoreSavedTimeout();
    if (result < 0) {
        ReportLibraryFailure(result);
    } else if (reply.size() < replyMinimum) {
        ReportShortReply(reply);
    } else {
        Line(StatusFailure(reply, loaderCodes));
    }
    return false;
}

// Sends the image in packetLength slices numbered from 1 and checks for cancellation before each
// slice and at the end. Example: 1000 bytes at 256 go out as 256, 256, 256 and 232.
FlashSession::PassResult FlashSession::UploadPass(const WritePlan& plan) {
    // Logged as a line of its own: the packages follow it in the log.
    engine_.ReportProgress(plan.uploadHeader, false, FWUPD_REPORT_PROGRESS);
    LogLine(plan.uploadHeader);
    ProtocolLogPause quietLibrary(engine_);
    const std::size_t packet = static_cast<std::size_t>(engine_.packetLength);
    std::size_t offset = 0;
    engine_.currentPackage = 0;
    while (offset < image_.size()) {
        if (engine_.cancelRequested) {
            return PassResult::kCancelled;
        }
        const auto package = image_.subspan(offset, std::min(packet, image_.size() - offset));
        ++engine_.currentPackage;
        engine_.ReportProgress(nullptr, true, FWUPD_REPORT_PROGRESS);
        engine_.AppendUpdateLog(FormatText("Upload Package %d...", engine_.currentPackage).c_str(),
                                false);
        // The last package goes out with morePackages false, once currentPackage reaches
        // totalPackages.
        const bool morePackages = engine_.currentPackage < engine_.totalPackages;
        if (!SendPackage(plan, package, morePackages)) {
            return PassResult::kFailed;
        }
        if (plan.cancelAfterSend && engine_.cancelRequested) {
            return PassResult::kCancelled;
        }
        LogLine("OK");
        offset += package.size();
    }
    // A cancel request that arrives after the last package still ends the pass as cancelled.
    return engine_.cancelRequested ? PassResult::kCancelled : PassResult::kComplete;
}

int FlashSession::SendPackageFrame(const WritePlan& plan) {
    int result = 0;
    // There is at least one try even when triesPerPackage is zero or negative, and the loop stops
    // at the first nonnegative result.
    for (int tryNumber = 1; tryNumber <= std::max(plan.triesPerPackage, 1); ++tryNumber) {
        result = Send(kFrameReplyCapacity);
        if (result >= 0) {
            break;
        }
        if (plan.tryLog == TryLog::kEachTry || plan.tryLog == TryLog::kEachTryAndLine) {
            LogLine(FormatText("failed %d. time (error code = %d - %s)", tryNumber, result,
                               reader_.ErrorTextOf(result)));
        } else if (plan.tryLog == TryLog::kFirstTryAndLine) {
            // The try numbers are shifted by firstTryNumber: with 2 the tries are logged as 2, 3
            // and 4.
            LogLine(FormatText("failed %d. time (error code = %d)",
                               tryNumber - 1 + plan.firstTryNumber, result));
        }
    }
    return result;
}

bool FlashSession::SendPackage(const WritePlan& plan, std::span<const std::uint8_t> package,
                               bool morePackages) {
    // Numbers are cut to 16 bits; on numbered uploads PackagesFitTheirNumbers has already kept the
    // count in range.
    const auto number =
        static_cast<std::uint16_t>(plan.numberedPackages ? engine_.currentPackage : 0);
    BuildUploadFrame(frame_, reader_.GetBusAddress(), target_, morePackages, number, package);
    const int result = SendPackageFrame(plan);
    if (plan.cancelAfterSend && engine_.cancelRequested) {
        // Judged no further: the pass ends as cancelled.
        return true;
    }
    const FlashLoaderReply reply = Reply();
    // A zero-byte answer counts as unanswered, just like a library error.
    if (result <= 0) {
        lastFrameUnanswered_ = true;
        // kEachTry has already logged every try, so no closing line follows.
        if (plan.tryLog != TryLog::kEachTry) {
            Line(FormatText("failed (error code = %d - %s)", result, reader_.ErrorTextOf(result)));
        }
        return false;
    }
    if (!reply.HasStatus()) {
        ReportShortReply(reply);
        return false;
    }
    if (reply.Status() != 0) {
        Line(StatusFailure(reply, plan.loaderCodes, plan.loaderCodeName));
        return false;
    }
    return true;
}

void FlashSession::AbandonUpload(bool withMessage, const char* deviceWord) {
    // The failure is set before the message, and the saved time-out comes back last, with or
    // without the message.
    Fail(FwUpdErrUpload);
    if (withMessage) {
        const std::string text =
            std::string(kAbandonOpening) + deviceWord + kAbandonClosing + kSupportAddress;
        Line(text);
        engine_.UserInterface().ShowMessage(text, "");
    }
    RestoreSavedTimeout();
}

bool FlashSession::ResetBootloader(const char* header, int replyCapacity, bool sayOk,
                                   bool loaderCodes) {
    // The loader reset reports FwUpdErrReset on any failure of the frame step.
    if (!RunFrameStep(header, FLASH_FN_RESET, replyCapacity, loaderCodes, sayOk)) {
        Fail(FwUpdErrReset);
        return false;
    }
    return true;
}

bool FlashSession::StartInternalUpdate(const char* header) {
    // The internal update start reads the loader's own error codes and uses the larger final reply
    // capacity.
    if (!RunFrameStep(header, FLASH_FN_START_INTERNAL_UPDATE, kFinalFrameReplyCapacity, true)) {
        Fail(FwUpdErrReset);
        return false;
    }
    return true;
}
