// The device side of the simulated reader's flash loader. Command 0x55 starts the loader of
// the RF controller (the USB device re-enumerates and TCP/IP drops where the reader type does
// so, see FlashProfile); flash-loader frames (control byte 0x0F) then activate an upload for a
// target, delete its flash, upload the image package by package and reset the loader, after
// which the reader reboots into the new firmware.
//
// Rules the loader holds the program to (a refusal is status 0x18 with a LoaderError code):
// an RF-controller frame needs a started loader; delete, upload and reset need an activation of
// the same target; each activation opens a new pass and forgets what the pass before received;
// a delete forgets the packages of the pass; package numbers count 1, 2, 3 from the first
// package of the pass where the type's loader numbers the target's packages
// (FlashProfile::numberedTargets; never an SVE.JOTA module bank) and are 0 everywhere else, and
// the other form is refused; flags are 0x80 while more packages follow and 0x00 on the last; no
// package follows the last; a package holds 1 to the announced package length bytes; a reset needs
// the last package. Frames of a wrong length get status 0x81. A numbered package that comes again
// under the number of the last one accepted, with the same flags and bytes, is a resend after a
// lost answer: it is answered OK and kept once.
//
// A pass that receives its last package has a complete image: it is kept per target and
// written to the capture folder (see flash_capture.h), under the loader's capture stem when it
// has one (the loader of a device on the reader's bus).
//
// The bootloader (target 0x04) and the keyboard controller (0x05) are served without 0x55, and
// so are the type's own extra targets (handheld.h); the keyboard controller's reset leaves the
// reader running. The classes of devices on the reader's bus (0x0D, 0x0E, 0x0F) are answered for
// the reader's side only: an activation gets the package length and time-out, a reset status 0.
// Any other reset answers and then reboots the reader; when the image was the RF controller's,
// the reader comes back with the new firmware version: SimOptions::newFirmware when given, else
// the version stamped in the image it received (firmware_stamp.h), else the old one with its
// minor number raised by one.
//
// Where the type's loader writes its flash after the upload (FlashProfile::writesOnDelete), a
// delete is refused until the image is complete; then it makes the loader write for
// SimOptions::flashWriteMs, and the reset needs that write. The access controller and the FPGA
// need no start (see flash_targets.h); where their loader writes its flash when told to
// (function 0x05), it answers busy, text pieces and done as the options say; their reset is
// taken also without the write. An activation of the RF-controller
// target in the bank form with version bytes (seven bytes after the function) addresses an
// SVE.JOTA module bank: it needs no start of the loader, and its image is captured by bank.
//
// Thread-safety: none; the simulator's lock guards the loader.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "sim/flash_faults.h"
#include "sim/flash_profile.h"
#include "sim/reader_command.h"
#include "sim/sim_options.h"

namespace sim {

// A flash-loader request as it arrived, without the package's bytes.
struct FlashRequest {
    std::uint8_t target = 0;
    std::uint8_t function = 0;
    std::vector<std::uint8_t> fields;  // the bytes after the function; an upload's first three
    std::size_t packageSize = 0;       // an upload's package length
    int pass = 0;
};

class FlashLoader {
public:
    FlashLoader(SimOptions options, const FlashProfile& profile);

    // Command 0x55.
    Reply Start();
    // A flash-loader frame (control byte 0x0F).
    Reply Handle(const Command& command);
    // The reader restarted: the loader has ended, and the firmware it installed runs. True
    // when a new RF-controller firmware was installed.
    bool Rebooted(FirmwareVersion& firmware);
    // An image of `target` that came another way (the bootloader terminal): kept, captured
    // and installed at the next restart like an uploaded one.
    void Received(std::uint8_t target, const std::vector<std::uint8_t>& image);
    // Whether the WLAN module installed an image since the last call.
    bool TakeWlanInstall();

    FlashFaultPlan& faults() { return faults_; }
    // Complete images go to "<stem>.bin" and "<stem>.<n>.bin" instead of the target's name.
    void SetCaptureStem(std::string stem) { captureStem_ = std::move(stem); }
    bool started() const { return started_; }
    // The last complete image of a target (empty when none came).
    std::vector<std::uint8_t> Captured(std::uint8_t target) const;
    // The requests since the loader last started (since power-up for targets that need no
    // start).
    const std::vector<FlashRequest>& requests() const { return requests_; }
    // What went wrong writing the capture folder last (empty when nothing did).
    const std::string& captureError() const { return captureError_; }
    // The loader is writing its flash after the upload.
    bool Writing() const;

private:
    struct Pass {
        bool active = false;
        std::uint8_t target = 0;
        std::vector<std::uint8_t> image;
        int packages = 0;
        bool numbered = false;  // its packages count from 1
        bool complete = false;
        std::uint8_t lastFlags = 0;
        std::size_t lastSize = 0;
        std::optional<unsigned> jotaBank;  // an SVE.JOTA module bank's pass
        bool written = false;              // the loader wrote the image after the upload
        int busyAnswers = 0;               // of the write told by function 0x05
        std::size_t textSent = 0;
    };

    Reply Serve(std::uint8_t target, std::uint8_t function, std::span<const std::uint8_t> fields);
    Reply Activate(std::uint8_t target, std::span<const std::uint8_t> fields);
    Reply ActivationReply() const;
    Reply ServeBusClass(std::uint8_t function, std::span<const std::uint8_t> fields);
    Reply Delete(std::uint8_t target, std::span<const std::uint8_t> fields);
    Reply Upload(std::uint8_t target, std::span<const std::uint8_t> fields);
    Reply Reset(std::uint8_t target, std::span<const std::uint8_t> fields);
    Reply UpdateFlash(std::uint8_t target, std::span<const std::uint8_t> fields);
    // Why a frame that ends a pass (reset, internal update) is refused: a wrong length, no
    // activation of its target, or an image that is not complete; none when it may go ahead.
    std::optional<Reply> RefuseEndOfPass(std::uint8_t target,
                                         std::span<const std::uint8_t> fields) const;
    // Function 0x06 (WLAN module): the module installs the complete image on its own.
    Reply StartInternalUpdate(std::uint8_t target, std::span<const std::uint8_t> fields);
    void OpenPass(std::uint8_t target);
    bool ActiveFor(std::uint8_t target) const { return pass_.active && pass_.target == target; }
    bool IsResend(std::uint8_t flags, unsigned number, std::span<const std::uint8_t> package) const;
    void Capture();
    // Keeps a complete image of `target` and writes it to the capture folder.
    void KeepImage(std::uint8_t target, const std::vector<std::uint8_t>& image);
    void Record(std::uint8_t target, std::uint8_t function, std::span<const std::uint8_t> fields);

    const SimOptions options_;
    const std::uint16_t packetLength_;
    const FlashProfile profile_;
    FlashFaultPlan faults_;
    bool started_ = false;
    int passes_ = 0;
    Pass pass_;
    bool installPending_ = false;
    bool wlanInstallPending_ = false;
    std::map<std::uint8_t, std::vector<std::uint8_t>> captured_;
    // Complete images so far, per target, for the numbered capture files.
    std::map<std::uint8_t, int> imageCounts_;
    std::chrono::steady_clock::time_point writingUntil_{};
    std::vector<FlashRequest> requests_;
    std::string captureError_;
    std::string captureStem_;
};

}  // namespace sim
