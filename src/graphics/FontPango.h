#pragma once

// Inside the drawing layer only: how a Font becomes pango layouts.

#include <optional>
#include <string_view>

#include "graphics/Font.h"

typedef struct _PangoContext PangoContext;
typedef struct _PangoLayout PangoLayout;
typedef struct _cairo cairo_t;

namespace velmora::graphics::detail {

// A context for laying out text to draw on `cr`: the pinned font family, the fixed font options and
// cairo's current transformation. The caller releases it with g_object_unref.
PangoContext* newDrawingContext(cairo_t* cr);

// A layout of `text` in `font` on `context`, one line unless a wrap width is given. The caller
// releases it with g_object_unref.
PangoLayout* newLayout(PangoContext* context, std::string_view text, const Font& font,
                       std::optional<double> wrapWidth);

// The logical size of a layout, in drawing units.
Size layoutSize(PangoLayout* layout);

}  // namespace velmora::graphics::detail
