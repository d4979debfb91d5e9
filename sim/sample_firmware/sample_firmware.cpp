/*
 * Builds a sample firmware update in memory and writes it as two files, one per format version.
 * FillSampleFirmware checks the options and fills the reader record. Where a reader type's
 * compatibility check demands port types, a region, a variant or model, or CPU details, it fills
 * in values that match the simulated reader unless the options give their own. It then adds one
 * controller part per controller, or per bank for the RF controller, through FillPart. FillPart
 * stores either one encoded image with its checksum or a set of partitions. WriteSampleFirmware
 * hands the same filled holder to both writers.
 */
#include "sim/sample_firmware/sample_firmware.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "datamodel/error_codes.h"
#include "datamodel/program_keys.h"
#include "datamodel/qsdm_base.h"
#include "sim/firmware_stamp.h"
#include "sim/sample_firmware/sample_firmware_images.h"
#include "xml/fw_update_file.h"

namespace sim {

namespace {

// Reader types whose compatibility check demands port types in the file.
bool NeedsPortTypes(std::uint32_t readerType) {
    return readerType == 60 || readerType == 61 || readerType == 62 || readerType == 76 ||
           readerType == 77 || readerType == 78;
}

// Used when a type needs port types but none were given: the low six bits all set.
constexpr std::uint32_t kAllPortTypes = 0x3F;

// Reader types whose compatibility check demands the RF controller's CPU in the file; the
// sample names the simulated reader's.
bool NeedsCpuInfo(std::uint32_t readerType) {
    constexpr std::uint32_t kTypes[] = {84, 85, 91, 100, 101, 351, 607, 863};
    return std::find(std::begin(kTypes), std::end(kTypes), readerType) != std::end(kTypes);
}

// The revision code is a bit mask in which revision n sets bit n-1; for example, revision 3 gives
// 0x4.
SampleCpuInfo SimulatedCpuInfo() {
    return {SimulatedCpu::kManufacturer, SimulatedCpu::kChipType,
            1u << (SimulatedCpu::kRevision - 1), SimulatedCpu::kFlashKb};
}

// Reader types 45 and 46 take their RF controller only with a bank definition.
bool NeedsBank(std::uint32_t readerType) {
    return readerType == 45 || readerType == 46;
}
// The bank FillPart gives the RF part of types 45 and 46; a bank list from the options replaces
// it.
constexpr std::uint32_t kSampleBank = 1;

// Reader type 80 takes only files that name its model variant; the simulated reader is a C.
constexpr std::uint32_t kReaderTypeWithModel = 80;
// Written as the reader record's only optional item for type 80.
constexpr char kSimulatedModel[] = "MODEL=C";

// Reader types 55, 92 and 93 take only files for their RF regulation; the simulated reader
// reports FCC on type 55 and EU on the others.
std::optional<std::uint32_t> SimulatedRegion(std::uint32_t readerType) {
    constexpr std::uint32_t kRegionEu = 1;
    constexpr std::uint32_t kRegionFcc = 2;
    if (readerType == 55) {
        return kRegionFcc;
    }
    if (readerType == 92 || readerType == 93) {
        return kRegionEu;
    }
    return std::nullopt;
}
// Reader type 20 takes only files that name its model variant; the simulated reader is a KEB.
constexpr std::uint32_t kReaderTypeWithVariants = 20;
constexpr char kSimulatedVariant[] = "KEB";

// "02.03.01" as its three numbers; nothing for a text of another form or a number above 255.
std::optional<std::array<std::uint8_t, 3>> VersionNumbers(const std::string& text) {
    // The %n count catches trailing text, such as "1.2.3x", which a bare match count of 3 would
    // accept. "02.03.01" gives {2, 3, 1}, while "1.2" converts only two numbers and gives nothing.
    unsigned numbers[3] = {};
    int consumed = 0;
    if (std::sscanf(text.c_str(), "%u.%u.%u%n", &numbers[0], &numbers[1], &numbers[2], &consumed) !=
            3 ||
        static_cast<std::size_t>(consumed) != text.size() ||
        std::any_of(std::begin(numbers), std::end(numbers), [](unsigned n) { return n > 255; })) {
        return std::nullopt;
    }
    return std::array<std::uint8_t, 3>{static_cast<std::uint8_t>(numbers[0]),
                                       static_cast<std::uint8_t>(numbers[1]),
                                       static_cast<std::uint8_t>(numbers[2])};
}

// The caller keeps first + count within `bytes`.
std::vector<std::uint8_t> Slice(const std::vector<std::uint8_t>& bytes, std::size_t first,
                                std::size_t count) {
    return {bytes.begin() + static_cast<std::ptrdiff_t>(first),
            bytes.begin() + static_cast<std::ptrdiff_t>(first + count)};
}

// CPU details come from the options if given, otherwise from the simulated CPU when the reader
// type needs them, otherwise none. Only the RF controller part receives CPU details and the
// default bank.
int FillPart(const SampleFirmwareOptions& options, std::uint32_t controllerType, std::size_t index,
             FwUpdControllerPart& part) {
    part.controllerType = controllerType;
    if (const int code = part.SetFirmwareVersion(options.controllerVersion); code != kQsdmOk) {
        return code;
    }
    const std::optional<SampleCpuInfo> cpuInfo =
        options.cpuInfo || !NeedsCpuInfo(options.readerType)
            ? options.cpuInfo
            : std::optional<SampleCpuInfo>(SimulatedCpuInfo());
    if (controllerType == kFwControllerRfc && cpuInfo) {
        part.hasOptionalInfo = part.verifyRevisionCode = part.verifyFlashSize = true;
        part.manufacturerId = cpuInfo->manufacturerId;
        part.chipTypeId = cpuInfo->chipTypeId;
        part.revisionCode = cpuInfo->revisionCode;
        part.flashSize = cpuInfo->flashSize;
    }
    if (controllerType == kFwControllerRfc && NeedsBank(options.readerType)) {
        part.hasBank = true;
        part.bankNumber = kSampleBank;
    }
    const ImageForm form = SampleImageForm(options.readerType, controllerType);
    const std::vector<std::uint8_t> image = SampleImage(options, index);
    if (!SampleUsesPartitions(options.readerType, controllerType)) {
        part.data = EncodeImage(form, image, SampleLoadAddress(form));
        // CRC-16 seeded with 0xFFFF over the encoded data, not over the raw image.
        part.checksum = QSDM_FwUpdBase::Crc16(part.data, 0xFFFF);
        return kQsdmOk;
    }
    // Partitions of nearly equal size, numbered from 1; each one's bytes stand as they are.
    const std::size_t count = std::min<std::size_t>(options.partitions, image.size());
    std::size_t first = 0;
    for (std::uint32_t number = 1; number <= count; ++number) {
        const std::size_t size = (image.size() - first) / (count - number + 1);
        std::vector<std::uint8_t> piece = Slice(image, first, size);
        first += size;
        part.partitionChecksum[number] = QSDM_FwUpdBase::Crc16(piece, 0xFFFF);
        part.partitionDataLength[number] = 0;  // the writer sets it
        part.partitionData[number] = std::move(piece);
    }
    part.hasPartitions = true;
    return kQsdmOk;
}

}  // namespace

// The seed is mixed with the part's index, so each part of one file gets different bytes. The
// version is stamped only when it reads as three numbers up to 255.
std::vector<std::uint8_t> SampleImage(const SampleFirmwareOptions& options, std::size_t partIndex) {
    std::vector<std::uint8_t> image =
        SampleImageBytes(options.imageSize, options.seed * 1000003u + partIndex);
    if (const auto version = VersionNumbers(options.controllerVersion)) {
        StampFirmwareVersion(image, *version);
    }
    return image;
}

// Types 44 and 94 get an ACC part besides the RF part, and that ACC part is the one
// SampleUsesPartitions splits.
std::vector<std::uint32_t> DefaultSampleControllers(std::uint32_t readerType) {
    if (readerType == 44 || readerType == 94) {
        return {kFwControllerRfc, kFwControllerAcc};
    }
    return {kFwControllerRfc};
}

bool SampleUsesPartitions(std::uint32_t readerType, std::uint32_t controllerType) {
    return controllerType == kFwControllerAcc && (readerType == 44 || readerType == 94);
}

// Every option check runs before the holder is touched. A failing part afterwards empties the
// holder, so the caller never sees a partial set of parts.
int FillSampleFirmware(const SampleFirmwareOptions& options, QSDM_FwUpdBase& holder) {
    const std::vector<std::uint32_t> controllers =
        options.controllers.empty() ? DefaultSampleControllers(options.readerType)
                                    : options.controllers;
    if (options.imageSize == 0 || options.imageSize > kMaxSampleImageSize ||
        options.partitions == 0 || options.readerRevisions.empty() ||
        !std::all_of(controllers.begin(), controllers.end(), IsFwControllerType)) {
        return kQsdmErrParameterOutOfRange;
    }
    holder.DeleteAllParts();
    FwUpdReaderRecord& reader = holder.ReaderRecord();
    reader.Reset();
    reader.readerType = options.readerType;
    reader.readerName = QSDM_Base::ReaderTypeName(static_cast<int>(options.readerType));
    // Port types given in the options are written even for types that do not demand them.
    if (options.portTypes || NeedsPortTypes(options.readerType)) {
        reader.hasPortTypes = true;
        reader.portTypes = options.portTypes.value_or(kAllPortTypes);
    }
    // An explicit region wins over the simulated reader's.
    if (const std::optional<std::uint32_t> region =
            options.region ? options.region : SimulatedRegion(options.readerType)) {
        reader.hasRegion = true;
        reader.region = *region;
    }
    if (options.readerType == kReaderTypeWithVariants) {
        reader.hasOptionalItems = true;
        reader.optionalItems = {kSimulatedVariant};
    }
    if (options.readerType == kReaderTypeWithModel) {
        reader.hasOptionalItems = true;
        reader.optionalItems = {kSimulatedModel};
    }
    // Unless given, assemblies default to the type's high byte; for example, type 863 (0x35F)
    // gives {3}. Only an explicitly empty list fails the check below.
    reader.hasReaderRevisions = reader.hasReaderAssemblies = true;
    reader.readerRevisions = options.readerRevisions;
    reader.readerAssemblies = options.readerAssemblies.value_or(
        std::vector<std::uint8_t>{static_cast<std::uint8_t>(options.readerType >> 8)});
    if (reader.readerAssemblies.empty()) {
        return kQsdmErrParameterOutOfRange;
    }
    std::size_t index = 0;
    for (const std::uint32_t controller : controllers) {
        // With a bank list, the RF controller gets one part per bank, and each copy's bank
        // overrides kSampleBank. `index` counts every part across all controllers, so each part
        // gets its own image seed.
        const bool banked = controller == kFwControllerRfc && !options.banks.empty();
        const std::size_t copies = banked ? options.banks.size() : 1;
        for (std::size_t copy = 0; copy < copies; ++copy, ++index) {
            auto part = std::make_unique<FwUpdControllerPart>();
            if (const int code = FillPart(options, controller, index, *part); code != kQsdmOk) {
                holder.DeleteAllParts();
                return code;
            }
            if (banked) {
                part->hasBank = true;
                part->bankNumber = options.banks[copy];
            }
            // Sub-types are matched by overall part index, and the last one repeats; for example,
            // {1, 2} across three parts gives 1, 2, 2.
            if (!options.subTypes.empty()) {
                part->controllerSubType =
                    options.subTypes[std::min(index, options.subTypes.size() - 1)];
            }
            // The ACC-reset flag goes only to RF and ACC parts, and the RFC-reset flag only to
            // FPGA parts.
            part->accReset = (controller == kFwControllerRfc || controller == kFwControllerAcc) &&
                             options.accReset;
            part->rfcReset = controller == kFwControllerFpga && options.rfcReset;
            holder.Parts().emplace(controller, std::move(part));
            // The update list names the controller once for each part added, banked copies
            // included.
            holder.UpdateList().push_back(controller);
        }
    }
    return kQsdmOk;
}

// Writes "sample_type<N>_v1.vorn.fw.xml" and "_v2" into the folder, for example
// sample_type44_v1.vorn.fw.xml. It stops at the first failure, and `written` then holds only the
// paths completed before it.
int WriteSampleFirmware(const SampleFirmwareOptions& options, const std::string& folder,
                        std::vector<std::string>& written) {
    QSDM_FwUpdBase holder;
    if (const int code = FillSampleFirmware(options, holder); code != kQsdmOk) {
        return code;
    }
    const std::string stem = "sample_type" + std::to_string(options.readerType);
    QSDM_XmlParser_ReaderFirmwareUpdateFile version1(holder);
    QSDM_XmlParser_ReaderFirmwareUpdateFileV2 version2(holder);
    const std::pair<QSDM_XmlParser_Base*, const char*> writers[] = {{&version1, "_v1"},
                                                                    {&version2, "_v2"}};
    for (const auto& [writer, suffix] : writers) {
        const std::string path =
            (std::filesystem::path(folder) / (stem + suffix + ".vorn.fw.xml")).string();
        // Both writers use the same holder and the same key, so the two files describe identical
        // content.
        if (const int code = writer->WriteDocument(path, "", "", program_keys::FirmwareFileKey());
            code != kQsdmOk) {
            return code;
        }
        written.push_back(path);
    }
    return kQsdmOk;
}

}  // namespace sim
