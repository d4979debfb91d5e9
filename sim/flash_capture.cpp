/*
 * Names capture files and writes images into the capture folder; each function that can fail
 * returns an empty text on success, or a message saying what failed.
 */
#include "sim/flash_capture.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "maker/common/text.h"
#include "sim/flash_codes.h"

namespace sim {

namespace {

std::string TargetName(std::uint8_t target) {
    switch (target) {
        case kTargetFpga:
            return "fpga";
        case kTargetAcc:
            return "acc";
        case kTargetRfc:
            return "rfc";
        case kTargetBootloader:
            return "bl";
        case kTargetKeyboard:
            return "kb";
        case kTargetWlan:
            return "wlan";
        case kTargetHbn:
            return "hbn";
        case kTargetLedc:
            return "ledc";
        case kTargetHwn:
            return "hwn";
        default:
            // An unlisted code such as 0x20 gives "target-20".
            return maker::Format("target-%02X", target);
    }
}

}  // namespace

std::string CaptureFileName(std::uint8_t target, int number) {
    return CaptureFileName(TargetName(target), number);
}

std::string CaptureFileName(const std::string& stem, int number) {
    // The stem "rfc" with number 2 gives "rfc.2.bin"; number 0 gives "rfc.bin".
    return number > 0 ? maker::Format("%s.%d.bin", stem.c_str(), number) : stem + ".bin";
}

std::string JotaCaptureFileName(unsigned bank) {
    return maker::Format("jota.%u.bin", bank);
}

std::string PrepareCaptureFolder(const std::string& folder) {
    std::error_code error;
    // The error_code form reports failure instead of throwing. An existing path that is a file
    // passes creation but fails the is_directory test.
    std::filesystem::create_directories(folder, error);
    if (error || !std::filesystem::is_directory(folder)) {
        return "capture folder " + folder + ": " +
               (error ? error.message() : std::string("not a folder"));
    }
    return {};
}

std::string WriteCapture(const std::string& folder, const std::string& fileName,
                         std::span<const std::uint8_t> image) {
    const std::string path = folder + "/" + fileName;
    const std::string temporary = path + ".part";
    {
        // A failed open or write leaves the stream failed, which the flush test catches; the
        // partial file is then removed.
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(image.data()),
                   static_cast<std::streamsize>(image.size()));
        if (!file.flush()) {
            std::remove(temporary.c_str());
            return "cannot write " + temporary;
        }
    }
    // Only a fully written .part file is renamed onto the final name.
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return "cannot rename " + temporary + " to " + path;
    }
    return {};
}

}  // namespace sim
