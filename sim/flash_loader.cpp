/*
 * Plays a reader's flash loader frame by frame. Handle counts activations as passes, records each
 * request and consults the fault plan, then Serve checks the target and dispatches by function.
 * pass_ holds the open pass: its target, whether packages are numbered, the image so far, and
 * whether it is complete or written. Upload grows the image, and its last package completes the
 * pass and captures the image. Reset and StartInternalUpdate end the pass and leave an install
 * pending, which Rebooted and TakeWlanInstall consume. Start must precede RF-controller frames,
 * except in a module-bank pass.
 */
#include "sim/flash_loader.h"

#include <algorithm>
#include <string_view>

#include "sim/firmware_stamp.h"
#include "sim/flash_capture.h"
#include "sim/flash_codes.h"
#include "sim/flash_targets.h"
#include "sim/handheld.h"

namespace sim {
namespace {

// Activation forms by the number of bytes after the function: none (the bank form), the flags
// byte alone (the short form), flags and package number (the standard form), an option block
// of four bytes, and bank and version bytes (seven).
constexpr std::size_t kActivationForms[] = {0, 1, 3, 4, 7};
// Flags and package number.
constexpr std::size_t kFrameFields = 3;
// The SVE.JOTA form: 01, the bank (two bytes), 01 and three version numbers.
constexpr std::size_t kJotaActivationFields = 7;

// The error code rides as the answer's single data byte after status 0x18.
Reply Refuse(std::uint8_t loaderError) {
    return Reply{kStatusLoaderError, {loaderError}, false};
}

// High byte first, only the low 16 bits kept: 3000 gives 0B B8.
void AppendBigEndian16(std::vector<std::uint8_t>& out, unsigned value) {
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
}

// Answers of a loader that writes its flash when told to.
constexpr std::uint8_t kStatusBusy = 0x0F;
constexpr std::uint8_t kStatusText = 0x94;

// The text's characters become the answer's data bytes, without a terminator.
std::vector<std::uint8_t> Bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

// The targets this reader's loader serves: those of the type's target table (the RF
// controller, the bootloader, the keyboard controller, access controller and FPGA) and the
// type's own extra targets.
bool Serves(std::uint32_t readerType, std::uint8_t target) {
    return TargetBehaviourOf(readerType, target).served || ServesExtraTarget(readerType, target);
}

// The classes of devices on the reader's bus: the reader takes an upload for the class and
// resets its side of it; the devices' images go through their own loaders.
bool IsBusClass(std::uint8_t target) {
    return target == kTargetHbn || target == kTargetLedc || target == kTargetHwn;
}

}  // namespace

// A positive packet length in the options overrides the profile's.
FlashLoader::FlashLoader(SimOptions options, const FlashProfile& profile)
    : options_(std::move(options)),
      packetLength_(options_.packetLength > 0 ? static_cast<std::uint16_t>(options_.packetLength)
                                              : profile.packetLength),
      profile_(profile) {}

// Resets pass counting and the request log. The answer's outage drops USB or TCP as the profile
// says, unless the options keep the ports.
Reply FlashLoader::Start() {
    started_ = true;
    passes_ = 0;
    pass_ = {};
    requests_.clear();
    Reply reply = StatusReply(options_.loaderStartStatus);
    reply.outage.ms = options_.loaderStartMs;
    const bool keepsPorts = KeepsPortsOnLoaderStart(options_);
    reply.outage.usb = profile_.usbReenumeratesOnStart && !keepsPorts;
    reply.outage.tcp = profile_.tcpDropsOnStart && !keepsPorts;
    return reply;
}

// Fewer than two bytes carry no target and function.
Reply FlashLoader::Handle(const Command& command) {
    if (command.data.size() < 2) {
        return StatusReply(kStatusWrongLength);
    }
    const std::uint8_t target = command.data[0];
    const std::uint8_t function = command.data[1];
    const auto fields = command.data.subspan(2);
    if (function == kFunctionActivate) {
        // Counted before the fault lookup and before any check, so a pass-aimed fault sees this
        // activation's number even if it is refused.
        ++passes_;
    }
    // Recorded before faults apply, so frames that go unanswered still appear in the log.
    Record(target, function, fields);
    // The package a fault aims at: the frame's own number, else its place in the pass.
    int package = 0;
    // Numbered frame 00 05 aims at package 5. An unnumbered frame in an open pass with 3 packages
    // aims at 4; outside an open pass it aims at 1.
    if (function == kFunctionUpload && fields.size() >= kFrameFields) {
        const int number = (fields[1] << 8) | fields[2];
        package = number != 0 ? number : (ActiveFor(target) ? pass_.packages + 1 : 1);
    }
    const auto fault = faults_.Take(target, function, passes_, package);
    if (!fault) {
        return Serve(target, function, fields);
    }
    switch (fault->kind) {
        // Serve is not called, so the loader's state stays as it was.
        case FlashFaultKind::kNoAnswer: {
            Reply lost;
            lost.silent = true;
            return lost;
        }
        // Status and loader-error faults also skip Serve and change no state.
        case FlashFaultKind::kStatus:
            return StatusReply(static_cast<std::uint8_t>(fault->value));
        case FlashFaultKind::kLoaderError:
            return Refuse(static_cast<std::uint8_t>(fault->value));
        case FlashFaultKind::kShortReply: {
            Reply reply = Serve(target, function, fields);
            reply.frameLimit = static_cast<std::size_t>(fault->value);
            return reply;
        }
        case FlashFaultKind::kLateAnswer: {
            Reply reply = Serve(target, function, fields);
            reply.delayMs = fault->value;
            return reply;
        }
        // Only an answer that restarts the reader gets its outage length replaced; any other
        // answer goes out as served.
        case FlashFaultKind::kLateReturn: {
            Reply reply = Serve(target, function, fields);
            if (reply.outage.restart) {
                reply.outage.ms = fault->value;
            }
            return reply;
        }
    }
    return Serve(target, function, fields);
}

void FlashLoader::OpenPass(std::uint8_t target) {
    pass_ = Pass{};
    pass_.active = true;
    pass_.target = target;
    // The profile decides per target whether packages carry numbers.
    pass_.numbered = profile_.NumbersPackagesOf(target);
}

void FlashLoader::Record(std::uint8_t target, std::uint8_t function,
                         std::span<const std::uint8_t> fields) {
    FlashRequest request{target, function, {}, 0, passes_};
    const bool upload = function == kFunctionUpload && fields.size() >= kFrameFields;
    // For an upload only flags and package number are kept, plus the package's size; other
    // functions keep all their bytes.
    const auto kept = upload ? fields.first(kFrameFields) : fields;
    request.fields.assign(kept.begin(), kept.end());
    request.packageSize = upload ? fields.size() - kFrameFields : 0;
    requests_.push_back(std::move(request));
}

Reply FlashLoader::Serve(std::uint8_t target, std::uint8_t function,
                         std::span<const std::uint8_t> fields) {
    // Bus classes are handled before the reader-type check, so every type serves them.
    if (IsBusClass(target)) {
        return ServeBusClass(function, fields);
    }
    if (!Serves(options_.readerType, target)) {
        return Refuse(kLoaderUnknownTarget);
    }
    // A seven-field activation, or any later frame of a pass opened that way, counts as a
    // module-bank frame, which needs no Start even for the RF controller.
    const bool jota = function == kFunctionActivate ? fields.size() == kJotaActivationFields
                                                    : ActiveFor(target) && pass_.jotaBank;
    if (target == kTargetRfc && !started_ && !jota) {
        return Refuse(kLoaderNotStarted);
    }
    switch (function) {
        case kFunctionActivate:
            return Activate(target, fields);
        case kFunctionDelete:
            return Delete(target, fields);
        case kFunctionUpload:
            return Upload(target, fields);
        case kFunctionReset:
            return Reset(target, fields);
        case kFunctionUpdateFlash:
            return UpdateFlash(target, fields);
        case kFunctionStartInternalUpdate:
            return StartInternalUpdate(target, fields);
        default:
            return Refuse(kLoaderUnknownFunction);
    }
}

// Exactly three fields are required. Activation answers the lengths but opens no pass, reset
// answers OK, and every other function is refused.
Reply FlashLoader::ServeBusClass(std::uint8_t function, std::span<const std::uint8_t> fields) {
    if (fields.size() != kFrameFields) {
        return StatusReply(kStatusWrongLength);
    }
    if (function == kFunctionActivate) {
        return ActivationReply();
    }
    return function == kFunctionReset ? StatusReply(kStatusOk) : Refuse(kLoaderUnknownFunction);
}

// Data is the packet length then the time-out: 0x0400 and 3000 ms give 04 00 0B B8.
Reply FlashLoader::ActivationReply() const {
    Reply reply;
    AppendBigEndian16(reply.data, packetLength_);
    AppendBigEndian16(reply.data, static_cast<unsigned>(options_.loaderTimeoutMs));
    return reply;
}

Reply FlashLoader::Activate(std::uint8_t target, std::span<const std::uint8_t> fields) {
    if (std::find(std::begin(kActivationForms), std::end(kActivationForms), fields.size()) ==
        std::end(kActivationForms)) {
        return StatusReply(kStatusWrongLength);
    }
    // Any accepted form opens a fresh pass, dropping an image gathered before.
    OpenPass(target);
    if (fields.size() == kJotaActivationFields) {
        // A module bank's packages go uncounted, whatever the reader's own loader does.
        pass_.jotaBank = (static_cast<unsigned>(fields[1]) << 8) | fields[2];
        pass_.numbered = false;
    }
    return ActivationReply();
}

Reply FlashLoader::Delete(std::uint8_t target, std::span<const std::uint8_t> fields) {
    if (fields.size() != kFrameFields) {
        return StatusReply(kStatusWrongLength);
    }
    if (!ActiveFor(target)) {
        return Refuse(kLoaderNotActivated);
    }
    // For such a loader, delete on the RF controller means "write": it needs the complete image
    // and makes Writing() true for flashWriteMs.
    if (profile_.writesOnDelete && target == kTargetRfc) {
        if (!pass_.complete) {
            return Refuse(kLoaderImageIncomplete);
        }
        pass_.written = true;
        writingUntil_ =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(options_.flashWriteMs);
        return StatusReply(kStatusOk);
    }
    OpenPass(target);  // the erased flash holds nothing of the pass
    return StatusReply(kStatusOk);
}

Reply FlashLoader::Upload(std::uint8_t target, std::span<const std::uint8_t> fields) {
    if (fields.size() < kFrameFields) {
        return StatusReply(kStatusWrongLength);
    }
    if (!ActiveFor(target)) {
        return Refuse(kLoaderNotActivated);
    }
    const std::uint8_t flags = fields[0];
    if ((flags & ~kFlagMorePackages) != 0) {
        return Refuse(kLoaderBadFlags);
    }
    // Checks run in this order on purpose. A resend of the last package is answered OK before the
    // numbering and order tests, which would otherwise refuse it.
    const unsigned number = (fields[1] << 8) | fields[2];
    const auto package = fields.subspan(kFrameFields);
    if (IsResend(flags, number, package)) {
        return StatusReply(kStatusOk);
    }
    if ((number != 0) != pass_.numbered) {
        return Refuse(kLoaderPackageNumbering);
    }
    // Numbered passes expect 1, 2, 3 and so on; unnumbered passes expect 0 every time.
    const unsigned expected = pass_.numbered ? static_cast<unsigned>(pass_.packages) + 1 : 0;
    if (pass_.complete || number != expected) {
        return Refuse(kLoaderPackageOrder);
    }
    // With packet length 256, a 300-byte package is refused with error 7.
    if (package.empty() || package.size() > packetLength_) {
        return Refuse(kLoaderPackageSize);
    }
    pass_.image.insert(pass_.image.end(), package.begin(), package.end());
    ++pass_.packages;
    pass_.lastFlags = flags;
    pass_.lastSize = package.size();
    // A clear 0x80 flag marks the last package: the pass completes and its image is captured.
    if ((flags & kFlagMorePackages) == 0) {
        pass_.complete = true;
        Capture();
    }
    return StatusReply(kStatusOk);
}

void FlashLoader::Capture() {
    // A module bank goes only to its folder file; it is neither kept in memory nor counted.
    if (pass_.jotaBank) {
        if (!options_.captureDir.empty()) {
            captureError_ = WriteCapture(options_.captureDir, JotaCaptureFileName(*pass_.jotaBank),
                                         pass_.image);
        }
        return;
    }
    KeepImage(pass_.target, pass_.image);
}

void FlashLoader::KeepImage(std::uint8_t target, const std::vector<std::uint8_t>& image) {
    captured_[target] = image;
    // Counts per target start at 1. The numbered file is written first, then the latest file,
    // which is skipped if the first write failed. captureError_ holds the last outcome, empty on
    // success.
    const int number = ++imageCounts_[target];
    if (!options_.captureDir.empty()) {
        const auto name = [&](int n) {
            return captureStem_.empty() ? CaptureFileName(target, n)
                                        : CaptureFileName(captureStem_, n);
        };
        captureError_ = WriteCapture(options_.captureDir, name(number), image);
        if (captureError_.empty()) {
            captureError_ = WriteCapture(options_.captureDir, name(0), image);
        }
    }
}

bool FlashLoader::Writing() const {
    return std::chrono::steady_clock::now() < writingUntil_;
}

bool FlashLoader::IsResend(std::uint8_t flags, unsigned number,
                           std::span<const std::uint8_t> package) const {
    // After package 3 is accepted, a frame numbered 3 with the same flags and bytes is a resend.
    // If its bytes differ, it falls through to the order test and is refused with error 6.
    if (!pass_.numbered || pass_.packages == 0 || number != static_cast<unsigned>(pass_.packages) ||
        flags != pass_.lastFlags || package.size() != pass_.lastSize) {
        return false;
    }
    const auto last = pass_.image.end() - static_cast<std::ptrdiff_t>(pass_.lastSize);
    return std::equal(package.begin(), package.end(), last);
}

// Returns the refusal for a frame that may not end the pass, or nothing when the pass may end.
std::optional<Reply> FlashLoader::RefuseEndOfPass(std::uint8_t target,
                                                  std::span<const std::uint8_t> fields) const {
    if (fields.size() != kFrameFields) {
        return StatusReply(kStatusWrongLength);
    }
    if (!ActiveFor(target)) {
        return Refuse(kLoaderNotActivated);
    }
    // A loader told to write by function 0x05 takes a reset also before (or after a failed)
    // write: the target starts again with what its flash holds.
    const bool writeNeeded = profile_.writesOnDelete && target == kTargetRfc;
    if (!pass_.complete || (writeNeeded && !pass_.written)) {
        return Refuse(kLoaderImageIncomplete);
    }
    return std::nullopt;
}

Reply FlashLoader::Reset(std::uint8_t target, std::span<const std::uint8_t> fields) {
    if (auto refused = RefuseEndOfPass(target, fields)) {
        return *refused;
    }
    // An RF-controller reset leaves an install pending until Rebooted; pass_ is cleared either
    // way.
    installPending_ = installPending_ || target == kTargetRfc;
    pass_ = {};
    Reply reply = StatusReply(kStatusOk);
    if (!TargetBehaviourOf(options_.readerType, target).resetReboots) {
        // The target reloads itself (the keyboard controller, a separate FPGA); the reader
        // runs on.
        return reply;
    }
    // A rebooting target takes the reader down for rebootMs, dropping TCP and USB unless the
    // profile keeps them.
    reply.outage = Outage::Reboot(options_.rebootMs);
    reply.outage.tcp = !profile_.tcpKeptOnReset;
    reply.outage.usb = !profile_.usbKeptOnReset;
    return reply;
}

Reply FlashLoader::UpdateFlash(std::uint8_t target, std::span<const std::uint8_t> fields) {
    if (fields.size() != kFrameFields) {
        return StatusReply(kStatusWrongLength);
    }
    if (!TargetBehaviourOf(options_.readerType, target).updateFlash) {
        return Refuse(kLoaderUnknownFunction);
    }
    if (!ActiveFor(target)) {
        return Refuse(kLoaderNotActivated);
    }
    if (!pass_.complete) {
        return Refuse(kLoaderImageIncomplete);
    }
    // Each call answers busy until updateFlashBusy busy answers have gone out; a negative setting
    // keeps answering busy while the pass is unwritten.
    if (!pass_.written &&
        (options_.updateFlashBusy < 0 || pass_.busyAnswers < options_.updateFlashBusy)) {
        ++pass_.busyAnswers;
        return StatusReply(kStatusBusy);
    }
    const std::string_view text = options_.updateFlashText;
    // Text 10 bytes long with piece size 4 goes out as 4, 4 and 2 bytes under status 0x94. The
    // next call answers OK with the final text, as does every call once written.
    if (!pass_.written && pass_.textSent < text.size()) {
        const auto piece =
            text.substr(pass_.textSent, static_cast<std::size_t>(options_.updateFlashPiece));
        pass_.textSent += piece.size();
        return Reply{kStatusText, Bytes(piece), false};
    }
    pass_.written = true;
    return Reply{kStatusOk, Bytes(options_.updateFlashFinalText), false};
}

Reply FlashLoader::StartInternalUpdate(std::uint8_t target, std::span<const std::uint8_t> fields) {
    if (target != kTargetWlan) {
        return Refuse(kLoaderUnknownFunction);
    }
    if (auto refused = RefuseEndOfPass(target, fields)) {
        return *refused;
    }
    // The module installs the image on its own and takes the reader with it meanwhile.
    wlanInstallPending_ = true;
    pass_ = {};
    Reply reply = StatusReply(kStatusOk);
    reply.outage = Outage::Reboot(options_.internalUpdateMs);
    return reply;
}

bool FlashLoader::TakeWlanInstall() {
    const bool pending = wlanInstallPending_;
    wlanInstallPending_ = false;
    return pending;
}

// The new version comes from the options if set, else from the stamp in the last RF-controller
// image, else element 1 is raised by one. Either way the loader forgets Start and its passes, but
// keeps captured images and counts.
bool FlashLoader::Rebooted(FirmwareVersion& firmware) {
    const bool installed = installPending_;
    if (installPending_) {
        const auto stamped = StampedFirmwareVersion(Captured(kTargetRfc));
        if (options_.newFirmware) {
            firmware = *options_.newFirmware;
        } else if (stamped) {
            firmware = *stamped;
        } else {
            ++firmware[1];
        }
        installPending_ = false;
    }
    started_ = false;
    passes_ = 0;
    pass_ = {};
    return installed;
}

void FlashLoader::Received(std::uint8_t target, const std::vector<std::uint8_t>& image) {
    // An image that arrives this way counts like a completed pass, and an RF-controller image
    // leaves an install pending.
    installPending_ = installPending_ || target == kTargetRfc;
    KeepImage(target, image);
}

std::vector<std::uint8_t> FlashLoader::Captured(std::uint8_t target) const {
    const auto image = captured_.find(target);
    // A target with nothing captured yields an empty image.
    return image == captured_.end() ? std::vector<std::uint8_t>{} : image->second;
}

}  // namespace sim
