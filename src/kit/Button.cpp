/*
 * Draws push buttons and text labels, and turns presses into actions. A mouse press only marks the
 * button; the release clicks if it falls inside the bounds, while a matching key or an
 * accessibility press clicks at once. These paths meet in performClick, which runs the action.
 * drawRect works from the stored state, so setters that alter the look ask for a redraw, and
 * labels also invalidate their intrinsic size when their measurements may change.
 */
#include "kit/Button.h"

#include <cmath>

#include "graphics/Canvas.h"
#include "graphics/CanvasPath.h"
#include "kit/Event.h"

namespace velmora::kit {

namespace {

// A push button's height and the room its bezel leaves beside the title.
constexpr double kPushButtonHeight = 30;
constexpr double kPushButtonMargins = 28;

// Steps back to the start of the UTF-8 sequence that holds byte `at`.
std::size_t sequenceStart(const std::string& text, std::size_t at) {
  while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
  return at;
}

}  // namespace

// Leaves out one byte more per round and measures each candidate until one fits. For "abcdefghij"
// the first round has keep 9, so head is 5 and tail is 6, giving "abcde…ghij"; an odd keep gives
// its extra byte to the front.
std::string truncatedInMiddle(const std::string& text, const graphics::Font& font, double width) {
  if (font.sizeOfText(text).width <= width) return text;
  const std::string ellipsis = "\u2026";
  std::size_t keep = text.size();
  while (keep > 0) {
    --keep;
    // Both cuts move back to a sequence start, or they could split a character and leave broken
    // UTF-8 beside the ellipsis. In "aéb" (4 bytes) keep 3 puts the head cut at byte 2, inside the
    // é; it moves to 1 and the result is "a…b".
    std::size_t head = sequenceStart(text, (keep + 1) / 2);
    std::size_t tail = sequenceStart(text, text.size() - keep / 2);
    if (tail < head) tail = head;
    std::string candidate = text.substr(0, head) + ellipsis + text.substr(tail);
    if (font.sizeOfText(candidate).width <= width) return candidate;
  }
  // Even the bare ellipsis was too wide, so this result can exceed `width`.
  return ellipsis;
}

Button::Button(Rect frame) : View(frame) {
  setAccessibilityRole("AXButton");
}

void Button::setTitle(std::string title) {
  title_ = std::move(title);
  setNeedsDisplay(true);
}

void Button::setImage(std::optional<graphics::Image> image) {
  image_ = std::move(image);
  setNeedsDisplay(true);
}

void Button::setImagePosition(ImagePosition position) {
  imagePosition_ = position;
  setNeedsDisplay(true);
}

void Button::setAlignment(TextAlignment alignment) {
  alignment_ = alignment;
  setNeedsDisplay(true);
}

void Button::setBezelStyle(BezelStyle style) {
  bezelStyle_ = style;
  setNeedsDisplay(true);
}

void Button::setBordered(bool bordered) {
  bordered_ = bordered;
  setNeedsDisplay(true);
}

void Button::setLineBreakMode(LineBreakMode mode) {
  lineBreakMode_ = mode;
  setNeedsDisplay(true);
}

void Button::setFont(graphics::Font font) {
  font_ = std::move(font);
  setNeedsDisplay(true);
}

void Button::setEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  setNeedsDisplay(true);
}

// Needs a redraw because Return as the key equivalent gives a bordered button its accent face.
void Button::setKeyEquivalent(std::string keyEquivalent) {
  keyEquivalent_ = std::move(keyEquivalent);
  setNeedsDisplay(true);
}

void Button::performClick() {
  // mouseUp checks only pressed_, so this test is what stops a button that was disabled between
  // press and release.
  if (!enabled_) return;
  // The action may drop the last reference to this button (it can close the stack that holds it).
  auto keep = shared_from_this();
  if (action_) action_();
}

// A title 41.2 wide gives 42 + 28 = 70 by 30. An image adds nothing to this size.
Size Button::intrinsicContentSize() const {
  return {std::ceil(font_.sizeOfText(title_).width) + kPushButtonMargins, kPushButtonHeight};
}

