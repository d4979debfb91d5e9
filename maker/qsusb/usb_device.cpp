/*
 * Owns one open device's link to its socket on the simulated bus. The constructor takes the
 * inter-process lock file and connects under `mutex_`. Each transfer takes `mutex_`, gives up once
 * `wake_` is raised, and reconnects first when the link was lost; Receive is the exception and
 * never reconnects. Close raises `wake_` before taking the lock, so any call blocked inside a
 * transfer returns early and frees the lock; Close then drops the link and the lock file.
 */
#include "maker/qsusb/usb_device.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <unistd.h>

#include "maker/common/sockets.h"
#include "maker/common/usb_bus.h"
#include "reader/qs_port_errors.h"

namespace maker::qsusb {

UsbDevice::UsbDevice(std::string busFolder, std::uint32_t deviceId, bool exclusive, int* error)
    : busFolder_(std::move(busFolder)), id_(deviceId) {
    *error = 0;
    // Checked before anything is opened, so a bus folder that fails the check leaves no lock file
    // behind.
    if (!IsPrivateFolder(busFolder_)) {
        *error = -QS_PORT_ERR_NOT_PRESENT;
        return;
    }
    // Every opening process holds a lock on the device's lock file: a shared one normally, an
    // exclusive one with "ExclusiveAccess"; either refuses to meet the other kind.
    const std::string lockPath = SocketPath() + ".lock";
    lockFd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // LOCK_NB makes a holder of the other lock kind an immediate DEVICE_IN_USE instead of a wait.
    // The descriptor stays in `lockFd_` and is closed by the destructor.
    if (lockFd_ >= 0 && ::flock(lockFd_, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        *error = -QS_PORT_ERR_DEVICE_IN_USE;
        return;
    }
    // Connect must run with `mutex_` held.
    std::lock_guard lock(mutex_);
    *error = Connect();
}

UsbDevice::~UsbDevice() {
    ReleaseLockFile();
}

void UsbDevice::ReleaseLockFile() {
    if (lockFd_ >= 0) {
        ::close(lockFd_);  // releases the lock
        lockFd_ = -1;
    }
}

std::string UsbDevice::SocketPath() const {
    return busFolder_ + "/" + UsbDeviceName(id_);
}

std::string UsbDevice::DescriptionValue(const std::string& key) const {
    const auto entries = ReadUsbDescription(SocketPath() + kUsbDescriptionSuffix);
    const auto it = entries.find(key);
    return it == entries.end() ? std::string() : it->second;
}

int UsbDevice::Connect() {
    // `transfer_` holds a reference to `*channel_`, so it is dropped first.
    transfer_.reset();
    channel_.reset();
    // After Close has begun, no new connection is made.
    if (wake_.raised()) {
        return -QS_PORT_ERR_CLOSED_DURING_CALL;
    }
    if (!IsPrivateFolder(busFolder_)) {
        return -QS_PORT_ERR_NOT_PRESENT;
    }
    // Given `wake_`, so Close can cut a connect wait short.
    const int fd = ConnectUnix(SocketPath(), timeoutMs_, wake_);
    if (fd < 0) {
        return fd;
    }
    channel_ = std::make_unique<SocketChannel>(fd, &wake_);
    transfer_ = std::make_unique<PortTransfer>(*channel_);
    return 0;
}

bool UsbDevice::ConnectionAlive() {
    if (!channel_ || transfer_->lost()) {
        return false;
    }
    // A zero time-out only samples the socket's state. POLLRDHUP reports a peer that has shut
    // down, even when unread data are still pending.
    pollfd p{channel_->fd(), POLLRDHUP, 0};
    // Pending readable data alone still count as alive. Only a hang-up or error bit marks the link
    // dead.
    return ::poll(&p, 1, 0) == 0 || (p.revents & (POLLHUP | POLLRDHUP | POLLERR)) == 0;
}

int UsbDevice::Present() {
    std::lock_guard lock(mutex_);
    // A dead link is replaced here, so asking whether the device is present can itself reconnect.
    return !Closing() && (ConnectionAlive() || Connect() == 0) ? 1 : 0;
}

bool UsbDevice::TakeLoss() {
    std::lock_guard lock(mutex_);
    return transfer_ && transfer_->TakeLoss();
}

int UsbDevice::Transceive(std::span<const std::uint8_t> send, std::span<std::uint8_t> answer,
                          bool frames) {
    std::lock_guard lock(mutex_);
    if (Closing()) {
        return -QS_PORT_ERR_CLOSED_DURING_CALL;
    }
    if (!ConnectionAlive()) {
        if (const int error = Connect(); error < 0) {
            return error;
        }
    }
    return transfer_->Transceive(send, answer, Mode(frames));
}

int UsbDevice::Transmit(std::span<const std::uint8_t> data) {
    std::lock_guard lock(mutex_);
    if (Closing()) {
        return -QS_PORT_ERR_CLOSED_DURING_CALL;
    }
    if (!ConnectionAlive()) {
        if (const int error = Connect(); error < 0) {
            return error;
        }
    }
    return transfer_->Transmit(data, Mode(true));
}

int UsbDevice::Receive(std::span<std::uint8_t> buffer, bool frames) {
    std::lock_guard lock(mutex_);
    if (Closing()) {
        return -QS_PORT_ERR_CLOSED_DURING_CALL;
    }
    // Unlike the other transfers, Receive never reconnects: with no link at all it fails.
    if (!channel_) {
        return -QS_PORT_ERR_NOT_PRESENT;
    }
    return transfer_->Receive(buffer, Mode(frames));
}

void UsbDevice::Close() {
    // Without the lock: a call that waits on the device holds it, and ends once woken.
    wake_.Raise();
    std::lock_guard lock(mutex_);
    // Same order as in Connect: the transfer goes before the channel it refers to.
    transfer_.reset();
    channel_.reset();
    ReleaseLockFile();
}

}  // namespace maker::qsusb
