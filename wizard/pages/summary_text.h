// The first part of the Summary page's text: what the wizard has collected about the detected
// reader, the port it was detected at and the chosen firmware file, one labelled value a line.
// The tabs after the labels align the values in the page's text view, at the tab stops that
// DetectionTabStops places for the view's font.
//
// Thread-safety: pure functions of their arguments.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "reader/reader_info.h"

struct DetectionSummary {
    std::string readerName;
    std::uint32_t deviceId = 0;
    std::uint32_t portType = 0;  // as in ConnectionSettings: 0 serial, 1 USB, 2 TCP/IP
    std::string portText;        // the serial port's designation
    std::uint8_t busAddress = 0;
    std::string ipAddress;
    std::uint32_t ipPort = 0;
    std::string folder;
    std::string file;
};

// The reader's device ID of page 0x80 (bytes 0 to 3, most significant first); 0 when the
// page was not read.
std::uint32_t DeviceIdOf(const ReaderInfo& reader);

// "\nReader:\t\t..." up to the line of the selected file.
std::string DescribeDetection(const DetectionSummary& detection);

// Tab stops, in pixels, that put every value of DescribeDetection's text at one column in a
// view whose font gives a text the width `widthOf` answers. The reader's label is followed by
// two tabs and the others by one, so the first stop lies past the reader's label and short of
// every other label, and the second, where the values stand, a little past the widest label.
std::vector<int> DetectionTabStops(const std::function<int(const std::string&)>& widthOf);
