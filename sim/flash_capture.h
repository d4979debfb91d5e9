// The capture folder of the simulated reader: each image its flash loader received completely
// is written to "<folder>/<target>.bin", the target named fpga, acc, rfc, bl, kb, wlan, hbn,
// ledc or hwn ("target-XX" with the code in hexadecimal for others). The file holds the
// packages of the pass in the order they were accepted, so it equals the image the program
// uploaded. A later image of the same target replaces the file; the write goes through a
// temporary file and a rename, so a reader of the folder never sees half an image.
// Thread-safety: pure functions (file system calls only).
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace sim {

std::string CaptureFileName(std::uint8_t target);

// Creates the folder when it is missing. Returns an empty text, or what failed.
std::string PrepareCaptureFolder(const std::string& folder);

// Returns an empty text, or what failed.
std::string WriteCapture(const std::string& folder, std::uint8_t target,
                         std::span<const std::uint8_t> image);

}  // namespace sim
