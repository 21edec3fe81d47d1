#pragma once

// `--self-test`: checks the program's own decision rules on built-in fixtures, prints one verdict line
// per check and a summary to `out`, and returns true when any check failed.

#include <iostream>

namespace velmora::platform {
class Files;
class LaunchServices;
class Workspace;
struct Services;
}  // namespace velmora::platform

namespace velmora::selftest {

// The only ports the checked rules reach: the file system (symbolic links, file existence, bookmarks,
// the home folder for the Trash), the workspace's lookup of an app by bundle identifier, and the
// bundle reading of the pin planner. No preference domain, Accessibility, window or application object
// is among them.
struct SelfTestHost {
  platform::Files& files;
  platform::Workspace& workspace;
  platform::LaunchServices& launchServices;
};

bool runSelfTest(const SelfTestHost& host, std::ostream& out = std::cout);

// The `--self-test` tool mode: the run on the ports of `services` that its rules use, with exit status 1
// when a check failed and 0 otherwise.
int selfTestMode(platform::Services& services, std::ostream& out);

}  // namespace velmora::selftest
