// Sample firmware update files for a reader type, written with the system's own writer in both
// format versions: the demo and the update tests load them into the simulated reader.
//
// Each file carries one part per controller asked for (one per firmware bank for a banked
// RF controller), with its image in the form that the update engine decodes for that
// controller on that reader type, cut into partitions where the type's procedure takes them.
// Everything is reproducible from the options: the n-th part written (0 the first) holds
// SampleImageBytes(imageSize, seed * 1000003 + n).
//
// Thread-safety: one call at a time per holder; the functions keep no state.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/sim_options.h"
#include "xml/fw_update_base.h"

namespace sim {

struct SampleCpuInfo {
    std::uint32_t manufacturerId = 0;
    std::uint32_t chipTypeId = 0;
    std::uint32_t revisionCode = 0;
    std::uint32_t flashSize = 0;  // kB
};

struct SampleFirmwareOptions {
    std::uint32_t readerType = 0;
    // Controller type codes of the parts, in update order; empty: the type's usual parts.
    std::vector<std::uint32_t> controllers;
    std::string controllerVersion = "01.00.00";
    std::size_t imageSize = 4096;
    std::uint64_t seed = 1;
    std::uint32_t partitions = 2;            // for the parts that are written in partitions
    std::optional<std::uint32_t> portTypes;  // FirmwarePortTypeBits
    std::optional<SampleCpuInfo> cpuInfo;    // optional info of the RF-controller part
    // A reader without a revision, and the simulated reader as it starts by default.
    std::vector<std::uint8_t> readerRevisions{0, SimOptions{}.readerRevision};
    std::optional<std::vector<std::uint8_t>> readerAssemblies;  // none: the type's high byte
    // Firmware banks: one RF-controller part per bank number, each with an image of its own;
    // empty: one part without a bank.
    std::vector<std::uint32_t> banks;
    std::optional<std::uint32_t> region;  // the RF regulation the file is for (1 EU, 2 FCC)
    // `controller-sub-type` of the parts in file order (an SVE.JOTA part's bank); the last one
    // holds for the parts after it; empty: 0.
    std::vector<std::uint32_t> subTypes;
    // The RF-controller part asks for the access controller's reset, and so does the access
    // controller's own part.
    bool accReset = false;
    bool rfcReset = false;  // the FPGA part asks for the RF controller's restart
};

inline constexpr std::size_t kMaxSampleImageSize = 8u * 1024 * 1024;

// The parts a sample file for `readerType` carries unless others are asked for.
std::vector<std::uint32_t> DefaultSampleControllers(std::uint32_t readerType);
// The image of the part at `partIndex` (in update order): reproducible bytes from the seed,
// beginning with the stamp of the controller version (sim/firmware_stamp.h) as a real image
// carries its version, so that the simulated reader reports that version after the update.
std::vector<std::uint8_t> SampleImage(const SampleFirmwareOptions& options, std::size_t partIndex);
// Whether the update engine takes that part in partitions.
bool SampleUsesPartitions(std::uint32_t readerType, std::uint32_t controllerType);

// Fills `holder` with the sample content; 0, or -107 for a controller version too long for
// its field, -106 for an option out of range.
int FillSampleFirmware(const SampleFirmwareOptions& options, QSDM_FwUpdBase& holder);

// Writes "sample_type<N>_v1.vorn.fw.xml" and "sample_type<N>_v2.vorn.fw.xml" into `folder`
// with the program's firmware file key and appends their paths to `written`; 0 or the error
// of filling or writing.
int WriteSampleFirmware(const SampleFirmwareOptions& options, const std::string& folder,
                        std::vector<std::string>& written);

}  // namespace sim
