// Fuzzes the simulated reader's request side: the stream is cut into frames in pieces and
// every frame is answered by the reader engine (its flash loader included) of one of a few
// reader types.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "maker/common/frame_splitter.h"
#include "sim/reader_profile.h"
#include "sim/simulated_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    static const std::uint32_t kTypes[] = {83, 43, 140, 42, 607};
    sim::SimOptions options;
    options.readerType = kTypes[data[0] % 5];
    options.loginKey =
        (data[1] & 1) ? std::vector<std::uint8_t>{1, 2, 3, 4} : std::vector<std::uint8_t>{};
    options.advancedOnly = (data[1] & 2) != 0;
    sim::SimulatedReader reader(options, *sim::ProfileOfType(options.readerType));
    maker::FrameSplitter parser;
    std::vector<std::vector<std::uint8_t>> frames;
    const std::size_t piece = 1 + data[1] % 32;
    for (std::size_t at = 2; at < size; at += piece) {
        const std::size_t count = std::min(piece, size - at);
        frames.clear();
        parser.Feed({data + at, count}, frames);
        for (const auto& frame : frames) {
            sim::Outage outage;
            reader.Answer(frame, &outage);
            if (outage.restart) {
                reader.Restarted();
            }
        }
    }
    return 0;
}
