#pragma once

// The queue's side of window-position memory: the history and the processes and restores it
// follows, the one pass over the running applications, and clearing. Only the service's queue runs
// any of it; `generation` and `permitted` are written by the main thread under `stateLock`.

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "windows/AppWindowMemory.h"

namespace velmora {

struct AppWindowMemory::Queued {
  Queued(platform::Services& services, platform::UserDefaults& settings)
      : services(services), settings(settings), reads(services.accessibility, services.dispatch) {}

  // One pass of generation `g`; the result to report, or none when the first gate failed.
  std::optional<PassResult> performPlacementPass(int64_t g, const std::vector<PlacementAppTarget>& targets,
                                                 bool mouseDown,
                                                 const std::vector<PlacementDisplay>& displays);
  void clearSavedWindows();

  // Under the lock: still on, still this generation, still trusted.
  bool gate(int64_t g);
  int64_t currentGeneration();

  platform::Services& services;
  platform::UserDefaults& settings;
  const std::string key = RememberedAppWindowsFormat::kKey;
  std::mutex stateLock;
  int64_t generation = 0;
  bool permitted = false;
  RememberedHistory history;
  bool loaded = false;
  bool initialized = false;
  std::map<std::string, std::set<int32_t>> processes;
  std::map<std::string, Pending> pending;
  int64_t processedGeneration = -1;
  AppWindowReads reads;

 private:
  struct Pass {
    int64_t generation = 0;
    bool mouseDown = false;
    const std::vector<PlacementDisplay>* displays = nullptr;
    double now = 0;
    int restored = 0;
    bool changed = false;
  };

  void loadOnce();
  void restoreStep(Pass& pass, const std::string& bundleID, const std::vector<LiveWindow>& live);
  void moveWindow(Pass& pass, const Pending& restore, const LiveWindow& window,
                  const RememberedAppWindow& saved);
  void rememberStep(Pass& pass, const std::string& bundleID, const std::vector<LiveWindow>& live);
  void persist(const Pass& pass);
  uint32_t dragCount();
  bool anyButtonDown();
};

}  // namespace velmora
