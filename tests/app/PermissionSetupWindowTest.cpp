// The setup wizard's window on a simulated Mac: what it shows in each state, its layout, and what its
// buttons, its Return key and its close box do. With VELMORA_RENDER_DIR set, the window is written
// there as setup-<state>.png for every state it is shown in.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app/LaunchRules.h"
#include "app/PermissionSetupController.h"
#include "app/SetupWindowContent.h"
#include "kit/Application.h"
#include "kit/Button.h"
#include "kit/Window.h"
#include "sim/SimDockTestSupport.h"

namespace velmora {
namespace {

using State = DockPermissionState;
using Artwork = NativeArtworkStatus;

// The content is a plain function of five inputs, so the table needs no window or simulated Mac.
// With artwork copying on the setup counts four steps, with it off two.
TEST(SetupWindowContent, EachStateHasItsStepLineTextsAndButtons) {
  // Declared before the table because the rows keep c_str() pointers into it; the string has to
  // outlive the loop that reads them.
  const std::string artworkParagraph =
      "Exact badge styling and custom dot badges are copied from Apple\u2019s actual Dock artwork.";
  struct Case {
    // The rows fill this by position: state, artwork copying on, artwork status, probe in flight,
    // verified. The last two are both flags side by side, so swapping them would still compile.
    SetupWindowInputs inputs;
    const char* progress;
    // The progress line is compared whole, while the detail and recovery entries need only be the
    // beginning of the text, so a short prefix such as Checking is enough.
    const char* detailStart;
    const char* recoveryStart;
    bool allowShown, captureShown, checkEnabled, doneEnabled;
  };
  // Allow Access shows in each state but ready. The capture button needs ready, artwork on and a
  // status other than current or requiresMacOS14; the ready row with artwork off hides it even
  // though its status is screenRecordingRequired.
  const std::vector<Case> cases = {
      {{State::accessNeeded, true, Artwork::notRead, false, false},
       "Step 1 of 4 \u00b7 Allow Dock control",
       "Under Privacy & Security, select Velmora",
       "Return here after approving.",
       true,
       false,
       true,
       false},
      {{State::accessNeeded, false, Artwork::disabled, false, false},
       "Step 1 of 2 \u00b7 Allow Dock control",
       "Under Privacy",
       "Return here",
       true,
       false,
       true,
       false},
      {{State::checking, false, Artwork::disabled, true, false},
       "Step 2 of 2 \u00b7 Check the live Dock",
       "Checking that this running copy can read Apple\u2019s Dock.",
       "No apps or windows are changed by this check.",
       true,
       false,
       false,
       false},
      {{State::checking, true, Artwork::notRead, true, false},
       "Step 2 of 4 \u00b7 Check the live Dock",
       "Checking",
       "No apps",
       true,
       false,
       false,
       false},
      {{State::dockUnavailable, true, Artwork::notRead, false, false},
       "Step 2 of 4 \u00b7 Live Dock check needs attention",
       "macOS reports Accessibility approval, but this copy has not successfully read Apple\u2019s Dock.",
       "Wait for the Dock to finish restarting, then choose Check Again.",
       true,
       false,
       true,
       false},
      {{State::ready, true, Artwork::screenRecordingRequired, false, false},
       "Step 3 of 4 \u00b7 Allow native Dock capture",
       artworkParagraph.c_str(),
       "Choose Allow Dock Capture",
       false,
       true,
       true,
       false},
      {{State::ready, true, Artwork::requiresMacOS14, false, false},
       "Step 4 of 4 \u00b7 Verify native Dock artwork",
       artworkParagraph.c_str(),
       "Native artwork requires macOS 14 or later. Turn off Copy Native Dock Appearance in the Velmora "
       "menu to use the basic bar on this version.",
       false,
       false,
       true,
       false},
      {{State::ready, true, Artwork::notRead, false, false},
       "Step 4 of 4 \u00b7 Verify native Dock artwork",
       artworkParagraph.c_str(),
       "Choose Allow Dock Capture",
       false,
       true,
       true,
       false},
      {{State::ready, true, Artwork::disabled, true, false},
       "Step 4 of 4 \u00b7 Verify native Dock artwork",
       artworkParagraph.c_str(),
       "Choose Allow Dock Capture",
       false,
       true,
       false,
       false},
      {{State::ready, true, Artwork::current, false, true},
       "\u2713 App control, live Dock reading and Dock artwork verified",
       "This running copy successfully read Apple\u2019s Dock. Choose Done to finish permission setup.",
       "Access is checked again while Velmora runs.",
       false,
       false,
       true,
       true},
      {{State::ready, false, Artwork::screenRecordingRequired, false, true},
       "\u2713 App control and live Dock reading verified",
       "This running copy successfully read",
       "Access is checked again",
       false,
       false,
       true,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(rawValue(c.inputs.state)) + " artwork " +
                 (c.inputs.nativeArtworkEnabled ? "on " : "off ") +
                 std::string(nativeArtworkStatusText(c.inputs.artworkStatus)));
    const SetupWindowContent content = setupWindowContent(c.inputs);
    EXPECT_EQ(content.progress, c.progress);
    // rfind with position 0 can match only at the very start, so a result of 0 means the text
    // begins with the prefix; anything else gives npos.
    EXPECT_EQ(content.detail.rfind(c.detailStart, 0), 0u) << content.detail;
    EXPECT_EQ(content.recovery.rfind(c.recoveryStart, 0), 0u) << content.recovery;
    EXPECT_EQ(content.allowAccessShown, c.allowShown);
    EXPECT_EQ(content.allowDockCaptureShown, c.captureShown);
    // Check Again follows the probe, not the state: the ready row with a probe in flight disables
    // it too. Done is enabled in just the rows whose verified input is true.
    EXPECT_EQ(content.checkAgainEnabled, c.checkEnabled);
    EXPECT_EQ(content.doneEnabled, c.doneEnabled);
  }
}

// The wizard with its window on a simulated Mac whose Dock shows Finder and one pinned app.
struct SetupWindowWorld {
  SetupWindowWorld()
      : world(sim::testing::sceneWithPinnedApps(1, 1)),
        app(world.services()),
        wizard(PermissionSetupController::make(app, world.services(), world.services().userDefaults)) {
    wizard->setArtworkStatusSource([this] { return artworkStatus; });
  }
  // The artwork's status word recorded, as the artwork controller records it.
  void recordArtworkStatus(NativeArtworkStatus status) {
    // The field changes before the controller is called and the call carries the previous status,
    // so reading the source during it already gives the new one.
    wizard->artworkStatusChanged(std::exchange(artworkStatus, status));
  }

