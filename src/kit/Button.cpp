#include "kit/Button.h"

#include "kit/Canvas.h"
#include "kit/CanvasPath.h"
#include "kit/Event.h"

namespace velmora::kit {

namespace {

// Steps back to the start of the UTF-8 sequence that holds byte `at`.
std::size_t sequenceStart(const std::string& text, std::size_t at) {
  while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
  return at;
}

}  // namespace

std::string truncatedInMiddle(const std::string& text, const Font& font, double width) {
  if (font.sizeOfText(text).width <= width) return text;
  const std::string ellipsis = "\u2026";
  std::size_t keep = text.size();
  while (keep > 0) {
    --keep;
    std::size_t head = sequenceStart(text, (keep + 1) / 2);
    std::size_t tail = sequenceStart(text, text.size() - keep / 2);
    if (tail < head) tail = head;
    std::string candidate = text.substr(0, head) + ellipsis + text.substr(tail);
    if (font.sizeOfText(candidate).width <= width) return candidate;
  }
  return ellipsis;
}

Button::Button(Rect frame) : View(frame) {
  setAccessibilityRole("AXButton");
}

void Button::setTitle(std::string title) {
  title_ = std::move(title);
  setNeedsDisplay(true);
}

void Button::setImage(std::optional<Image> image) {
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

void Button::setFont(Font font) {
  font_ = std::move(font);
  setNeedsDisplay(true);
}

void Button::performClick() {
  // The action may drop the last reference to this button (it can close the stack that holds it).
  auto keep = shared_from_this();
  if (action_) action_();
}

void Button::mouseDown(const Event&) {
  pressed_ = true;
  setNeedsDisplay(true);
}

void Button::mouseUp(const Event& event) {
  if (!pressed_) return;
  pressed_ = false;
  setNeedsDisplay(true);
  Point point = convertPointFromView(event.locationInWindow(), nullptr);
  if (bounds().contains(point)) performClick();
}

bool Button::accessibilityPerformPress() {
  performClick();
  return true;
}

void Button::drawRect(const Rect&) {
  Canvas* canvas = GraphicsContext::current();
  if (!canvas) return;
  const Rect box = bounds();
  const bool dark = canvas->appearance() == Appearance::darkAqua;
  if (bordered_) {
    Color face = dark ? Color::calibratedWhite(1, pressed_ ? 0.28 : 0.16)
                      : Color::calibratedWhite(1, pressed_ ? 0.6 : 0.9);
    canvas->fill(
        Path::roundedRect(Rect(box.minX() + 1, box.minY() + 2, box.width() - 2, box.height() - 4), 6, 6),
        face);
  } else if (pressed_) {
    canvas->fill(Path::roundedRect(box, 6, 6), Color::calibratedWhite(dark ? 1 : 0, 0.12));
  }

  Rect textBox = box.insetBy(4, 0);
  if (image_ && !image_->isEmpty() && imagePosition_ != ImagePosition::noImage) {
    Size icon = image_->size();
    Rect iconRect;
    if (imagePosition_ == ImagePosition::imageAbove) {
      iconRect = Rect(box.midX() - icon.width / 2, box.maxY() - 4 - icon.height, icon.width, icon.height);
      textBox = Rect(box.minX() + 2, box.minY(), box.width() - 4, iconRect.minY() - box.minY());
    } else {
      iconRect = Rect(box.minX() + 4, box.midY() - icon.height / 2, icon.width, icon.height);
      textBox = Rect(iconRect.maxX() + 6, box.minY(), box.maxX() - iconRect.maxX() - 10, box.height());
    }
    canvas->drawImage(*image_, iconRect, std::nullopt, CompositingOperation::sourceOver, 1);
  }
  if (title_.empty() || textBox.width() <= 0) return;
  std::string shown = lineBreakMode_ == LineBreakMode::truncatingMiddle
                          ? truncatedInMiddle(title_, font_, textBox.width())
                          : title_;
  Size size = font_.sizeOfText(shown);
  double x = textBox.minX();
  if (alignment_ == TextAlignment::center) x = textBox.midX() - size.width / 2;
  if (alignment_ == TextAlignment::right) x = textBox.maxX() - size.width;
  double y = textBox.midY() - size.height / 2;
  canvas->drawText(shown, font_, Color::system(SystemColor::label), Point{x, y});
}

Label::Label(Rect frame, std::string text) : View(frame), text_(std::move(text)) {
  setAccessibilityRole("AXStaticText");
}

void Label::setText(std::string text) {
  text_ = std::move(text);
  setNeedsDisplay(true);
}

void Label::setFont(Font font) {
  font_ = std::move(font);
  setNeedsDisplay(true);
}

void Label::setWraps(bool wraps) {
  wraps_ = wraps;
  setNeedsDisplay(true);
}

void Label::drawRect(const Rect&) {
  Canvas* canvas = GraphicsContext::current();
  if (!canvas || text_.empty()) return;
  const Color color = Color::system(SystemColor::label);
  if (wraps_) {
    canvas->drawText(text_, font_, color, bounds());
    return;
  }
  Size size = font_.sizeOfText(text_);
  canvas->drawText(truncatedInMiddle(text_, font_, bounds().width()), font_, color,
                   Point{bounds().minX(), bounds().midY() - size.height / 2});
}

}  // namespace velmora::kit
