// The setup wizard's window: six labels over a row of five buttons, and what they show in each state.

#include <memory>

#include "app/PermissionSetupController.h"
#include "app/SetupWindowContent.h"
#include "kit/Button.h"
#include "kit/StackView.h"
#include "kit/Window.h"

namespace velmora {

namespace {

// The window's rectangle and the content view's initial bounds are both made from these two sizes,
// so a change here keeps them equal.
constexpr double kContentWidth = 660;
constexpr double kContentHeight = 600;
constexpr double kSideMargin = 26;
constexpr double kTopMargin = 24;
constexpr double kBottomMargin = 22;
constexpr double kLabelSpacing = 15;
constexpr double kButtonSpacing = 8;

// The window's content: the label stack from the top, the button row along the bottom, both inset
// from the sides by the same margin. The texts are short enough that the label stack always ends
// well above the row (at least kBottomMargin apart), so that nothing else needs to give way.
class SetupContentView : public kit::View {
 public:
  // The members are copied from the parameters before the body moves those into the view tree.
  // layout() works with the copies, as labels and buttons are empty after the moves.
  SetupContentView(std::shared_ptr<kit::StackView> labels, std::shared_ptr<kit::StackView> buttons)
      : kit::View(Rect(0, 0, kContentWidth, kContentHeight)), labels_(labels), buttons_(buttons) {
    addSubview(std::move(labels));
    addSubview(std::move(buttons));
  }

  void layout() override {
    const Rect box = bounds();
    const double width = box.width() - 2 * kSideMargin;
    // The height has to be asked for at the final width, since wrapping decides how many lines a
    // label takes. At full size that width is 660 - 2 * 26 = 608.
    const double labelHeight = labels_->heightForWidth(width);
    // y grows upward, so the frame's origin is the stack's lower edge: a stack 400 high in the 600
    // high view gets y = 600 - 24 - 400 = 176 and ends 24 below the top.
    labels_->setFrame(Rect(kSideMargin, box.maxY() - kTopMargin - labelHeight, width, labelHeight));
    buttons_->setFrame(
        Rect(kSideMargin, box.minY() + kBottomMargin, width, buttons_->intrinsicContentSize().height));
  }

