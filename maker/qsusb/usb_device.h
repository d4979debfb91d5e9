// One open device of the USB library on the simulated bus: its connection to the device's
// socket, which is made again after the device has reset and come back under its ID, the
// device's time-out, and the lock file that keeps exclusive access between processes.
// Thread-safety: all members are safe to call from any thread; one lock serialises the
// transfers of the device, and no call holds it past its time-out or past Close. Close releases
// the connection and the lock file under the lock: a call that gets the lock once Close has
// begun (it waited for the lock, ahead of Close or behind it) fails with
// QS_PORT_ERR_CLOSED_DURING_CALL without touching them, and the device can be opened again at
// once, also for exclusive access.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>

#include "maker/common/fd_channel.h"
#include "maker/common/port_transfer.h"
#include "maker/common/wake_signal.h"

namespace maker::qsusb {

class UsbDevice {
public:
    // Connects to the device `deviceId` in `busFolder`; `error` gets the negative
    // QS_PORT_ERR_... offset on failure (the object is then unusable).
    UsbDevice(std::string busFolder, std::uint32_t deviceId, bool exclusive, int* error);
    ~UsbDevice();
    UsbDevice(const UsbDevice&) = delete;
    UsbDevice& operator=(const UsbDevice&) = delete;

    std::uint32_t id() const { return id_; }
    std::string DescriptionValue(const std::string& key) const;

    // 1 when the device is on the bus and its connection is alive (made again if needed).
    int Present();
    // True the first time it is asked after the connection was lost.
    bool TakeLoss();

    int timeoutMs() const { return timeoutMs_; }
    void set_timeoutMs(int timeoutMs) { timeoutMs_ = timeoutMs; }

    // `frames`: the frame interface, else the raw terminal interface.
    int Transceive(std::span<const std::uint8_t> send, std::span<std::uint8_t> answer, bool frames);
    int Transmit(std::span<const std::uint8_t> data);
    int Receive(std::span<std::uint8_t> buffer, bool frames);

    // Ends every call under way at once (its waits on the device are cut short, and it fails),
    // waits for it to return and closes the connection and the lock file; later calls fail the
    // same way.
    void Close();

private:
    std::string SocketPath() const;
    int Connect();           // caller holds mutex_
    bool ConnectionAlive();  // caller holds mutex_
    // True once Close has begun.
    bool Closing() const { return wake_.raised(); }
    void ReleaseLockFile();
    TransferMode Mode(bool frames) const { return {timeoutMs_, frames, 20}; }

    mutable std::mutex mutex_;
    const std::string busFolder_;
    const std::uint32_t id_;
    WakeSignal wake_;  // before the channel, which it outlives
    std::unique_ptr<SocketChannel> channel_;
    std::unique_ptr<PortTransfer> transfer_;
    int lockFd_ = -1;
    std::atomic<int> timeoutMs_{3000};
};

}  // namespace maker::qsusb