bool Button::performKeyEquivalent(const Event& event) {
  if (keyEquivalent_.empty() || !enabled_ || isHiddenOrHasHiddenAncestor()) return false;
  // Other modifier bits of the event are ignored, but these four must match exactly: with a mask
  // of 0, Shift-Return does not press a Return button. The button's own mask must hold no bit
  // outside the four, or it can never match.
  constexpr ModifierFlags significant = platform::ModifierFlag::shift | platform::ModifierFlag::control |
                                        platform::ModifierFlag::option | platform::ModifierFlag::command;
  if ((event.modifierFlags() & significant) != keyEquivalentModifierMask_) return false;
  if (event.charactersIgnoringModifiers() != keyEquivalent_) return false;
  performClick();
  return true;
}

void Button::mouseDown(const Event&) {
  if (!enabled_) return;
  pressed_ = true;
  setNeedsDisplay(true);
}

void Button::endPress() {
  if (!pressed_) return;
  pressed_ = false;
  setNeedsDisplay(true);
}

void Button::mouseUp(const Event& event) {
  if (!pressed_) return;
  // Cleared before the click, so the action finds the button already released.
  pressed_ = false;
  setNeedsDisplay(true);
  Point point = convertPointFromView(event.locationInWindow(), nullptr);
  if (bounds().contains(point)) performClick();
}

bool Button::accessibilityPerformPress() {
  if (!enabled_) return false;
  performClick();
  return true;
}

void Button::drawRect(const Rect&) {
  graphics::Canvas* canvas = graphics::GraphicsContext::current();
  if (!canvas) return;
  const Rect box = bounds();
  const bool dark = canvas->appearance() == graphics::Appearance::darkAqua;
  // Being enabled is part of the test, so a disabled default button falls back to the plain face.
  const bool defaultButton = bordered_ && enabled_ && keyEquivalent_ == kReturnKey;
  if (bordered_) {
    const Rect bezel(box.minX() + 1, box.minY() + 2, box.width() - 2, box.height() - 4);
    graphics::Color face = dark ? graphics::Color::calibratedWhite(1, pressed_ ? 0.28 : 0.16)
                                : graphics::Color::calibratedWhite(1, pressed_ ? 0.6 : 0.9);
    if (defaultButton)
      face = graphics::Color::system(graphics::SystemColor::controlAccent)
                 .withAlphaComponent(pressed_ ? 0.75 : 1);
    canvas->fill(graphics::Path::roundedRect(bezel, 6, 6), face);
    // The stroke is centred on its path, so the half-point inset keeps the 1-point line within the
    // face.
    if (!dark && !defaultButton)
      canvas->stroke(graphics::Path::roundedRect(bezel.insetBy(0.5, 0.5), 6, 6),
                     graphics::Color::calibratedWhite(0, 0.18), 1);
  } else if (pressed_) {
    canvas->fill(graphics::Path::roundedRect(box, 6, 6),
                 graphics::Color::calibratedWhite(dark ? 1 : 0, 0.12));
  }

  Rect textBox = box.insetBy(4, 0);
  if (image_ && !image_->isEmpty() && imagePosition_ != ImagePosition::noImage) {
    Size icon = image_->size();
    Rect iconRect;
    if (imagePosition_ == ImagePosition::imageAbove) {
      // y grows upward: in an 80 by 60 box a 32-point icon sits at y 24, 4 below the top, and the
      // title gets the 24 points under it.
      iconRect = Rect(box.midX() - icon.width / 2, box.maxY() - 4 - icon.height, icon.width, icon.height);
      textBox = Rect(box.minX() + 2, box.minY(), box.width() - 4, iconRect.minY() - box.minY());
    } else {
      iconRect = Rect(box.minX() + 4, box.midY() - icon.height / 2, icon.width, icon.height);
      // In a 100 by 30 box a 16-point icon covers x 4 to 20 and the title gets x 26 to 96, a gap
      // of 6 and a right margin of 4.
      textBox = Rect(iconRect.maxX() + 6, box.minY(), box.maxX() - iconRect.maxX() - 10, box.height());
    }
    canvas->drawImage(*image_, iconRect, std::nullopt, graphics::CompositingOperation::sourceOver, 1);
  }
  // Without the width test, a box with no room left would still show a lone ellipsis.
  if (title_.empty() || textBox.width() <= 0) return;
  std::string shown = lineBreakMode_ == LineBreakMode::truncatingMiddle
                          ? truncatedInMiddle(title_, font_, textBox.width())
                          : title_;
  Size size = font_.sizeOfText(shown);
  double x = textBox.minX();
  if (alignment_ == TextAlignment::center) x = textBox.midX() - size.width / 2;
  if (alignment_ == TextAlignment::right) x = textBox.maxX() - size.width;
  double y = textBox.midY() - size.height / 2;
  graphics::Color color = graphics::Color::system(graphics::SystemColor::label);
  if (defaultButton) color = graphics::Color::white();
  if (!enabled_) color = graphics::Color::system(graphics::SystemColor::label).withAlphaComponent(0.3);
  canvas->drawText(shown, font_, color, Point{x, y});
}

