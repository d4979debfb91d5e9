#include "platform/thread.h"

#include <utility>

namespace platform {

Thread::Thread(std::function<void()> body)
    : ended_(std::make_shared<Event>(Event::ResetMode::kManual)),
      // The thread keeps its own share of the end event, so that it may outlive the handle.
      thread_([ended = ended_, body = std::move(body)] {
          body();
          ended->Set();
      }) {}

Thread& Thread::operator=(Thread&& other) noexcept {
    if (this != &other) {
        Release();
        ended_ = std::move(other.ended_);
        thread_ = std::move(other.thread_);
    }
    return *this;
}

Thread::~Thread() {
    Release();
}

bool Thread::Wait(std::uint32_t timeoutMilliseconds) const {
    return ended_ == nullptr || ended_->Wait(timeoutMilliseconds);
}

void Thread::Release() {
    if (!thread_.joinable()) {
        return;
    }
    if (HasEnded()) {
        thread_.join();  // the body has returned; this only collects the thread
    } else {
        thread_.detach();
    }
}

}  // namespace platform
