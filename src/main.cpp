// Builds the simulated Mac from the environment and hands over to the entry point.
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <ostream>
#include <string>
#include <variant>

#include "app/EntryPoint.h"
#include "app/NormalRun.h"
#include "app/ToolModes.h"
#include "base/LocalFile.h"
#include "selftest/SelfTest.h"
#include "sim/Compositor.h"
#include "sim/RealDispatch.h"
#include "sim/SimEnvironment.h"
#include "sim/TerminationSignals.h"

int main(int argc, char** argv) {
  // Before any thread exists, so that no thread of this process ever takes these signals itself.
  velmora::sim::TerminationSignals::block();
  // A closed standard output is a write error, told and ending with status 1 as any other, rather
  // than a death that leaves the temporary disk root behind.
  std::signal(SIGPIPE, SIG_IGN);
  velmora::sim::RealDispatch dispatch;
  // A scene that cannot be used stops everything here, before the disk root is made or touched.
  auto mac = velmora::sim::simulatedMacFromEnvironment(dispatch);
  if (auto* error = std::get_if<velmora::Error>(&mac)) {
    std::cerr << "velmora: " << error->description << '\n';
    return 2;
  }
  auto& simulated = *std::get<0>(mac);
  // Nothing in a run reads the simulated Accessibility's call log or its answering time, and keeping
  // them costs every message.
  simulated.accessibility().setCallLogEnabled(false);
  simulated.accessibility().setAnsweringTimed(false);
  const velmora::Arguments arguments(argv, argv + argc);
  // A damaged preference file of the app's own keeps every setting of the run from being saved: said
  // once, since each setting would fail alike.
  simulated.userDefaults().setWriteFailureReporter(
      [&simulated](const std::string& macPath, const std::string& reason) {
        const auto host = simulated.diskRoot().hostPath(macPath);
        std::cerr << "velmora: cannot save the settings to \""
                  << velmora::wholePath(host ? *host : std::filesystem::path(macPath)) << "\": " << reason
                  << std::endl;
      });

  // A termination signal quits the application as its own terminate does, on the main queue: the
  // runtime stops, the run returns and the temporary disk root goes with the simulated Mac. Declared
  // after the simulated Mac, so that the watcher has ended before it goes.
  velmora::sim::TerminationSignals signals([&dispatch, &simulated](int) {
    dispatch.mainQueue().async([&simulated] { simulated.services().application.terminate(); });
  });

  // With VELMORA_RENDER_DIR, a picture of every display whenever what it shows changed and at the end,
  // so that a run can be looked at. The folder is made when missing; a folder that cannot be made or
  // written is reported once.
  std::optional<velmora::sim::DisplayPictures> pictures;
  velmora::ScreenWatch watch;
  if (const char* folder = std::getenv("VELMORA_RENDER_DIR"); folder && *folder) {
    pictures.emplace(simulated, folder, [folder = std::filesystem::path(folder)](const std::string& problem) {
      std::cerr << "velmora: cannot write the pictures of the displays to \"" << velmora::wholePath(folder)
                << "\": " << problem << std::endl;
    });
    watch.contentsChanged = [&pictures] { pictures->changed(); };
    watch.drawing = [&pictures](std::function<void()> draw) { pictures->setDraw(std::move(draw)); };
  }

  // Standard output keeps its first write error, so that a dump or a self-test that did not reach its
  // reader ends with status 1 and says so.
  velmora::DescriptorOutput outputBuffer(STDOUT_FILENO);
  std::ostream out(&outputBuffer);
  // A damaged Dock preference file may have come from the scene: the dump names that file too.
  std::optional<std::string> dockPreferencesOrigin;
  if (const auto& file = simulated.scene().dockPreferencesFilePath)
    dockPreferencesOrigin = "the scene gives \"" + *file + "\" as its dockPreferencesFile";
  auto modes = velmora::modeHandlers(simulated.services(), out, std::cerr, dockPreferencesOrigin);
  // The self-test reaches the host only through the ports its rules use; its verdicts are the one
  // thing on standard output.
  modes.selfTest = [&simulated, &out] { return velmora::selftest::selfTestMode(simulated.services(), out); };
  modes.normalRun = [&] { return velmora::runVelmora(simulated.services(), arguments, watch, std::cerr); };
  int status = velmora::runMain(arguments, modes, std::cerr);
  if (auto problem = outputBuffer.finish("standard output")) {
    std::cerr << "velmora: " << *problem << '\n';
    status = 1;
  }
  // The readers' queues may still be at work on the simulated Mac; they end before it does.
  dispatch.shutDown();
  return status;
}