  // Stored as a Boolean in the same defaults the controller was built with. The tests write it
  // before the window is presented, so the progress line counts two or four steps from the start.
  void setNativeArtwork(bool on) {
    world.services().userDefaults.set(SettingKey::nativeArtwork, PlistValue(on));
  }
  // Usable only once the window has been presented; before that setupWindow returns null and this
  // would dereference it.
  kit::Window& window() { return *wizard->setupWindow(); }
  sim::SimWindowServer& server() { return world.mac->windowServer(); }

  // Every label and every button of the window, in the order of the view tree.
  struct Controls {
    std::vector<kit::Label*> labels;
    std::vector<kit::Button*> buttons;
  };
  // Walks depth first and notes a view before its subviews, which fixes the indices used below:
  // label 0 is the title, 2 the progress line, 3 the detail, 4 the recovery text and 5 the
  // footnote. Hidden controls are collected as well.
  static void collect(kit::View& view, Controls& controls) {
    if (auto* label = dynamic_cast<kit::Label*>(&view)) controls.labels.push_back(label);
    if (auto* button = dynamic_cast<kit::Button*>(&view)) controls.buttons.push_back(button);
    for (const auto& subview : view.subviews()) collect(*subview, controls);
  }
  Controls controls() {
    Controls controls;
    collect(*window().contentView(), controls);
    return controls;
  }
  std::vector<kit::Label*> labels() { return controls().labels; }
  // Titles must match exactly, including the single ellipsis character in Allow Access. An unknown
  // title throws, which fails the test with that title in the message, since a reference cannot
  // stand for nothing found.
  kit::Button& button(const std::string& title) {
    for (kit::Button* button : controls().buttons) {
      if (button->title() == title) return *button;
    }
    throw std::runtime_error("no button " + title);
  }
  // A person's click in the middle of a button, once the window has been laid out and drawn.
  void click(kit::View& view) {
    // Layout comes first, because the click is aimed from the view's frame and would miss if that
    // frame were not settled yet.
    app.displayWindowsIfNeeded();
    // A null target view means window coordinates, which then become screen coordinates, the space
    // the window server takes clicks in. The click goes in at the server rather than calling the
    // button's action directly.
    const Rect onScreen = view.window()->convertRectToScreen(view.convertRectToView(view.bounds(), nullptr));
    server().click({onScreen.midX(), onScreen.midY()});
  }
  std::vector<std::string> openedURLs() {
    std::vector<std::string> urls;
    for (const auto& record : world.mac->workspace().openLog()) {
      for (const auto& url : record.urls) urls.push_back(url.absoluteString());
    }
    return urls;
  }

