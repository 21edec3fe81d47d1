#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/Dispatch.h"
#include "platform/LaunchServices.h"
#include "sim/BoundedLog.h"
#include "sim/DiskRoot.h"
#include "sim/ProcessTable.h"
#include "sim/SimWorkspace.h"

namespace velmora::sim {

// Launch Services of the simulated Mac, answering from the bundles on the disk root. An application
// accepts a document when its Info.plist's CFBundleDocumentTypes declare the document's extension
// (or "*") or a type the document's type conforms to, in a role the caller asks for. Document types
// come from the extension through a small table of common types. Open-with requests are recorded and
// complete later on a global queue, with an injected error when one is set.
class SimLaunchServices final : public platform::LaunchServices {
 public:
  struct OpenRequest {
    std::vector<Url> urls;
    Url applicationURL;
    platform::OpenConfiguration configuration;
    friend bool operator==(const OpenRequest&, const OpenRequest&) = default;
  };

  // One question whether an app accepts an item, as it was asked.
  struct AcceptanceQuery {
    Url itemURL;
    Url targetURL;
    platform::LSRolesMask roles = 0;
    platform::LSAcceptanceFlags flags = 0;
    friend bool operator==(const AcceptanceQuery&, const AcceptanceQuery&) = default;
  };

  SimLaunchServices(const DiskRoot& root, const SimWorkspace& workspace, const ProcessTable& processes,
                    platform::Dispatch& dispatch);

  std::optional<std::string> bundleIdentifier(const Url& bundleURL) override;
  platform::LSAcceptance canURLAcceptURL(const Url& itemURL, const Url& targetURL,
                                         platform::LSRolesMask roles,
                                         platform::LSAcceptanceFlags flags) override;
  void openURLs(const std::vector<Url>& urls, const Url& applicationURL,
                const platform::OpenConfiguration& configuration, OpenCompletion completionHandler) override;

  // Every open-with request from now on fails with `error`; nullopt lets them succeed again.
  void setOpenFailure(std::optional<Error> error);
  std::vector<OpenRequest> openRequests() const;
  std::vector<AcceptanceQuery> acceptanceQueries() const;

  // The uniform type identifier the simulated Mac gives the item at `path` ("public.folder" for a
  // folder, "public.plain-text" for "notes.txt", a dynamic type conforming to "public.data" for an
  // extension it does not know).
  std::string typeOfItem(const std::string& path) const;

 private:
  const DiskRoot& root_;
  const SimWorkspace& workspace_;
  const ProcessTable& processes_;
  platform::Dispatch& dispatch_;
  mutable std::mutex mutex_;
  std::optional<Error> openFailure_;
  BoundedLog<OpenRequest> openRequests_;
  BoundedLog<AcceptanceQuery> acceptanceQueries_;
};

}  // namespace velmora::sim