Label::Label(Rect frame, std::string text) : View(frame), text_(std::move(text)) {
  setAccessibilityRole("AXStaticText");
}

void Label::setText(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  invalidateIntrinsicContentSize();
  setNeedsDisplay(true);
}

void Label::setFont(graphics::Font font) {
  font_ = std::move(font);
  invalidateIntrinsicContentSize();
  setNeedsDisplay(true);
}

void Label::setWraps(bool wraps) {
  wraps_ = wraps;
  invalidateIntrinsicContentSize();
  setNeedsDisplay(true);
}

void Label::setTextColor(const graphics::Color& color) {
  if (color == textColor_) return;
  textColor_ = color;
  setNeedsDisplay(true);
}

// Changes only the measured size; drawRect wraps to the bounds, so no redraw is requested here.
void Label::setPreferredMaxLayoutWidth(double width) {
  if (width == preferredMaxLayoutWidth_) return;
  preferredMaxLayoutWidth_ = width;
  invalidateIntrinsicContentSize();
}

Size Label::intrinsicContentSize() const {
  // An empty label keeps the height of one line.
  const std::string_view measured = text_.empty() ? std::string_view(" ") : std::string_view(text_);
  Size size = wraps_ && preferredMaxLayoutWidth_ > 0 ? font_.sizeOfText(measured, preferredMaxLayoutWidth_)
                                                     : font_.sizeOfText(measured);
  if (text_.empty()) size.width = 0;
  return {std::ceil(size.width), std::ceil(size.height)};
}

// Wraps at the given width and ignores the preferred maximum; an empty label still reports one
// line's height through intrinsicContentSize.
double Label::heightForWidth(double width) const {
  if (!wraps_ || text_.empty()) return intrinsicContentSize().height;
  return std::ceil(font_.sizeOfText(text_, width).height);
}

std::shared_ptr<Label> makeWrappingLabel(std::string text, graphics::Font font) {
  auto label = std::make_shared<Label>(Rect{}, std::move(text));
  label->setFont(std::move(font));
  label->setWraps(true);
  label->setAccessibilityElement(true);
  return label;
}

void Label::drawRect(const Rect&) {
  graphics::Canvas* canvas = graphics::GraphicsContext::current();
  if (!canvas || text_.empty()) return;
  const graphics::Color& color = textColor_;
  if (wraps_) {
    canvas->drawText(text_, font_, color, bounds());
    return;
  }
  // The full text is measured just for its height, to centre it vertically: 16 high in bounds of
  // 20 starts 2 up.
  Size size = font_.sizeOfText(text_);
  canvas->drawText(truncatedInMiddle(text_, font_, bounds().width()), font_, color,
                   Point{bounds().minX(), bounds().midY() - size.height / 2});
}

}  // namespace velmora::kit
