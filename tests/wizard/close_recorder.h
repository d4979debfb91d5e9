// Records, in order, what the wizard does to the serial library's log when it closes: each
// port parameter it sets directly in the serial library, and each library log file deleted,
// with whether the serial port was still open at that moment. The test program defines
// QSCOM_SetPortPara and unlink itself for this, each handing on to the real function.
#pragma once

#include <string>
#include <vector>

struct CloseStep {
    std::string what;  // "LogFile=0" or the deleted file's name
    bool portOpen;
    friend bool operator==(const CloseStep&, const CloseStep&) = default;
};

class CloseRecorder {
public:
    // Records while it exists; `portNumber` is the serial port whose state is noted.
    explicit CloseRecorder(int portNumber);
    ~CloseRecorder();
    CloseRecorder(const CloseRecorder&) = delete;
    CloseRecorder& operator=(const CloseRecorder&) = delete;

    std::vector<CloseStep> Steps() const;
};
