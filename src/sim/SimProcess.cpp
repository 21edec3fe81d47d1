/*
 * Reserves a pid from the process table at construction and hands each kill to that table,
 * returning its answer.
 */
#include "sim/SimProcess.h"

namespace velmora::sim {

SimProcess::SimProcess(ProcessTable& table, platform::OperatingSystemVersion version)
    : table_(table), version_(version), ownProcessIdentifier_(table.reserveProcessIdentifier()) {}

int SimProcess::kill(int processIdentifier, int signal) {
  return table_.deliverSignal(processIdentifier, signal);
}

}  // namespace velmora::sim
