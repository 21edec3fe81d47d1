/*
 * Runs the built program as a child and gives its result to the tests, along with a folder watch
 * and temporary folders. A run builds the child's environment and argument list, connects its
 * output to pipes, spawns it, and keeps only the pid and the read ends. Waiting then reads both
 * streams to their end before it collects the exit status, an order that keeps a talkative child
 * from blocking forever. Descriptors, the process and folders on disk each belong to one object,
 * whose destructor releases them.
 */
#include "e2e/VelmoraProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <utility>

// POSIX leaves it to the program to declare this variable; no header is required to.
extern char** environ;

namespace velmora::e2e {

namespace {

// Owns both ends until they are closed or taken out; -1 marks an end that is no longer its own.
// Close-on-exec keeps these descriptors out of other children running at the same time, whose
// copies of a write end would hold back end-of-file here.
struct Pipe {
  int read = -1;
  int write = -1;

  Pipe() {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
    read = ends[0];
    write = ends[1];
  }
  ~Pipe() {
    closeRead();
    closeWrite();
  }
  void closeRead() {
    if (read >= 0) close(read);
    read = -1;
  }
  void closeWrite() {
    if (write >= 0) close(write);
    write = -1;
  }
};

std::vector<std::string> childEnvironment(const std::map<std::string, std::string>& extra) {
  std::vector<std::string> result;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    std::string text = *variable;
    if (!text.starts_with("VELMORA_") && !text.starts_with("LSAN_OPTIONS="))
      result.push_back(std::move(text));
  }
  // Drawing text leaves the font library's caches, which are leak-check suppressions; in a sanitizer
  // build the leak checker would list them on standard error at exit, where the tests read the
  // program's own lines.
  if (!extra.contains("LSAN_OPTIONS")) {
    // An inherited value is extended, not replaced: "verbosity=1" becomes
    // "verbosity=1:print_suppressions=0". Inherited copies were dropped above, so the name appears
    // once.
    const char* given = std::getenv("LSAN_OPTIONS");
    result.push_back("LSAN_OPTIONS=" + std::string(given ? given : "") + ":print_suppressions=0");
  }
  for (const auto& [name, value] : extra) result.push_back(name + "=" + value);
  return result;
}

// The pointers borrow the strings' own storage, so `strings` must outlive the result and stay
// unchanged. The closing null is how the spawned program finds the end of the list.
std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> result;
  for (auto& s : strings) result.push_back(s.data());
  result.push_back(nullptr);
  return result;
}

// Drains both pipes together, so a child that fills one of them never blocks.
void readBoth(int out, int err, ProcessResult& result) {
  std::array<pollfd, 2> fds{pollfd{out, POLLIN, 0}, pollfd{err, POLLIN, 0}};
  std::array<std::string*, 2> targets{&result.out, &result.err};
  // With no pipe for standard output `out` is -1, an entry poll skips, and only the error stream
  // is left to count.
  int open = out >= 0 ? 2 : 1;
  while (open > 0) {
    if (poll(fds.data(), fds.size(), -1) < 0) throw std::runtime_error("poll failed");
    for (std::size_t i = 0; i < fds.size(); ++i) {
      // A hang-up is reported even though only POLLIN was asked for, so any event leads to a read,
      // and that read finds the end of the stream.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        targets[i]->append(buffer, static_cast<std::size_t>(n));
      } else {
        // End-of-file and a failed read both retire the stream; -1 makes poll ignore the entry
        // from then on.
        fds[i].fd = -1;
        --open;
      }
    }
  }
}

}  // namespace

ProcessResult runVelmora(const std::vector<std::string>& arguments,
                         const std::map<std::string, std::string>& environment) {
  return RunningVelmora(arguments, environment).wait();
}

RunningVelmora::RunningVelmora(const std::vector<std::string>& arguments,
                               const std::map<std::string, std::string>& environment, int standardOutput) {
  std::vector<std::string> argv{VELMORA_BINARY};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<std::string> envp = childEnvironment(environment);

  Pipe out;
  Pipe err;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // The copy made by dup2 loses the close-on-exec flag, so the child keeps descriptors 1 and 2
  // while the pipe's original ends close when the program starts.
  posix_spawn_file_actions_adddup2(&actions, standardOutput >= 0 ? standardOutput : out.write, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err.write, STDERR_FILENO);
  pid_t child = 0;
  auto argvPointers = pointers(argv);
  auto envpPointers = pointers(envp);
  int spawned =
      posix_spawn(&child, VELMORA_BINARY, &actions, nullptr, argvPointers.data(), envpPointers.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("cannot start " VELMORA_BINARY);
  // The parent must give up its write ends, or reading would never reach end-of-file after the
  // child exits.
  out.closeWrite();
  err.closeWrite();
  if (standardOutput >= 0) out.closeRead();
  pid_ = child;
  // Takes the read ends away from the pipes, whose destructors would otherwise close them on
  // return.
  out_ = std::exchange(out.read, -1);
  err_ = std::exchange(err.read, -1);
}

RunningVelmora::~RunningVelmora() {
  if (!waited_) wait();
}

void RunningVelmora::sendSignal(int signal) {
  // Once waited for, the pid may belong to another process, so nothing is sent.
  if (!waited_) kill(pid_, signal);
}

ProcessResult RunningVelmora::wait() {
  ProcessResult result;
  if (waited_) return result;
  // Set before the work so that it is done once; a later call returns an empty result with status
  // -1.
  waited_ = true;
  readBoth(out_, err_, result);
  if (out_ >= 0) close(out_);
  close(err_);
  int status = 0;
  waitpid(pid_, &status, 0);
  // A child ended by SIGKILL (9) gives 137.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

FileWrittenWatch::FileWrittenWatch(const std::filesystem::path& folder) : fd_(inotify_init1(IN_CLOEXEC)) {
  inotify_add_watch(fd_, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO);
}

FileWrittenWatch::~FileWrittenWatch() {
  close(fd_);
}

// Events queue up from construction on, so a file finished before this call still counts. The
// minute applies to each poll and starts again after events for other names.
bool FileWrittenWatch::waitForAny(const std::vector<std::string>& names) {
  while (true) {
    pollfd ready{fd_, POLLIN, 0};
    if (poll(&ready, 1, 60000) <= 0) return false;
    alignas(inotify_event) char buffer[4096];
    const ssize_t length = read(fd_, buffer, sizeof buffer);
    for (ssize_t at = 0; at < length;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      if (event->len > 0 && std::find(names.begin(), names.end(), event->name) != names.end()) return true;
      // Records vary in length: `len` counts the name with its padding, and is 0 when the event
      // carries no name.
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
}

TemporaryFolder::TemporaryFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "velmora-e2e-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
  // The overload with an error code does not throw on a failed removal, which in a destructor
  // would end the test program.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TemporaryFolder::write(const std::string& name, const std::string& contents) const {
  auto file = path_ / name;
  // The temporary stream is closed at the end of this statement, so the contents are in the file
  // before a child is given its path.
  std::ofstream(file, std::ios::binary) << contents;
  return file;
}

}  // namespace velmora::e2e
