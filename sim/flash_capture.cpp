#include "sim/flash_capture.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "maker/common/text.h"
#include "sim/flash_codes.h"

namespace sim {

std::string CaptureFileName(std::uint8_t target) {
    switch (target) {
        case kTargetFpga:
            return "fpga.bin";
        case kTargetAcc:
            return "acc.bin";
        case kTargetRfc:
            return "rfc.bin";
        case kTargetBootloader:
            return "bl.bin";
        case kTargetKeyboard:
            return "kb.bin";
        case kTargetWlan:
            return "wlan.bin";
        case kTargetHbn:
            return "hbn.bin";
        case kTargetLedc:
            return "ledc.bin";
        case kTargetHwn:
            return "hwn.bin";
        default:
            return maker::Format("target-%02X.bin", target);
    }
}

std::string PrepareCaptureFolder(const std::string& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error || !std::filesystem::is_directory(folder)) {
        return "capture folder " + folder + ": " +
               (error ? error.message() : std::string("not a folder"));
    }
    return {};
}

std::string WriteCapture(const std::string& folder, std::uint8_t target,
                         std::span<const std::uint8_t> image) {
    const std::string path = folder + "/" + CaptureFileName(target);
    const std::string temporary = path + ".part";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(image.data()),
                   static_cast<std::streamsize>(image.size()));
        if (!file.flush()) {
            std::remove(temporary.c_str());
            return "cannot write " + temporary;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return "cannot rename " + temporary + " to " + path;
    }
    return {};
}

}  // namespace sim
