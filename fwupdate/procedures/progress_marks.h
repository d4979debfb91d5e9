// ProgressMarks: the "+" marks that show a long wait on the Update page, one per unanswered
// request, in lines of 42 that each begin on a new line after a tab. The marks are shown only;
// the update log does not hold them.
//
// Thread-safety: none; one wait on the update worker uses it.
#pragma once

class QSDM_FwUpdModule;

class ProgressMarks {
public:
    explicit ProgressMarks(QSDM_FwUpdModule& engine) : engine_(engine) {}

    // One more mark; the first one and every 42nd one after it open a new line.
    void Mark();
    int count() const { return count_; }

private:
    static constexpr int kMarksPerLine = 42;

    QSDM_FwUpdModule& engine_;
    int count_ = 0;
};
