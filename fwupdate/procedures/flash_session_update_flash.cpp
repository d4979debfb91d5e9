// The loader that writes its flash when told to after the upload and answers while it writes:
// busy (a mark per answer, asked again after a second), a piece of its text (asked again at
// once), done or failed. Also the refusal of an empty image, which no loader can take.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "datamodel/hex_text.h"
#include "fwupdate/fwupd_module.h"
#include "fwupdate/procedures/flash_session.h"
#include "fwupdate/procedures/progress_marks.h"
#include "fwupdate/text_format.h"
#include "reader/qsdm_vrx_reader_module.h"
#include "xml/fw_update_error_codes.h"

namespace {

constexpr std::uint8_t kFlashWritten = 0x00;
constexpr std::uint8_t kLoaderBusy = 0x0F;
constexpr std::uint8_t kLoaderText = 0x94;

// Where a reply's text starts (after the status) and what follows the text.
constexpr std::size_t kTextOffset = 6;
constexpr std::size_t kCheckBytes = 2;

// A request the library cannot deliver is sent this often before the step gives up.
constexpr int kSendsPerRequest = 3;
constexpr std::uint32_t kBusyPauseMs = 1000;
// No loader takes longer to write its flash; one that stays busy or keeps talking past this
// has hung.
constexpr int kUpdateFlashLimitSeconds = 300;
// The loader's text that is kept, with room for a terminating zero where it is handed on.
constexpr std::size_t kCollectorCapacity = 16384;

// The text bytes of a reply: between the status and the check bytes; none in a reply too
// short to hold any.
std::span<const std::uint8_t> ReplyText(std::span<const std::uint8_t> reply) {
    if (reply.size() <= kTextOffset + kCheckBytes) {
        return {};
    }
    return reply.subspan(kTextOffset, reply.size() - kTextOffset - kCheckBytes);
}

// Appends a piece only when the whole piece fits; a piece that does not fit is dropped, later
// ones that fit are still taken.
void Collect(std::string& collected, std::span<const std::uint8_t> piece) {
    if (collected.size() + piece.size() < kCollectorCapacity) {
        collected.append(piece.begin(), piece.end());
    }
}

// The loader's lines: the text is cut at carriage returns (a run of them cuts once), and the
// pieces that hold a line feed are kept in order.
std::string LoaderLines(std::string_view collected) {
    std::string lines;
    std::size_t start = 0;
    while (start < collected.size()) {
        std::size_t end = collected.find('\r', start);
        if (end == std::string_view::npos) {
            end = collected.size();
        }
        const std::string_view piece = collected.substr(start, end - start);
        if (piece.find('\n') != std::string_view::npos) {
            lines += piece;
        }
        start = collected.find_first_not_of('\r', end);
        if (start == std::string_view::npos) {
            break;
        }
    }
    return lines;
}

}  // namespace

FlashWriteOutcome FlashSession::PollUpdateFlash(const char* header) {
    Header(header);
    if (engine_.cancelRequested) {
        EndCancelled();
        return FlashWriteOutcome::kCancelled;
    }
    ProgressMarks marks(engine_);
    std::string collected;
    const std::int64_t deadline = QsdmCurrentTime() + kUpdateFlashLimitSeconds;
    for (;;) {
        BuildFlashLoaderFrame(frame_, reader_.GetBusAddress(), target_, FLASH_FN_UPDATE_FLASH,
                              kNoPackageFields);
        int result = 0;
        for (int send = 1; send <= kSendsPerRequest; ++send) {
            result = Send(kFinalFrameReplyCapacity);
            if (result >= 0 || engine_.cancelRequested) {
                break;
            }
            LogLine(FormatText("failed %d. time (error code = %d)", send, result));
        }
        if (engine_.cancelRequested) {
            EndCancelled();
            return FlashWriteOutcome::kCancelled;
        }
        if (result <= 0) {
            const std::string text =
                FormatText("failed (error code = %d - %s)", result, reader_.ErrorTextOf(result));
            engine_.ReportProgress(text.c_str(), true, FWUPD_REPORT_PROGRESS);
            Fail(FwUpdErrWaitFlash);
            return FlashWriteOutcome::kFailed;
        }
        // Without its status in front of the check bytes the answer cannot be judged.
        if (!Reply().HasStatus()) {
            ReportShortReply(Reply());
            Fail(FwUpdErrWaitFlash);
            return FlashWriteOutcome::kFailed;
        }
        const std::uint8_t status = Reply().Status();
        if (status == kFlashWritten) {
            Line("...OK");
            if (!collected.empty()) {
                Collect(collected, ReplyText(reply_));
                Line(LoaderLines(collected));
            }
            return FlashWriteOutcome::kWritten;
        }
        if (status == kLoaderBusy) {
            marks.Mark();
            if (!engine_.PauseUnlessCancelled(kBusyPauseMs)) {
                EndCancelled();
                return FlashWriteOutcome::kCancelled;
            }
        } else if (status == kLoaderText) {
            Collect(collected, ReplyText(reply_));
            if (engine_.cancelRequested) {
                EndCancelled();
                return FlashWriteOutcome::kCancelled;
            }
        } else {
            Line(FormatText("...failed (status byte = 0x%02X)", status));
            Fail(FwUpdErrWaitFlash);
            return FlashWriteOutcome::kFailed;
        }
        if (QsdmCurrentTime() > deadline) {
            Line(FormatText("...failed: the flash update doesn't end in the space of %d minutes",
                            kUpdateFlashLimitSeconds / 60));
            Fail(FwUpdErrWaitFlash);
            return FlashWriteOutcome::kFailed;
        }
    }
}
