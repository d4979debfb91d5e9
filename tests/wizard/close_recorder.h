// Records, in order, what the wizard does to the library logs when it closes, at the end of
// an update run and after the Log Options: each port parameter it sets directly in the
// serial library, each switch of the reader protocol library's log, and each library log file
// renamed or deleted, with whether the serial port was still open at that moment. The test
// program defines QSCOM_SetPortPara, QSVRX_SetReaderPara, renameat2 and unlink itself for
// this, each handing on to the real function.
#pragma once

#include <ostream>
#include <string>
#include <vector>

struct CloseStep {
    // "LogFile=0" (serial library), "qsvrx LogFile=0" (reader protocol library), the deleted
    // file's name, or "<file> -> <new name>" for a rename (names without their folders).
    std::string what;
    bool portOpen;
    friend bool operator==(const CloseStep&, const CloseStep&) = default;
    friend std::ostream& operator<<(std::ostream& out, const CloseStep& step) {
        return out << "{" << step.what << (step.portOpen ? ", port open}" : ", port closed}");
    }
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
