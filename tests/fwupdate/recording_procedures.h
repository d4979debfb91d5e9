// Test fixture: flash procedures that record each call (which procedure, which part, what the
// engine and the flags said) instead of flashing, and that a test can give an outcome to.
//
// Thread-safety: recorders are made and destroyed on the test's thread; a procedure may run on the
// update worker while the test thread waits for the run's end.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <ostream>
#include <span>
#include <utility>
#include <vector>

#include "fwupdate/fwupd_module.h"
#include "fwupdate/procedures/flash_procedure.h"

namespace fixture {

struct ProcedureCall {
    FlashProcedureId procedure;
    std::uint32_t controllerType;
    bool noResetInBetween;
    bool hasBank;
    std::uint32_t bank;
    std::vector<std::uint8_t> image;
    // The engine's noResetInBetween, currentPartHasBank and currentBank said the same.
    bool engineAgrees = true;
    bool operator==(const ProcedureCall&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const ProcedureCall& call) {
    return out << "{procedure " << static_cast<int>(call.procedure) << ", type "
               << call.controllerType << ", noReset " << call.noResetInBetween << ", bank "
               << call.hasBank << "/" << call.bank << ", " << call.image.size() << " bytes"
               << (call.engineAgrees ? "" : ", engine disagrees") << "}";
}

class ProcedureRecorder {
public:
    // What a procedure does besides being recorded: leave an outcome in the engine, wait for a
    // cancel, and so on.
    using Action = std::function<void(QSDM_FwUpdModule&)>;

    // The newest recorder records; the one before it takes over again when it goes.
    ProcedureRecorder() : previous_(Current()) { Current() = this; }
    ~ProcedureRecorder() { Current() = previous_; }
    ProcedureRecorder(const ProcedureRecorder&) = delete;
    ProcedureRecorder& operator=(const ProcedureRecorder&) = delete;

    void SetAction(FlashProcedureId procedure, Action action) {
        std::lock_guard lock(mutex_);
        actions_[procedure] = std::move(action);
    }
    std::vector<ProcedureCall> Calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    std::vector<FlashProcedureId> Procedures() const {
        std::vector<FlashProcedureId> procedures;
        for (const ProcedureCall& call : Calls()) {
            procedures.push_back(call.procedure);
        }
        return procedures;
    }

    // Every procedure ID with a recording entry.
    static FlashProcedureTable Table() {
        FlashProcedureTable table;
        Fill(table, std::make_index_sequence<kFlashProcedureCount>());
        return table;
    }

private:
    static ProcedureRecorder*& Current() {
        static ProcedureRecorder* current = nullptr;
        return current;
    }

    template <FlashProcedureId id>
    static void Record(QSDM_FwUpdModule& engine, FwUpdControllerPart& part,
                       std::span<const std::uint8_t> image, const FlashFlags& flags) {
        ProcedureRecorder* recorder = Current();
        Action action;
        {
            std::lock_guard lock(recorder->mutex_);
            const bool engineAgrees = engine.noResetInBetween == flags.noResetInBetween &&
                                      engine.currentPartHasBank == flags.hasBank &&
                                      engine.currentBank == static_cast<int>(flags.bank);
            recorder->calls_.push_back(
                {id, part.controllerType, flags.noResetInBetween, flags.hasBank, flags.bank,
                 std::vector<std::uint8_t>(image.begin(), image.end()), engineAgrees});
            const auto found = recorder->actions_.find(id);
            if (found != recorder->actions_.end()) {
                action = found->second;
            }
        }
        if (action) {
            action(engine);
        }
    }

    template <std::size_t... index>
    static void Fill(FlashProcedureTable& table, std::index_sequence<index...>) {
        ((table[static_cast<FlashProcedureId>(index)] =
              &Record<static_cast<FlashProcedureId>(index)>),
         ...);
    }

    ProcedureRecorder* const previous_;
    mutable std::mutex mutex_;
    std::vector<ProcedureCall> calls_;
    std::map<FlashProcedureId, Action> actions_;
};

}  // namespace fixture
