#pragma once

// What every live reader shares: its labelled serial queue, the rule that a read asked for while one
// runs is dropped, and the way back to the main queue, where the read is marked finished and trust is
// asked again before the reader's completion runs. What a reader reads, its limits and which Dock
// process it takes stay its own.

#include <functional>
#include <memory>
#include <utility>

#include "platform/Services.h"

namespace velmora {

class DockReadQueue {
 public:
  DockReadQueue(const platform::Services& services, const char* label, platform::QueuePriority priority)
      : shared_(std::make_shared<Shared>(services, services.dispatch.makeSerialQueue(label, priority))) {}

  const platform::Services& services() const { return shared_->services; }
  // Main thread only.
  bool inFlight() const { return shared_->inFlight; }

  // Main thread. While a read is in flight the request is dropped and false is answered. Otherwise
  // `read()` runs on the queue, and `deliver(result, trusted)` gets its result on the main queue once
  // the read is marked finished, with `trusted` the Accessibility trust of that moment: a read whose
  // trust was withdrawn meanwhile must not show what it saw. The closures keep alive what they use,
  // so work already queued finishes even if the reader goes.
  template <typename Read, typename Deliver>
  bool startRead(Read read, Deliver deliver) {
    if (!beginRead()) return false;
    shared_->queue->async([shared = shared_, read = std::move(read), deliver = std::move(deliver)]() mutable {
      finish(shared, read(), std::move(deliver));
    });
    return true;
  }

  // For a read whose steps go on past the queue (answers that arrive on other threads): main
  // thread; false while a read is in flight, otherwise the read is in flight until finishRead.
  bool beginRead() {
    platform::requireMainThread(shared_->services.dispatch);
    if (shared_->inFlight) return false;
    shared_->inFlight = true;
    return true;
  }
  // Queues work of a read begun with beginRead.
  void async(std::function<void()> work) { shared_->queue->async(std::move(work)); }
  // From any thread: the read begun with beginRead ends with `result`, delivered as by startRead.
  template <typename Result, typename Deliver>
  void finishRead(Result result, Deliver deliver) {
    finish(shared_, std::move(result), std::move(deliver));
  }

  // Work outside the in-flight rule (a press): `work()` on the queue, `deliver(result)` on the main
  // queue.
  template <typename Work, typename Deliver>
  void run(Work work, Deliver deliver) {
    shared_->queue->async([shared = shared_, work = std::move(work), deliver = std::move(deliver)]() mutable {
      shared->services.dispatch.mainQueue().async(
          [result = work(), deliver = std::move(deliver)]() mutable { deliver(std::move(result)); });
    });
  }

 private:
  struct Shared {
    Shared(const platform::Services& s, std::shared_ptr<platform::Queue> q)
        : services(s), queue(std::move(q)) {}
    const platform::Services services;
    const std::shared_ptr<platform::Queue> queue;
    bool inFlight = false;  // main thread only
  };

  template <typename Result, typename Deliver>
  static void finish(const std::shared_ptr<Shared>& shared, Result result, Deliver deliver) {
    shared->services.dispatch.mainQueue().async(
        [shared, result = std::move(result), deliver = std::move(deliver)]() mutable {
          shared->inFlight = false;
          deliver(std::move(result), shared->services.accessibility.isProcessTrusted());
        });
  }

  std::shared_ptr<Shared> shared_;
};

}  // namespace velmora
