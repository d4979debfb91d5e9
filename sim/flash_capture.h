// The capture folder of the simulated reader: each image its flash loader received completely
// is written to "<folder>/<target>.<n>.bin", n counting the complete images of that target
// since the reader started (1 the first), and also to "<folder>/<target>.bin", which holds the
// latest. The target is named fpga, acc, rfc, bl, kb, wlan, hbn, ledc or hwn ("target-XX"
// with the code in hexadecimal for others). An SVE.JOTA module bank goes to
// "<folder>/jota.<bank>.bin". A file holds the packages of the pass in the order they were
// accepted, so it equals the image the program uploaded; the write goes through a temporary
// file and a rename, so a reader of the folder never sees half an image.
// Thread-safety: pure functions (file system calls only).
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace sim {

// "<target>.bin", or with `number` above 0 "<target>.<number>.bin".
std::string CaptureFileName(std::uint8_t target, int number = 0);
// The same for a file name stem of the caller's ("hbn@1").
std::string CaptureFileName(const std::string& stem, int number);
std::string JotaCaptureFileName(unsigned bank);

// Creates the folder when it is missing. Returns an empty text, or what failed.
std::string PrepareCaptureFolder(const std::string& folder);

// Returns an empty text, or what failed.
std::string WriteCapture(const std::string& folder, const std::string& fileName,
                         std::span<const std::uint8_t> image);

}  // namespace sim
