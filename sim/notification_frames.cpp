/*
 * Builds one notification round in a fixed order: the tag records, the input byte, the short and
 * then the long diagnostic block, and the status report. Each payload is built here and passed to
 * Frame, which puts the status byte in front and wraps it with the reader's bus address through
 * the shared frame codec.
 */
#include "sim/notification_frames.h"

#include "maker/common/frame_codec.h"
#include "sim/reader_pages.h"

namespace sim {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t kShortDiagnosticMode = 0x20;

// Most significant byte first: 0x01020304 appends 01 02 03 04.
void AppendWord(Bytes& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

Bytes Frame(const SimOptions& options, std::uint8_t controlByte, std::uint8_t status,
            const Bytes& data) {
    // The status leads the payload, so the payload is one byte longer than the data and the format
    // choice counts that byte.
    Bytes payload{status};
    payload.insert(payload.end(), data.begin(), data.end());
    // The standard format is used only when the reader is not advanced-only and the codec says a
    // payload of this length fits it; otherwise the frame is advanced.
    const maker::FrameFormat format =
        !options.advancedOnly && maker::FitsFormat(maker::FrameFormat::kStandard, payload.size())
            ? maker::FrameFormat::kStandard
            : maker::FrameFormat::kAdvanced;
    Bytes frame;
    maker::AppendFrame(frame, format, options.busAddress, controlByte, payload);
    return frame;
}

}  // namespace

std::vector<Bytes> NotificationFrames(const SimOptions& options, const TransponderField& field,
                                      std::uint32_t round) {
    std::vector<Bytes> frames;
    const Reply records = field.NotificationRecords();
    // The records carry their own status, so whatever status the field chose, such as the
    // empty-field one, reaches the host unchanged.
    frames.push_back(Frame(options, 0x22, records.status, records.data));
    frames.push_back(Frame(options, 0x74, kStatusOk, {options.inputs}));

    const PageData block = DiagnosticData(kShortDiagnosticMode);
    // The short form is the mode byte followed by that mode's whole block.
    Bytes shortForm{kShortDiagnosticMode};
    shortForm.insert(shortForm.end(), block.begin(), block.end());
    frames.push_back(Frame(options, 0x6E, kStatusOk, shortForm));
    Bytes longForm;
    AppendWord(longForm, options.deviceId);
    const Bytes modes = AllDiagnosticData();
    longForm.insert(longForm.end(), modes.begin(), modes.end());
    frames.push_back(Frame(options, 0x6E, kStatusOk, longForm));

    Bytes report;
    AppendWord(report, round);
    AppendWord(report, static_cast<std::uint32_t>(field.tags().size()));
    AppendWord(report, options.readerType);
    // Firmware {2, 5, 7} packs to 0x00020507.
    AppendWord(report, static_cast<std::uint32_t>(options.firmware[0] << 16 |
                                                  options.firmware[1] << 8 | options.firmware[2]));
    report.push_back(options.inputs);
    frames.push_back(Frame(options, 0x77, kStatusOk, report));
    return frames;
}

}  // namespace sim
