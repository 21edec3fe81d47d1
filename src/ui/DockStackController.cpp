/*
 * Shows the contents of a folder tile in a floating panel anchored to that tile, one stack at a
 * time. Opening records the tile's place, creates the panel and starts a folder watcher and event
 * monitors. The folder is then listed on a serial queue and the result returns to the main queue,
 * where the content is built and the panel put on screen. A change in the folder repeats the
 * listing. Each listing carries a generation number that closing or reloading advances, so late
 * results are dropped.
 */
#include "ui/DockStackController.h"

#include <algorithm>

#include "graphics/CanvasPath.h"
#include "kit/Layer.h"
#include "kit/ScrollView.h"
#include "kit/VisualEffectView.h"
#include "ui/StackLayout.h"
#include "ui/StackListing.h"

namespace velmora {

namespace {

constexpr std::uint16_t kEscapeKeyCode = 53;
constexpr kit::CollectionBehavior kStackCollectionBehavior =
    kit::WindowCollectionBehavior::canJoinAllSpaces | kit::WindowCollectionBehavior::transient |
    kit::WindowCollectionBehavior::fullScreenAuxiliary;

}  // namespace

// Runs on the controller's serial queue, so it works from its arguments alone. A failed directory
// read comes back as the Error in the result, for the panel to show in place of the items.
StackListingResult listStackFolder(platform::Files& files, const Url& folderURL, DockStackOptions options) {
  auto listing = files.contentsOfDirectory(folderURL, {.skipsHiddenFiles = true});
  if (auto* error = std::get_if<Error>(&listing)) return std::move(*error);
  std::vector<StackItem> items;
  for (Url& url : std::get<std::vector<Url>>(listing)) {
    // The resource values are read first because the next line moves url away.
    platform::FileResourceValues values = files.resourceValues(url);
    items.push_back(StackItem{std::move(url), std::move(values)});
  }
  return sortStackItems(std::move(items), options.sort);
}

DockStackController::DockStackController(kit::Application& application, DockPreferencesRead readPreferences)
    : application_(application),
      readPreferences_(std::move(readPreferences)),
      queue_(application.services().dispatch.makeSerialQueue("Velmora.StackContents",
                                                             platform::QueuePriority::userInitiated)),
      self_(std::make_shared<DockStackController*>(this)) {}

DockStackController::~DockStackController() {
  // Dropping self_ first makes weak.lock() fail in callbacks still pending, so a listing that
  // finishes later does not reach the destroyed controller.
  self_.reset();
  closeStack();
}

void DockStackController::showStack(const DockEntry& entry, const kit::View& tileView, DockEdge edge) {
  kit::Window* tileWindow = tileView.window();
  // A refused entry returns before closeStack, so a stack already open stays as it is.
  if (!tileWindow || !entry.url || entry.kind != DockEntryKind::folder) return;
  closeStack();

  entry_ = entry;
  edge_ = edge;
  // Kept in screen coordinates: localEvent compares presses with it and layoutStackPanel places
  // the panel by it, neither needing the tile view again.
  anchor_ = tileWindow->convertRectToScreen(tileView.convertRectToView(tileView.bounds(), nullptr));
  anchorWindowNumber_ = tileWindow->windowNumber();

  // The size is provisional: layoutStackPanel sets the real frame and orders the panel in once the
  // first listing is back. isVisible_ is already true during that wait.
  auto panel = std::make_shared<StackPanel>(application_, Rect(0, 0, 340, 140));
  panel->setReleasedWhenClosed(false);
  panel->setDelegate(this);
  panel->setLevel(kit::WindowLevel::popUpMenu);
  panel->setHasShadow(true);
  panel->setOpaque(false);
  panel->setBackgroundColor(graphics::Color::clear());
  panel->setCollectionBehavior(kStackCollectionBehavior);
  panel->setAccessibilityLabel(entry.title + " stack");
  panel_ = panel;
  isVisible_ = true;

  // self_ owns just a cell holding the controller's address. The callbacks refer to it weakly, so
  // they do not keep the controller alive and do nothing once the destructor has emptied it.
  std::weak_ptr<DockStackController*> weak = self_;
  watcher_ = application_.services().files.watchFolder(entry.url->path(), [weak] {
    if (auto self = weak.lock()) (*self)->reloadStack();
  });

  const kit::EventMask clicks =
      kit::eventMask(kit::EventType::leftMouseDown) | kit::eventMask(kit::EventType::rightMouseDown);
  // The global monitor sees presses that go to other applications; those in this application's
  // windows come through the local monitor below.
  clickMonitor_ = application_.addGlobalMonitorForEvents(clicks, [weak](const kit::Event&) {
    if (auto self = weak.lock()) (*self)->closeStack();
  });
  localMonitor_ =
      application_.addLocalMonitorForEvents(clicks | kit::eventMask(kit::EventType::keyDown),
                                            [weak](const kit::Event& event) -> std::optional<kit::Event> {
                                              if (auto self = weak.lock()) return (*self)->localEvent(event);
                                              return event;
                                            });
  reloadStack();
}

// Gives the event back to let it continue, or nothing to swallow it. Only Escape is swallowed; a
// press that closes the stack still reaches what was clicked.
std::optional<kit::Event> DockStackController::localEvent(const kit::Event& event) {
  if (event.type() == kit::EventType::keyDown) {
    if (event.keyCode() != kEscapeKeyCode) return event;
    closeStack();
    return std::nullopt;
  }
  kit::Window* window = event.window();
  if (window == panel_.get()) return event;
  // A press on the stack's own folder tile is left to the shell, whose toggle then closes the stack;
  // closing it here would make that toggle open it again.
  if (window && window->windowNumber() == anchorWindowNumber_ &&
      anchor_.contains(window->convertPointToScreen(event.locationInWindow()))) {
    return event;
  }
  closeStack();
  return event;
}

void DockStackController::closeStack() {
  // A listing still under way now has an old number, so applyStackListing drops it even if another
  // stack has opened meanwhile.
  ++generation_;
  if (watcher_) watcher_->cancel();
  watcher_.reset();
  if (clickMonitor_) application_.removeMonitor(*clickMonitor_);
  if (localMonitor_) application_.removeMonitor(*localMonitor_);
  clickMonitor_.reset();
  localMonitor_.reset();
  if (panel_) {
    panel_->setDelegate(nullptr);
    panel_->orderOut();
    // The panel is kept until the next one is closed, because this may be running inside the
    // action of one of its own buttons, which would otherwise be destroyed during the call.
    closedPanel_ = std::move(panel_);
  }
  entry_.reset();
  isVisible_ = false;
}

void DockStackController::reloadStack() {
  if (!entry_ || !entry_->url) return;
  // Folder changes in quick succession can leave several listings queued. If two calls take the
  // numbers 5 and 6, the result for 5 no longer equals generation_ and only 6 is laid out.
  const std::uint64_t generation = ++generation_;
  // Read afresh for each reload and passed along with the result, so the sort order and the style
  // come from the same reading even if the preferences change during the listing.
  const DockStackOptions options = readStackOptions(*entry_, readPreferences_);
  std::weak_ptr<DockStackController*> weak = self_;
  platform::Files& files = application_.services().files;
  platform::Queue& main = application_.services().dispatch.mainQueue();
  // The job copies the URL and options, since entry_ may be reset while it runs; files and main
  // are references, so the services have to outlive it.
  queue_->async([weak, &files, &main, url = *entry_->url, options, generation] {
    StackListingResult result = listStackFolder(files, url, options);
    main.async([weak, result = std::move(result), options, generation]() mutable {
      if (auto self = weak.lock()) (*self)->applyStackListing(generation, std::move(result), options);
    });
  });
}

void DockStackController::applyStackListing(std::uint64_t generation, StackListingResult result,
                                            DockStackOptions options) {
  if (generation != generation_ || !panel_) return;
  layoutStackPanel(result, options);
}

void DockStackController::closePressed() {
  closeStack();
}

void DockStackController::openFinder() {
  // Opened before closing, since closeStack resets entry_.
  if (entry_ && entry_->url) application_.services().workspace.open(*entry_->url);
  closeStack();
}

void DockStackController::windowWillClose(kit::Window&) {
  closeStack();
}

// Builds a fresh content view for each listing instead of updating the old one. An Error counts as
// zero items, so it is laid out like an empty folder and differs only in its message.
void DockStackController::layoutStackPanel(const StackListingResult& result, DockStackOptions options) {
  if (!panel_ || !entry_) return;
  static const std::vector<Url> kNoItems;
  const auto* urls = std::get_if<std::vector<Url>>(&result);
  const std::vector<Url>& items = urls ? *urls : kNoItems;

  std::vector<StackScreen> screens;
  for (const platform::Screen& screen : application_.services().screens.screens()) {
    screens.push_back({screen.frame, screen.visibleFrame});
  }
  const Rect area =
      stackArea(anchor_, screens, screens.empty() ? std::nullopt : std::optional<std::size_t>(0));
  const StackLayout layout = layoutStack(items.size(), options.style, edge_, anchor_, area);
  const StackStyleMetrics& metrics = stackStyleMetrics(layout.style);
  const double w = layout.width;
  const double h = layout.height;

  auto root = std::make_shared<kit::VisualEffectView>(Rect(0, 0, w, h));
  root->setMaterial(kit::VisualEffectMaterial::popover);
  root->setState(kit::VisualEffectState::active);
  root->setWantsLayer(true);
  root->layer()->setCornerRadius(14);
  root->layer()->setMasksToBounds(true);

  auto title = std::make_shared<kit::Label>(layout.titleFrame, entry_->title);
  title->setFont(graphics::Font::systemFont(15, graphics::FontWeight::semibold));
  root->addSubview(title);

  auto close = std::make_shared<kit::Button>(layout.closeFrame);
  close->setTitle("\u00d7");
  close->setBordered(false);
  close->setAccessibilityLabel("Close stack");
  close->setAction([this] { closePressed(); });
  root->addSubview(close);

  auto scroll = std::make_shared<kit::ScrollView>(layout.scrollFrame);
  scroll->setDrawsBackground(false);
  scroll->setHasVerticalScroller(metrics.verticalScroller);
  scroll->setAutohidesScrollers(true);
  const double d = layout.documentHeight;
  auto document = std::make_shared<kit::View>(Rect(0, 0, w - 24, d));
  std::shared_ptr<StackFileButton> firstButton;
  for (std::size_t i = 0; i < layout.shownCount; ++i) {
    const Url& url = items[i];
    const std::string name = url.lastPathComponent();
    auto button = std::make_shared<StackFileButton>(url, application_);
    button->setFrame(layout.itemFrames[i]);
    button->setTitle(name);
    button->setIconSize(metrics.iconSize);
    button->setImagePosition(metrics.imagePosition == StackImagePosition::above
                                 ? kit::ImagePosition::imageAbove
                                 : kit::ImagePosition::imageLeft);
    button->setAlignment(metrics.titleAlignment == StackTitleAlignment::centred ? kit::TextAlignment::center
                                                                                : kit::TextAlignment::left);
    button->setBezelStyle(kit::BezelStyle::regularSquare);
    button->setBordered(false);
    button->setLineBreakMode(kit::LineBreakMode::truncatingMiddle);
    button->setFont(graphics::Font::systemFont(12));
    button->setToolTip(name);
    button->setAccessibilityLabel(name);
    if (!firstButton) firstButton = button;
    document->addSubview(button);
  }
  if (layout.shownCount == 0) {
    const Error* error = std::get_if<Error>(&result);
    // The label leaves 8 points free on both sides: with a panel 340 wide, the document is 316 and
    // the label 300.
    auto message = std::make_shared<kit::Label>(Rect(8, 0, w - 24 - 16, d),
                                                error ? error->description : "This folder is empty.");
    message->setWraps(true);
    document->addSubview(message);
  }
  scroll->setDocumentView(document);
  // Show the top of the document: the clip view's origin is its lower left.
  scroll->contentView().scrollToPoint({0, std::max(0.0, d - scroll->contentView().bounds().height())});
  root->addSubview(scroll);

  auto bottom = std::make_shared<kit::Button>(layout.bottomButtonFrame);
  bottom->setTitle(layout.bottomButtonTitle);
  bottom->setBezelStyle(kit::BezelStyle::push);
  bottom->setAction([this] { openFinder(); });
  root->addSubview(bottom);

  panel_->setContentView(root);
  panel_->setFrame(layout.panelFrame, true);
  panel_->makeKeyAndOrderFront();
  // Done after the content view is in place, since the button must belong to the window before it
  // can take the focus.
  if (firstButton) panel_->makeFirstResponder(firstButton.get());
}

}  // namespace velmora
