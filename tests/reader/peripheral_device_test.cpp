// The devices on a reader's own bus: the reader keeps one object per device that page 0x61
// lists, and each reads its information and diagnostic data through the reader with the
// piggyback command 0x9F.

#include <gtest/gtest.h>

#include <vector>

#include "datamodel/error_codes.h"
#include "maker/common/frame_codec.h"
#include "reader/peripheral_device_kinds.h"
#include "tests/reader/module_fixture.h"
#include "tests/reader/test_reader.h"

namespace reader_test {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Pairs = std::vector<std::pair<std::uint8_t, std::uint8_t>>;  // device type, bus address

// Page 0x61 listing `pairs`.
Bytes DeviceListPage(const Pairs& pairs) {
    Bytes page(30, 0);
    page[0] = static_cast<std::uint8_t>(pairs.size());
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        page[1 + 2 * i] = pairs[i].first;
        page[2 + 2 * i] = pairs[i].second;
    }
    return page;
}

// Bus address to device type of the reader's devices.
Pairs DevicesOf(const QSDM_VRXReader& reader) {
    Pairs devices;
    for (const auto& [address, device] : reader.GetPeripheralDevices()) {
        EXPECT_EQ(device->GetBusAddress(), address);
        devices.emplace_back(static_cast<std::uint8_t>(device->GetDeviceType()), address);
    }
    return devices;
}

TEST(PeripheralDeviceList, FollowsPage0x61) {
    TestReader reader;
    reader.StoreReaderInfo(0x61, DeviceListPage({{1, 1}, {3, 2}}));
    EXPECT_EQ(DevicesOf(reader), (Pairs{{1, 1}, {3, 2}}));
    const QsdmVrxPeripheralDevice* counter = reader.GetPeripheralDevices().at(1).get();
    EXPECT_NE(dynamic_cast<const QsdmVrxLedController*>(reader.GetPeripheralDevices().at(2).get()),
              nullptr);

    // The same pair keeps its object; a new type at an address replaces the device there.
    reader.StoreReaderInfo(0x61, DeviceListPage({{1, 1}, {2, 2}}));
    EXPECT_EQ(DevicesOf(reader), (Pairs{{1, 1}, {2, 2}}));
    EXPECT_EQ(reader.GetPeripheralDevices().at(1).get(), counter);
    EXPECT_NE(dynamic_cast<const QsdmVrxExternalIO*>(reader.GetPeripheralDevices().at(2).get()),
              nullptr);

    // Addresses no longer listed go; types without a kind make no device.
    reader.StoreReaderInfo(0x61, DeviceListPage({{4, 5}, {0, 6}, {7, 7}}));
    EXPECT_EQ(DevicesOf(reader), (Pairs{{4, 5}}));
    EXPECT_EQ(reader.GetPeripheralDevices().at(5)->GetModelCode(), 15);

    // A page that lists no device changes nothing.
    reader.StoreReaderInfo(0x61, DeviceListPage({}));
    EXPECT_EQ(DevicesOf(reader), (Pairs{{4, 5}}));
}

TEST(PeripheralDeviceList, EveryKindHasItsModel) {
    TestReader reader;
    const struct {
        std::uint8_t deviceType;
        int modelCode;
    } kinds[] = {{1, 13}, {2, 13}, {3, 14}, {4, 15}};
    for (const auto& kind : kinds) {
        const auto device = MakePeripheralDevice(&reader, kind.deviceType, 1);
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(device->GetModelCode(), kind.modelCode);
    }
    EXPECT_EQ(MakePeripheralDevice(&reader, 0, 1), nullptr);
    EXPECT_EQ(MakePeripheralDevice(&reader, 5, 1), nullptr);

    // A device of a type without a model reads nothing.
    QsdmVrxPeopleCounter unknown(&reader, 1, 2, 9);
    EXPECT_EQ(unknown.ReadInfo(), nullptr);
    EXPECT_EQ(unknown.GetLastError(), kQsdmErrUnknownReaderType);
    EXPECT_EQ(unknown.ReadDiagnostic(), nullptr);
}

class PeripheralDevices : public ModuleTest {
protected:
    // A reader of `type` over TCP/IP, identified, with the devices of its bus.
    void StartReader(std::uint32_t type) {
        Start(Options(type), Transport::kTcp);
        ASSERT_EQ(Connect(module_, Transport::kTcp), 0);
        ASSERT_NE(module_.ReadCompleteReaderInfo(kFrameStandard), nullptr);
    }
    QsdmVrxPeripheralDevice& Device(std::uint8_t busAddress) {
        return *module_.GetPeripheralDevices().at(busAddress);
    }
    // Lets every device answer the frames passed to it with `payload` (status and data).
    void DevicesAnswer(Bytes payload) {
        simulator_->WithReader([payload](sim::SimulatedReader& reader) {
            reader.SetHandler(0x9F, [payload](const sim::Command& command) {
                maker::FrameView inner;
                maker::ParseFrame(command.data.subspan(3), &inner);
                Bytes frame;
                maker::AppendFrame(frame, inner.format, inner.busAddress, inner.controlByte,
                                   payload);
                return sim::Reply{0x00, frame, false};
            });
        });
    }
};

