// The reader's "AirInterface.TimeLimit" while an FPGA image is written: lowered to a fifth of
// the loader's time-out for the upload, so that the reader's own transponder work never holds
// a frame longer than the loader waits, and set back to what it was afterwards. The value's
// configuration block (block 1 on most types, wherever the reader type's parameter namespace
// puts it) is read from and written to the reader's RAM (0x80, 0x81).
//
// Nothing is lowered unless the block and the value were read: a value that was never read is
// never written back. Once lowered, the value is restored by Restore or, on any path that
// ends the procedure without it, by the destructor.
//
// Thread-safety: none; lives on the update worker for one procedure call.
#pragma once

#include <cstdint>

class QSDM_VRXReaderModule;

class AirInterfaceTimeLimit {
public:
    explicit AirInterfaceTimeLimit(QSDM_VRXReaderModule& reader) : reader_(reader) {}
    ~AirInterfaceTimeLimit() { Restore(); }
    AirInterfaceTimeLimit(const AirInterfaceTimeLimit&) = delete;
    AirInterfaceTimeLimit& operator=(const AirInterfaceTimeLimit&) = delete;

    // Reads the value's block and the time limit and, when both reads succeed, writes
    // `readerTimeoutMs` / 5 into the reader's RAM.
    void Lower(int readerTimeoutMs);
    // Writes the value read before back into the reader's RAM, once; nothing when nothing was
    // lowered.
    void Restore();
    bool lowered() const { return lowered_; }

private:
    QSDM_VRXReaderModule& reader_;
    bool lowered_ = false;
    std::uint32_t saved_ = 0;
    std::uint8_t block_ = 1;
};