 private:
  std::shared_ptr<kit::StackView> labels_;
  std::shared_ptr<kit::StackView> buttons_;
};

}  // namespace

std::shared_ptr<kit::Label> PermissionSetupController::makeSetupLabel(std::string text, double pointSize,
                                                                      graphics::FontWeight weight) {
  // A wrapping label is never squeezed below its text's height: the stacks give every label the
  // height it needs at its width.
  return kit::makeWrappingLabel(std::move(text), graphics::Font::systemFont(pointSize, weight));
}

// Fills the members that renderSetupWindow() writes to later. The introduction, the footnote and
// the button for closeSetup stay local, as no render changes them. progress_, detail_ and
// recovery_ get their text from a render, so one has to follow the build.
void PermissionSetupController::buildSetupWindow() {
  window_ = std::make_shared<kit::Window>(application_, Rect(0, 0, kContentWidth, kContentHeight),
                                          kit::WindowStyle::titled | kit::WindowStyle::closable,
                                          kit::BackingStoreType::buffered, false);
  window_->setTitle(SetupWindowText::kTitle);
  // Closing the window leaves the object to window_, so a later render still has a window to write
  // to.
  window_->setReleasedWhenClosed(false);
  window_->center();

  using graphics::FontWeight;
  heading_ = makeSetupLabel(SetupWindowText::kHeading, 23, FontWeight::semibold);
  auto introduction = makeSetupLabel(SetupWindowText::kIntroduction, 14, FontWeight::regular);
  progress_ = makeSetupLabel("", 16, FontWeight::semibold);
  detail_ = makeSetupLabel("", 14, FontWeight::regular);
  recovery_ = makeSetupLabel("", 13, FontWeight::regular);
  recovery_->setTextColor(graphics::Color::system(graphics::SystemColor::secondaryLabel));
  auto footnote = makeSetupLabel(SetupWindowText::kFootnote, 12, FontWeight::regular);
  footnote->setTextColor(graphics::Color::system(graphics::SystemColor::secondaryLabel));

  // The controller holds the window and the buttons, so an action that held the controller
  // strongly would form a cycle and keep them all alive. weak_from_this() needs a controller
  // already owned by a shared_ptr; otherwise every lock() fails and the buttons do nothing.
  std::weak_ptr<PermissionSetupController> weak = weak_from_this();
  auto pushButton = [&weak](const char* title, void (PermissionSetupController::*action)()) {
    auto button = std::make_shared<kit::Button>();
    button->setTitle(title);
    button->setBezelStyle(kit::BezelStyle::push);
    // The action copies weak because it outlives this function. The locked pointer keeps the
    // controller alive until the member function returns.
    button->setAction([weak, action] {
      if (auto self = weak.lock()) ((*self).*action)();
    });
    return button;
  };
  allowButton_ = pushButton(SetupWindowText::kAllowAccess, &PermissionSetupController::requestAccess);
  captureButton_ = pushButton(SetupWindowText::kAllowDockCapture, &PermissionSetupController::requestCapture);
  checkButton_ = pushButton(SetupWindowText::kCheckAgain, &PermissionSetupController::checkAgain);
  auto later = pushButton(SetupWindowText::kSetUpLater, &PermissionSetupController::closeSetup);
  finishButton_ = pushButton(SetupWindowText::kDone, &PermissionSetupController::finishSetup);
  finishButton_->setKeyEquivalent(kit::Button::kReturnKey);

  auto labels = std::make_shared<kit::StackView>(kit::StackOrientation::vertical);
  labels->setAlignment(kit::StackAlignment::leading);
  labels->setSpacing(kLabelSpacing);
  for (const auto& label : {heading_, introduction, progress_, detail_, recovery_, footnote})
    labels->addArrangedSubview(label);
  // The heading and the step line keep their own width.
  for (const auto& label : {introduction, detail_, recovery_, footnote}) labels->matchWidthToStack(*label);

  auto buttons = std::make_shared<kit::StackView>(kit::StackOrientation::horizontal);
  buttons->setAlignment(kit::StackAlignment::centerY);
  buttons->setSpacing(kButtonSpacing);
  // The plain view in the middle is a spacer between the permission buttons and the two that end
  // the setup. The element type is spelled out because buttons and a plain view have no common
  // type to deduce.
  for (const std::shared_ptr<kit::View>& view : std::initializer_list<std::shared_ptr<kit::View>>{
           allowButton_, captureButton_, checkButton_, std::make_shared<kit::View>(), later, finishButton_})
    buttons->addArrangedSubview(view);

  window_->setContentView(std::make_shared<SetupContentView>(labels, buttons));
}

// May be called at any time: without a window it does nothing. A set window_ stands for all the
// labels and buttons used below, so buildSetupWindow() has to make every one of them.
void PermissionSetupController::renderSetupWindow() {
  if (!window_) return;
  // All the facts are read once, here, and the choices are left to setupWindowContent(), so
  // buttons and texts come from the same snapshot.
  const SetupWindowContent content = setupWindowContent({.state = state_,
                                                         .nativeArtworkEnabled = nativeArtworkEnabled(),
                                                         .artworkStatus = artworkStatus(),
                                                         .probeInFlight = inFlight_,
                                                         .verified = isSetupVerified()});
  allowButton_->setHidden(!content.allowAccessShown);
  captureButton_->setHidden(!content.allowDockCaptureShown);
  checkButton_->setEnabled(content.checkAgainEnabled);
  finishButton_->setEnabled(content.doneEnabled);
  progress_->setText(content.progress);
  detail_->setText(content.detail);
  recovery_->setText(content.recovery);
}

}  // namespace velmora
