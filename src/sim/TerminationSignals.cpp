/*
 * Turns the blocked signals into calls on a watcher thread that polls a signalfd for signals and
 * an eventfd for shutdown. The constructor opens both and starts the thread; the destructor wakes
 * it, joins it, and only then closes the descriptors it was polling.
 */
#include "sim/TerminationSignals.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>

namespace velmora::sim {

namespace {

sigset_t terminationSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM}) sigaddset(&set, signal);
  return set;
}

}  // namespace

void TerminationSignals::block() {
  const sigset_t set = terminationSet();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

TerminationSignals::TerminationSignals(std::function<void(int signal)> received) {
  block();
  const sigset_t set = terminationSet();
  signals_ = signalfd(-1, &set, SFD_CLOEXEC);
  wake_ = eventfd(0, EFD_CLOEXEC);
  if (signals_ < 0 || wake_ < 0) {
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    return;
  }
  watcher_ = std::thread([this, received = std::move(received)] {
    pollfd fds[2] = {{signals_, POLLIN, 0}, {wake_, POLLIN, 0}};
    while (true) {
      if (poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      // Looked at before the signals, so once the destructor has asked for the end, a signal that
      // is pending too is not passed on.
      if (fds[1].revents != 0) return;
      signalfd_siginfo info{};
      if (read(signals_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
        received(static_cast<int>(info.ssi_signo));
      }
    }
  });
}

TerminationSignals::~TerminationSignals() {
  if (watcher_.joinable()) {
    const std::uint64_t one = 1;
    // The eventfd's count stays above zero, so the wake-up is not lost while the watcher is still
    // inside `received`.
    while (write(wake_, &one, sizeof one) < 0 && errno == EINTR) {
    }
    watcher_.join();
  }
  if (wake_ >= 0) close(wake_);
  if (signals_ >= 0) close(signals_);
}

}  // namespace velmora::sim
