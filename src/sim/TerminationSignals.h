#pragma once

// How this process hears that it should quit: SIGTERM, SIGINT and SIGHUP (logout, Ctrl-C, a closed
// terminal), SIGQUIT, SIGUSR1 and SIGALRM (whose default would end the process without its clean-up)
// become a call on a thread of its own, so that the program can stop the way the
// application's own terminate does. No signal handler runs: the signals are blocked and read from a
// signalfd, so that only ordinary code ever reacts to them.

#include <functional>
#include <thread>

namespace velmora::sim {

class TerminationSignals {
 public:
  // Blocks the signals in the calling thread, and so in every thread it starts afterwards: call
  // it first thing in main, before any other thread exists. A signal that arrives from then on waits
  // for a TerminationSignals to read it.
  static void block();

  // Watches for the signals (blocking them, should block not have run): each one that arrives calls
  // `received` with its number, on the watcher thread. When the signals cannot be watched they are
  // unblocked again and keep their default action.
  explicit TerminationSignals(std::function<void(int signal)> received);
  // Stops watching and waits for the watcher. The signals stay blocked, so that one arriving while
  // the process ends cannot cut its clean-up short.
  ~TerminationSignals();
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

  bool watching() const { return watcher_.joinable(); }

 private:
  int signals_ = -1;  // the signalfd
  int wake_ = -1;     // an eventfd that ends the watcher
  std::thread watcher_;
};

}  // namespace velmora::sim
