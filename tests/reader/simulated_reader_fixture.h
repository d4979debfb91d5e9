// A reader object connected over TCP/IP to a simulated reader that runs in the test process,
// with helpers to fill request fields, plug a command into the simulator and read what it
// received.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "reader/qstcp.h"
#include "sim/simulator.h"
#include "tests/reader/test_reader.h"

using Bytes = std::vector<std::uint8_t>;

// Upper-case hex text of `bytes`, as the ISO table's serial-number search takes it.
inline std::string HexText(const Bytes& bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string text;
    for (const std::uint8_t byte : bytes) {
        text += digits[byte >> 4];
        text += digits[byte & 0x0F];
    }
    return text;
}

class SimulatedReaderTest : public ::testing::Test {
protected:
    // Starts a simulated reader of `options` (reader type 42 unless they say otherwise) and
    // attaches the reader object to it.
    void StartReader(sim::SimOptions options) {
        options.tcp = true;
        simulator_ = std::make_unique<sim::Simulator>(options);
        ASSERT_EQ(simulator_->Start(), "");
        socket_ = QSTCP_Connect("127.0.0.1", simulator_->endpoints().tcpPort);
        ASSERT_GT(socket_, 0);
        ASSERT_EQ(reader_.AttachLibraryReader(socket_), 0);
    }
    void StartReader(std::uint32_t readerType = 42) {
        sim::SimOptions options;
        options.readerType = readerType;
        StartReader(options);
    }

    void TearDown() override {
        if (socket_ > 0) {
            QSTCP_DisConnect(socket_);
        }
    }

    // Writes `bytes` into memory 10 at the field `ac`.
    void SetField(const char* ac, const Bytes& bytes) {
        ASSERT_GE(reader_.SetDataById(ac, bytes.data(), static_cast<int>(bytes.size())), 0) << ac;
    }
    void SetByte(const char* ac, std::uint8_t value) {
        ASSERT_GE(reader_.SetDataById(ac, value), 0) << ac;
    }
    Bytes Field(const char* ac, int count) {
        Bytes bytes(count);
        EXPECT_EQ(reader_.GetDataById(ac, bytes.data(), count), 0) << ac;
        return bytes;
    }

    // Makes the simulated reader answer `controlByte` with `status` and `data`, and keep the
    // request data it received.
    void Answer(std::uint8_t controlByte, std::uint8_t status, Bytes data = {}) {
        simulator_->WithReader([this, controlByte, status, data](sim::SimulatedReader& reader) {
            reader.SetHandler(controlByte, [this, status, data](const sim::Command& command) {
                std::lock_guard lock(requestMutex_);
                lastRequest_.assign(command.data.begin(), command.data.end());
                return sim::Reply{status, data, false};
            });
        });
    }
    Bytes LastRequest() {
        std::lock_guard lock(requestMutex_);
        return lastRequest_;
    }

    TestReader reader_;
    std::unique_ptr<sim::Simulator> simulator_;
    int socket_ = 0;

private:
    std::mutex requestMutex_;
    Bytes lastRequest_;
};
