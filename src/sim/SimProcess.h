#pragma once

#include "platform/Process.h"
#include "sim/ProcessTable.h"

namespace velmora::sim {

// kill, the own pid and the OS version of the simulated Mac. Signals go to the process table only.
class SimProcess final : public platform::Process {
 public:
  SimProcess(ProcessTable& table, platform::OperatingSystemVersion version);

  int kill(int processIdentifier, int signal) override;
  int processIdentifier() override { return ownProcessIdentifier_; }
  platform::OperatingSystemVersion operatingSystemVersion() override { return version_; }

 private:
  ProcessTable& table_;
  const platform::OperatingSystemVersion version_;
  const int ownProcessIdentifier_;
};

}  // namespace velmora::sim
