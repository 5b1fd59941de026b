#pragma once
// The window an application hands the manager when it opens it (MSG_OPENDSM): sources
// post their notifications to it, from any thread, and the application's acquisition
// loop takes them out one by one, pumping its own user interface while it waits.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include "platform/twain/twain_types.h"

namespace pictavo::twain {

// One posted message: who posted it and what it says (a TWAIN message such as
// MSG_XFERREADY). The application passes it to the manager as TW_EVENT::pEvent.
struct TWindowMessage {
  const void* Poster = nullptr;
  TW_UINT16 Code = MSG_NULL;
};

class TProxyWindow {
 public:
  // Runs the application's pending user-interface events; empty without a user interface.
  std::function<void()> PumpEvents;

  void Post(TWindowMessage message) {
    {
      std::lock_guard lock(mutex_);
      queue_.push_back(message);
    }
    ready_.notify_one();
  }

  // Waits for the next message. Without a pump it sleeps until one is posted; with one,
  // it pumps every few milliseconds so dialogs stay alive.
  TWindowMessage GetMessage() {
    std::unique_lock lock(mutex_);
    while (queue_.empty()) {
      if (PumpEvents) {
        lock.unlock();
        PumpEvents();
        lock.lock();
        if (queue_.empty()) ready_.wait_for(lock, std::chrono::milliseconds(5));
      } else {
        ready_.wait(lock);
      }
    }
    const TWindowMessage message = queue_.front();
    queue_.pop_front();
    return message;
  }

  // Drops what a source posted and the application never read.
  void Discard(const void* poster) {
    std::lock_guard lock(mutex_);
    std::erase_if(queue_, [poster](const TWindowMessage& m) { return m.Poster == poster; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<TWindowMessage> queue_;
};

}  // namespace pictavo::twain
