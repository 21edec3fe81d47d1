/*
 * Stores a view's layer properties and keyed animations. Property setters go through assign and
 * tell the view only when the value really differs, while adding or removing an animation sends
 * the view no notice.
 */
#include "kit/Layer.h"

#include <algorithm>

#include "kit/View.h"

namespace velmora::kit {

std::optional<LayerFilter> LayerFilter::named(std::string_view name) {
  if (name == "CIColorControls") {
    // These starting values are neutral: the filter leaves colours as they are until an input is
    // changed.
    return LayerFilter{std::string(name),
                       {{"inputSaturation", 1}, {"inputContrast", 1}, {"inputBrightness", 0}}};
  }
  return std::nullopt;
}

namespace {

// Returns whether the field changed, which lets setters skip the notice for an equal value.
template <typename T>
bool assign(T& field, T value) {
  if (field == value) return false;
  field = std::move(value);
  return true;
}

}  // namespace

void Layer::changed() {
  view_.layerDidChange();
}

void Layer::setCornerRadius(double radius) {
  if (assign(cornerRadius_, radius)) changed();
}

void Layer::setMasksToBounds(bool masks) {
  if (assign(masksToBounds_, masks)) changed();
}

void Layer::setBorderWidth(double width) {
  if (assign(borderWidth_, width)) changed();
}

void Layer::setBorderColor(std::optional<graphics::Color> color) {
  if (assign(borderColor_, std::move(color))) changed();
}

void Layer::setBackgroundColor(std::optional<graphics::Color> color) {
  if (assign(backgroundColor_, std::move(color))) changed();
}

void Layer::setAnchorPoint(Point anchor) {
  if (assign(anchorPoint_, anchor)) changed();
}

void Layer::setAffineTransform(const graphics::AffineTransform& transform) {
  if (assign(transform_, transform)) changed();
}

void Layer::setFilters(std::vector<LayerFilter> filters) {
  if (assign(filters_, std::move(filters))) changed();
}

void Layer::addAnimation(KeyframeAnimation animation, std::string key) {
  // Removing first keeps keys unique; an animation added again under its key moves to the end of
  // the order.
  removeAnimationForKey(key);
  animations_.emplace_back(std::move(key), std::move(animation));
}

// The result points into animations_, so it must not be kept across a later addition or removal.
const KeyframeAnimation* Layer::animationForKey(std::string_view key) const {
  for (const auto& [name, animation] : animations_) {
    if (name == key) return &animation;
  }
  return nullptr;
}

std::vector<std::string> Layer::animationKeys() const {
  std::vector<std::string> keys;
  for (const auto& entry : animations_) keys.push_back(entry.first);
  return keys;
}

void Layer::removeAnimationForKey(std::string_view key) {
  std::erase_if(animations_, [&](const auto& entry) { return entry.first == key; });
}

void Layer::removeAllAnimations() {
  animations_.clear();
}

}  // namespace velmora::kit
