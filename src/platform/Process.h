#pragma once

namespace velmora::platform {

// ProcessInfo.operatingSystemVersion.
struct OperatingSystemVersion {
  int majorVersion = 0;
  int minorVersion = 0;
  int patchVersion = 0;

  friend bool operator==(const OperatingSystemVersion&, const OperatingSystemVersion&) = default;
};

// POSIX process calls and facts about this process.
class Process {
 public:
  virtual ~Process() = default;

  // kill(2): 0 when the signal was sent, otherwise the errno value kill would leave (ESRCH for no
  // such process, EPERM when not permitted).
  virtual int kill(int processIdentifier, int signal) = 0;

  // getpid(2) / ProcessInfo.processIdentifier.
  virtual int processIdentifier() = 0;

  virtual OperatingSystemVersion operatingSystemVersion() = 0;
};

}  // namespace velmora::platform
