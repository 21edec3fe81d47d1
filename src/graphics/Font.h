#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Geometry.h"

namespace velmora::graphics {

enum class FontWeight { ultraLight, thin, light, regular, medium, semibold, bold, heavy, black };

// A font of the system family at a size (in points, the drawing unit) and weight.
//
// The "system font" is one fixed family, DejaVu Sans, that the bootstrap installs. Text is laid out
// from those font files only, never from whatever else a machine has, with fixed antialiasing and
// no hinting, so measurements and renders are the same everywhere. The family has two weights:
// everything from semibold up draws with its bold face, everything below with its book face.
class Font {
 public:
  static Font systemFont(double pointSize, FontWeight weight = FontWeight::regular);

  double pointSize() const { return pointSize_; }
  FontWeight weight() const { return weight_; }
  static const std::string& systemFamilyName();

  // The size of the text on one line, as drawn with this font: the advance width and the line
  // height. Never wraps.
  Size sizeOfText(std::string_view text) const;
  // The size of the text wrapped at word boundaries to lines no wider than `wrapWidth`.
  Size sizeOfText(std::string_view text, double wrapWidth) const;

  friend bool operator==(const Font&, const Font&) = default;

 private:
  Font(double pointSize, FontWeight weight) : pointSize_(pointSize), weight_(weight) {}

  double pointSize_;
  FontWeight weight_;
};

// The font files text is laid out from; empty when the system family is not installed, in which case
// text falls back to the machine's own font configuration.
const std::vector<std::string>& systemFontFiles();

}  // namespace velmora::graphics