TEST_F(PeripheralDevices, APeopleCounterShowsItsInformationAndDiagnosticData) {
    StartReader(43);
    EXPECT_EQ(DevicesOf(module_), (Pairs{{1, 1}, {3, 2}}));
    QsdmVrxPeripheralDevice& counter = Device(1);

    ASSERT_NE(counter.ReadInfo(), nullptr);
    std::string text;
    counter.GetInfoText(text);
    EXPECT_EQ(text,
              "Firmware Version of Peripheral Device:\r\n"
              "\tSoftware Revision:.....01.02.00\r\n"
              "\tHardware Type:.........0x00\r\n"
              "\tDevice Type:...........13 (RV VRX.YOC.HBN)\r\n"
              "\tMax. Rx buffer size:...00128\r\n"
              "\tMax. Tx buffer size:...00128\r\n"
              "\r\nHardware Information:\r\n"
              "\t0x0001 - 0x0002 - 0x0003\r\n"
              "\tSupported Port Types:..Serial, USB\r\n"
              "\r\nInput/Output capabilities\r\n"
              "\tNumber of Inputs:......4\r\n"
              "\tNumber of Outputs:.....2\r\n"
              "\tNumber of Relays:......0\r\n");

    ASSERT_NE(counter.ReadDiagnostic(), nullptr);
    counter.GetDiagnosticText(text);
    EXPECT_EQ(text,
              "Internal errors of peripheral device: None\r\n"
              "\r\nLED states:\r\n\tLED1 on\r\n\tLED2 off\r\n\tLED3 on"
              "\r\nTemperature:.. 25 degC\r\nRF-Detect:.... 500 mV\r\n");
    EXPECT_EQ(counter.GetLastStatus(), 0);
}

TEST_F(PeripheralDevices, EachKindReadsWhatItHas) {
    struct KindCase {
        std::uint32_t readerType;
        std::uint8_t busAddress;
        int infoExchanges;        // piggyback frames of ReadInfo
        int diagnosticExchanges;  // and of ReadDiagnostic
    };
    const KindCase cases[] = {
        {43, 1, 3, 2},   // people counter, model 13: states as well
        {43, 2, 2, 2},   // LED controller: no input/output capabilities
        {130, 1, 3, 1},  // people counter of type 4, model 15: error bits only
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.readerType << " at " << +c.busAddress);
        StartReader(c.readerType);
        QsdmVrxPeripheralDevice& device = Device(c.busAddress);
        const int before = simulator_->CommandCount(0x9F);
        ASSERT_NE(device.ReadInfo(), nullptr);
        EXPECT_EQ(simulator_->CommandCount(0x9F), before + c.infoExchanges);
        ASSERT_NE(device.ReadDiagnostic(), nullptr);
        EXPECT_EQ(simulator_->CommandCount(0x9F), before + c.infoExchanges + c.diagnosticExchanges);
        ASSERT_EQ(module_.Disconnect(), 0);
    }
}

TEST_F(PeripheralDevices, KeepOnlyWhatTheDeviceSent) {
    StartReader(43);
    QsdmVrxPeripheralDevice& counter = Device(1);
    const std::uint8_t* info = counter.ReadInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info[4], 13);

    DevicesAnswer({0x00, 0x07, 0x08});  // two data bytes
    ASSERT_TRUE(counter.ReadFirmwareInfo(13));
    EXPECT_EQ(Bytes(info, info + 5), (Bytes{0x07, 0x08, 0, 0, 0}));

    // An answer without data succeeds and sets no flag.
    DevicesAnswer({0x00});
    info = counter.ReadInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info[59], 0);
    std::string text = "before";
    counter.GetInfoText(text);
    EXPECT_EQ(text, "");
}

TEST_F(PeripheralDevices, AStatusOfTheDeviceOrTheReaderFailsTheRead) {
    StartReader(43);
    QsdmVrxPeripheralDevice& counter = Device(1);
    DevicesAnswer({0x82});
    EXPECT_EQ(counter.ReadInfo(), nullptr);
    EXPECT_EQ(counter.GetLastStatus(), 0x82);

    // The reader itself finds no device at an address its bus does not have.
    module_.StoreReaderInfo(0x61, DeviceListPage({{1, 9}}));
    simulator_->WithReader([](sim::SimulatedReader& reader) {
        reader.SetHandler(0x9F, [](const sim::Command&) { return sim::Reply{0x86, {}, false}; });
    });
    EXPECT_EQ(Device(9).ReadDiagnostic(), nullptr);
    EXPECT_EQ(Device(9).GetLastStatus(), 0x86);
}

TEST_F(PeripheralDevices, APageByPageReadThatListsNoDeviceDropsThemAll) {
    StartReader(43);
    ASSERT_EQ(module_.GetPeripheralDevices().size(), 2u);
    simulator_->WithReader([](sim::SimulatedReader& reader) {
        reader.SetHandler(0x66, [](const sim::Command& command) {
            const std::uint8_t page = command.data[0];
            Bytes data(30, 0);
            if (page == 0x00) {
                data[4] = 43;
            }
            return page == 0xFF ? sim::Reply{0x82, {}, false} : sim::Reply{0x00, data, false};
        });
    });
    ASSERT_NE(module_.ReadCompleteReaderInfo(kFrameStandard), nullptr);
    EXPECT_TRUE(module_.GetReaderInfo().WasRead(0x61));
    EXPECT_TRUE(module_.GetPeripheralDevices().empty());
}

}  // namespace
}  // namespace reader_test