  sim::testing::DockWorld world;
  kit::Application app;
  std::shared_ptr<PermissionSetupController> wizard;
  NativeArtworkStatus artworkStatus = NativeArtworkStatus::notRead;
};

// The window as it looks now, written to VELMORA_RENDER_DIR as setup-<name>.png when that is set.
void renderWindow(kit::Window& window, const std::string& name) {
  const graphics::Image image = window.contentImage();
  // Checked even when no folder is set, so the window is drawn on ordinary runs too. A failed
  // ASSERT leaves only this helper, and the calling test goes on.
  ASSERT_FALSE(image.isEmpty());
  const char* folder = std::getenv("VELMORA_RENDER_DIR");
  if (!folder) return;
  std::filesystem::create_directories(folder);
  const auto png = image.encodePNG();
  ASSERT_TRUE(png);
  std::ofstream out(std::filesystem::path(folder) / ("setup-" + name + ".png"), std::ios::binary);
  out.write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
}

TEST(PermissionSetupWindow, IsATitledClosableWindowWithSixLabelsOverFiveButtons) {
  SetupWindowWorld w;
  EXPECT_EQ(w.wizard->setupWindow(), nullptr);
  w.wizard->presentSetupWindow();
  ASSERT_NE(w.wizard->setupWindow(), nullptr);
  kit::Window& window = w.window();
  EXPECT_EQ(window.title(), "Velmora Setup");
  EXPECT_EQ(window.styleMask(), kit::WindowStyle::titled | kit::WindowStyle::closable);
  EXPECT_FALSE(window.isReleasedWhenClosed());
  EXPECT_TRUE(window.isVisible());
  EXPECT_TRUE(window.isKeyWindow());
  EXPECT_EQ(window.contentLayoutRect().size, (Size{660, 600}));
  // Centred across the main display (1440 points wide in this scene).
  const Rect screen = w.world.services().screens.screens().front().visibleFrame;
  EXPECT_EQ(window.frame().midX(), screen.midX());

  w.app.displayWindowsIfNeeded();
  const std::vector<kit::Label*> labels = w.labels();
  ASSERT_EQ(labels.size(), 6u);
  EXPECT_EQ(labels[0]->text(), "Set up Velmora");
  EXPECT_EQ(labels[1]->text(), SetupWindowText::kIntroduction);
  // The probe has not run yet, so a trusted Mac shows checking, and with no artwork value set by
  // this test the count is four.
  EXPECT_EQ(labels[2]->text(), "Step 2 of 4 \u00b7 Check the live Dock");
  EXPECT_EQ(labels[5]->text(), SetupWindowText::kFootnote);
  for (kit::Label* label : labels) {
    EXPECT_TRUE(label->wraps());
    EXPECT_TRUE(label->isAccessibilityElement());
    EXPECT_EQ(label->accessibilityRole(), "AXStaticText");
  }
  EXPECT_EQ(labels[0]->font(), graphics::Font::systemFont(23, graphics::FontWeight::semibold));
  EXPECT_EQ(labels[4]->textColor(), graphics::Color::system(graphics::SystemColor::secondaryLabel));

  // The labels run down from 24 points below the top, 26 in from either side, 15 apart; the
  // introduction, detail, recovery and footnote take the whole width.
  auto inContent = [&](kit::View& view) {
    return view.convertRectToView(view.bounds(), window.contentView());
  };
  EXPECT_EQ(inContent(*labels[0]).minX(), 26);
  // Heights are measured from the bottom, so a distance from the top is subtracted from the
  // content height: 600 - 24 puts the title's upper edge at 576.
  EXPECT_EQ(inContent(*labels[0]).maxY(), 600 - 24);
  // Full width is 660 less 26 on each side, which is 608. The progress line, index 2, is left out
  // of this check, and the title has to stay narrower.
  for (int index : {1, 3, 4, 5}) EXPECT_EQ(inContent(*labels[index]).width(), 660 - 52) << index;
  EXPECT_LT(inContent(*labels[0]).width(), 660 - 52);
  EXPECT_EQ(inContent(*labels[1]).maxY(), inContent(*labels[0]).minY() - 15);
  // The buttons sit 22 points above the bottom, in their order, "Done" at the trailing edge, and
  // well below the last label.
  kit::Button& later = w.button("Set Up Later");
  kit::Button& done = w.button("Done");
  EXPECT_EQ(inContent(done).maxX(), 660 - 26);
  EXPECT_EQ(inContent(done).minY(), 22);
  // Done ends at 634 and Set Up Later ends 8 points before Done begins, so the two stand as a pair
  // at the trailing side while Allow Access starts at the leading margin.
  EXPECT_EQ(inContent(later).maxX(), inContent(done).minX() - 8);
  EXPECT_EQ(inContent(w.button("Allow Access\u2026")).minX(), 26);
  EXPECT_GE(inContent(*labels[5]).minY() - inContent(done).maxY(), 22);
  EXPECT_EQ(done.keyEquivalent(), "\r");
}

TEST(PermissionSetupWindow, ShowsEachStateWithItsTextsAndButtons) {
  // How each state is reached: the permission and the Dock as they are, the window presented, the
  // probe run to its end unless `probing`, then the artwork read's word when there is one.
  struct Step {
    const char* name;
    bool trusted;
    bool dockRunning;
    bool nativeArtwork;
    bool probing;
    std::optional<Artwork> artworkStatus;
    State state;
    const char* progress;
    bool allowShown, captureShown, checkEnabled, doneEnabled;
  };
  const std::vector<Step> steps = {
      {"access-needed", false, true, true, false, std::nullopt, State::accessNeeded,
       "Step 1 of 4 \u00b7 Allow Dock control", true, false, true, false},
      {"checking-without-artwork", true, true, false, true, std::nullopt, State::checking,
       "Step 2 of 2 \u00b7 Check the live Dock", true, false, false, false},
      {"live-dock-unavailable", true, false, true, false, std::nullopt, State::dockUnavailable,
       "Step 2 of 4 \u00b7 Live Dock check needs attention", true, false, true, false},
      {"capture-needed", true, true, true, false, Artwork::screenRecordingRequired, State::ready,
       "Step 3 of 4 \u00b7 Allow native Dock capture", false, true, true, false},
      {"artwork-needs-macos-14", true, true, true, false, Artwork::requiresMacOS14, State::ready,
       "Step 4 of 4 \u00b7 Verify native Dock artwork", false, false, true, false},
      {"artwork-not-read", true, true, true, false, std::nullopt, State::ready,
       "Step 4 of 4 \u00b7 Verify native Dock artwork", false, true, true, false},
      {"verified-with-artwork", true, true, true, false, Artwork::current, State::ready,
       "\u2713 App control, live Dock reading and Dock artwork verified", false, false, true, true},
      {"verified-without-artwork", true, true, false, false, std::nullopt, State::ready,
       "\u2713 App control and live Dock reading verified", false, false, true, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    SetupWindowWorld w;
    w.world.accessibility().setTrusted(step.trusted);
    // Trust, the Dock and the artwork setting are put in place before presenting, because
    // presenting starts the check that reads them.
    if (!step.dockRunning) w.world.dock().quit();
    w.setNativeArtwork(step.nativeArtwork);
    w.wizard->presentSetupWindow();
    // Left out for the probing step, so the window is caught while its probe is in flight and
    // Check Again is disabled.
    if (!step.probing) w.world.dispatch.runUntilIdle();
    if (step.artworkStatus) w.recordArtworkStatus(*step.artworkStatus);
    ASSERT_EQ(w.wizard->state(), step.state);
    // Detail and recovery are compared with what the content function gives for the controller's
    // own values, so this part tests the wiring to the labels. The progress line and button flags
    // come from the table instead, which would catch a wrong input that both sides share.
    const SetupWindowContent expected =
        setupWindowContent({.state = w.wizard->state(),
                            .nativeArtworkEnabled = w.wizard->nativeArtworkEnabled(),
                            .artworkStatus = w.wizard->artworkStatus(),
                            .probeInFlight = w.wizard->isProbeInFlight(),
                            .verified = w.wizard->isSetupVerified()});
    const std::vector<kit::Label*> labels = w.labels();
    EXPECT_EQ(labels[2]->text(), step.progress);
    EXPECT_EQ(labels[3]->text(), expected.detail);
    EXPECT_EQ(labels[4]->text(), expected.recovery);
    EXPECT_EQ(!w.button("Allow Access\u2026").isHidden(), step.allowShown);
    EXPECT_EQ(!w.button("Allow Dock Capture\u2026").isHidden(), step.captureShown);
    EXPECT_EQ(w.button("Check Again").isEnabled(), step.checkEnabled);
    EXPECT_EQ(w.button("Done").isEnabled(), step.doneEnabled);
    EXPECT_FALSE(w.button("Set Up Later").isHidden());
    EXPECT_TRUE(w.button("Set Up Later").isEnabled());
    renderWindow(w.window(), step.name);
  }
}

TEST(PermissionSetupWindow, ItsButtonsOpenTheRightSystemSettingsPanes) {
  SetupWindowWorld w;
  w.world.accessibility().setTrusted(false);
  w.wizard->presentSetupWindow();
  w.click(w.button("Allow Access\u2026"));
  EXPECT_EQ(w.world.accessibility().promptCount(), 1u);
  EXPECT_EQ(w.openedURLs(), std::vector<std::string>{kPrivacySecurityPane});

  // Granted in System Settings: the next tick probes and the capture step comes up.
  w.world.accessibility().setTrusted(true);
  w.world.dispatch.runUntilIdle();
  // The check is made directly, so the test does not depend on a monitoring tick. It has to reach
  // ready, since the capture button is hidden in the other states.
  w.wizard->checkPermissions(true);
  w.world.dispatch.runUntilIdle();
  w.recordArtworkStatus(Artwork::screenRecordingRequired);
  // Kept because opening the capture pane, unlike Allow Access, must not start a check.
  const double checked = w.wizard->lastCheck();
  w.click(w.button("Allow Dock Capture\u2026"));
  EXPECT_EQ(w.openedURLs(), (std::vector<std::string>{kPrivacySecurityPane, kScreenCapturePane}));
  EXPECT_EQ(w.wizard->lastCheck(), checked);  // no check follows
  EXPECT_EQ(kScreenCapturePane,
            std::string("x-apple.systempreferences:com.apple.preference.security?Privacy_ScreenCapture"));

  // "Check Again" probes at once.
  w.world.dispatch.advance(0.5);
  // Half a second after the last check is well inside the five-second spacing, so a match with now
  // shows that the button skips the wait. Moving the clock also keeps the old check time from
  // matching by accident.
  w.click(w.button("Check Again"));
  EXPECT_EQ(w.wizard->lastCheck(), w.world.dispatch.now());
  EXPECT_FALSE(w.button("Check Again").isEnabled());
  w.world.dispatch.runUntilIdle();
  EXPECT_TRUE(w.button("Check Again").isEnabled());
}

TEST(PermissionSetupWindow, ReturnFinishesAVerifiedSetupAndTheCloseBoxOnlyHidesTheWindow) {
  SetupWindowWorld w;
  // With artwork off, trust and one good Dock read are enough for a verified setup, so no artwork
  // status has to be recorded.
  w.setNativeArtwork(false);
  w.wizard->startPermissionMonitoring(true);
  ASSERT_TRUE(w.wizard->isSetupWindowVisible());
  // While the probe runs, Return does nothing: "Done" is disabled.
  w.server().keyDown(36, "\r");
  EXPECT_TRUE(w.wizard->isSetupWindowVisible());
  w.world.dispatch.runUntilIdle();
  ASSERT_EQ(w.wizard->state(), State::ready);

  // The close box hides the window; monitoring goes on and nothing is stored.
  w.app.displayWindowsIfNeeded();
  kit::Window& window = w.window();
  const Rect closeBox = window.convertRectToScreen(window.closeButtonRect());
  w.server().click({closeBox.midX(), closeBox.midY()});
  EXPECT_FALSE(w.wizard->isSetupWindowVisible());
  EXPECT_TRUE(w.wizard->isMonitoring());
  EXPECT_FALSE(w.wizard->isSetupPreviouslyCompleted());

  // Shown again, it is the same window, current, and Return finishes the setup.
  w.wizard->presentSetupWindow();
  // Closing only hid the window, so the reference taken before is still valid and its address can
  // be compared.
  EXPECT_EQ(&w.window(), &window);
  // The probe has to be over before the key is pressed, or Return would meet a disabled Done as it
  // did above.
  w.world.dispatch.runUntilIdle();
  w.server().keyDown(36, "\r");
  EXPECT_TRUE(w.wizard->isSetupPreviouslyCompleted());
  EXPECT_FALSE(w.wizard->isSetupWindowVisible());

  // "Set Up Later" closes it too.
  w.wizard->presentSetupWindow();
  w.click(w.button("Set Up Later"));
  EXPECT_FALSE(w.wizard->isSetupWindowVisible());
  // Monitoring is still on after the setup was finished and the window then dismissed, so a later
  // loss of access can still be noticed.
  EXPECT_TRUE(w.wizard->isMonitoring());
}

}  // namespace
}  // namespace velmora
