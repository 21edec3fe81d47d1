#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "graphics/Font.h"
#include "graphics/Image.h"
#include "kit/View.h"

namespace velmora::kit {

// NSControl.ImagePosition, NSTextAlignment, NSButton.BezelStyle and NSLineBreakMode values in use.
enum class ImagePosition { noImage = 0, imageOnly = 1, imageLeft = 2, imageAbove = 5 };
enum class TextAlignment { left = 0, right = 1, center = 2 };
enum class BezelStyle { push = 1, regularSquare = 2 };
enum class LineBreakMode { wordWrapping = 0, truncatingMiddle = 5 };

// NSButton, as far as the program uses it: a title, an optional image beside or above it, a bezel or
// none, and an action run when a press is released inside it (or through the accessibility press, or
// its key equivalent). A disabled button runs nothing. A bordered push button whose key equivalent is
// Return is the window's default button and is drawn in the accent colour. Made with
// std::make_shared.
class Button : public View {
 public:
  explicit Button(Rect frame = {});

  const std::string& title() const { return title_; }
  void setTitle(std::string title);
  const std::optional<graphics::Image>& image() const { return image_; }
  void setImage(std::optional<graphics::Image> image);
  ImagePosition imagePosition() const { return imagePosition_; }
  void setImagePosition(ImagePosition position);
  TextAlignment alignment() const { return alignment_; }
  void setAlignment(TextAlignment alignment);
  BezelStyle bezelStyle() const { return bezelStyle_; }
  void setBezelStyle(BezelStyle style);
  bool isBordered() const { return bordered_; }
  void setBordered(bool bordered);
  LineBreakMode lineBreakMode() const { return lineBreakMode_; }
  void setLineBreakMode(LineBreakMode mode);
  const graphics::Font& font() const { return font_; }
  void setFont(graphics::Font font);
  // The target and action in one.
  void setAction(std::function<void()> action) { action_ = std::move(action); }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled);
  // The characters of the key that presses the button ("\r" for Return) and the modifier keys it
  // needs; empty for none.
  static constexpr const char* kReturnKey = "\r";
  const std::string& keyEquivalent() const { return keyEquivalent_; }
  void setKeyEquivalent(std::string keyEquivalent);
  ModifierFlags keyEquivalentModifierMask() const { return keyEquivalentModifierMask_; }
  void setKeyEquivalentModifierMask(ModifierFlags mask) { keyEquivalentModifierMask_ = mask; }

  // Runs the action as a click would, unless the button is disabled.
  void performClick();

  // The title's width with the bezel's margins, at the standard push-button height.
  Size intrinsicContentSize() const override;
  bool performKeyEquivalent(const Event& event) override;

  bool acceptsFirstResponder() override { return true; }
  void mouseDown(const Event& event) override;
  void mouseUp(const Event& event) override;
  void drawRect(const Rect& dirtyRect) override;
  bool accessibilityPerformPress() override;

 protected:
  // For a subclass that fetches its image while it draws, without asking for another display.
  std::optional<graphics::Image> image_;
  // Between a press in the button and its release; a subclass that turns the press into a drag ends
  // it, so that the release clicks nothing.
  bool isPressed() const { return pressed_; }
  void endPress();

 private:
  std::string title_;
  ImagePosition imagePosition_ = ImagePosition::noImage;
  TextAlignment alignment_ = TextAlignment::center;
  BezelStyle bezelStyle_ = BezelStyle::push;
  bool bordered_ = true;
  LineBreakMode lineBreakMode_ = LineBreakMode::truncatingMiddle;
  graphics::Font font_ = graphics::Font::systemFont(13);
  std::function<void()> action_;
  bool pressed_ = false;
  bool enabled_ = true;
  std::string keyEquivalent_;
  ModifierFlags keyEquivalentModifierMask_ = 0;
};

// NSTextField as a label: text that is drawn, never edited; it wraps to its width when asked (the
// wrapping label). Its intrinsic size is its text on one line, or wrapped to the preferred maximum
// width when one is set; laid out at a given width, a wrapping label is as high as its wrapped text.
class Label : public View {
 public:
  explicit Label(Rect frame = {}, std::string text = {});

  const std::string& text() const { return text_; }
  void setText(std::string text);
  const graphics::Font& font() const { return font_; }
  void setFont(graphics::Font font);
  bool wraps() const { return wraps_; }
  void setWraps(bool wraps);
  const graphics::Color& textColor() const { return textColor_; }
  void setTextColor(const graphics::Color& color);
  double preferredMaxLayoutWidth() const { return preferredMaxLayoutWidth_; }
  void setPreferredMaxLayoutWidth(double width);

  Size intrinsicContentSize() const override;
  double heightForWidth(double width) const override;
  void drawRect(const Rect& dirtyRect) override;

 private:
  std::string text_;
  graphics::Font font_ = graphics::Font::systemFont(13);
  bool wraps_ = false;
  graphics::Color textColor_ = graphics::Color::system(graphics::SystemColor::label);
  double preferredMaxLayoutWidth_ = 0;
};

// NSTextField(wrappingLabelWithString:): a wrapping label with the system font, exposed to
// accessibility as static text.
std::shared_ptr<Label> makeWrappingLabel(std::string text, graphics::Font font);

// The text cut in its middle with "…" so that it fits `width` in `font`; unchanged when it fits.
std::string truncatedInMiddle(const std::string& text, const graphics::Font& font, double width);

}  // namespace velmora::kit
