// A library reader object connected over TCP/IP to a simulated reader in the test process
// whose answers a test sets per control byte, keeping the request data the reader received.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "reader/qstcp.h"
#include "tests/maker/sim_fixture.h"

namespace vorn_test {

class AnsweringReaderTest : public ::testing::Test {
protected:
    using Bytes = std::vector<std::uint8_t>;

    void SetUp() override {
        simulator_ = StartSimulator(TcpOptions());
        socket_ = QSTCP_Connect("127.0.0.1", simulator_->endpoints().tcpPort);
        ASSERT_GT(socket_, 0);
        reader_.AttachPort(socket_);
    }
    void TearDown() override { QSTCP_DisConnect(socket_); }

    // The reader answers `control` with `status` and `data`.
    void AnswerWith(std::uint8_t control, Bytes data, std::uint8_t status = 0x00) {
        simulator_->WithReader([&](sim::SimulatedReader& reader) {
            reader.SetHandler(control, [this, data, status](const sim::Command& command) {
                std::lock_guard lock(mutex_);
                request_.assign(command.data.begin(), command.data.end());
                return sim::Reply{status, data, false};
            });
        });
    }
    // The request data of the last command answered by AnswerWith.
    Bytes Request() {
        std::lock_guard lock(mutex_);
        return request_;
    }

    std::unique_ptr<sim::Simulator> simulator_;
    ReaderHandle reader_;
    int socket_ = 0;

private:
    std::mutex mutex_;
    Bytes request_;
};

}  // namespace vorn_test
