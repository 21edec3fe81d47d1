#include "graphics/Font.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <mutex>

#include "graphics/FontPango.h"

namespace velmora::graphics {

namespace {

const std::string kFamily = "DejaVu Sans";

struct PinnedFonts {
  std::vector<std::string> files;
  FcConfig* config = nullptr;  // only the pinned files, no rules; null when the family is missing
};

// Finds the book and bold upright faces of the family through the machine's configuration once, then
// builds a configuration that knows those two files and nothing else: no other family can stand in,
// and no machine rule (hinting, emboldening, aliases) applies.
const PinnedFonts& pinnedFonts() {
  static const PinnedFonts pinned = [] {
    PinnedFonts result;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(kFamily.c_str()));
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddInteger(pattern, FC_WIDTH, FC_WIDTH_NORMAL);
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_FAMILY, FC_WEIGHT, nullptr);
    FcFontSet* set = FcFontList(nullptr, pattern, objects);
    std::string book, bold;
    for (int i = 0; set != nullptr && i < set->nfont; ++i) {
      FcChar8* file = nullptr;
      FcChar8* family = nullptr;
      int weight = 0;
      if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch ||
          FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch ||
          FcPatternGetInteger(set->fonts[i], FC_WEIGHT, 0, &weight) != FcResultMatch) {
        continue;
      }
      if (kFamily != reinterpret_cast<const char*>(family)) continue;
      const std::string path = reinterpret_cast<const char*>(file);
      const bool isBold = weight == FC_WEIGHT_BOLD;
      const bool isBook = weight >= FC_WEIGHT_BOOK && weight <= FC_WEIGHT_MEDIUM;
      if (!isBold && !isBook) continue;
      // The smallest path wins, so a machine listing faces in another order picks the same files.
      std::string& slot = isBold ? bold : book;
      if (slot.empty() || path < slot) slot = path;
    }
    if (set != nullptr) FcFontSetDestroy(set);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    if (book.empty()) return result;

    FcConfig* config = FcConfigCreate();
    for (const std::string& path : {book, bold}) {
      if (path.empty()) continue;
      if (FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(path.c_str()))) {
        result.files.push_back(path);
      }
    }
    if (result.files.empty()) {
      FcConfigDestroy(config);
      return result;
    }
    result.config = config;
    return result;
  }();
  return pinned;
}

void applyFixedFontOptions(PangoContext* context) {
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_subpixel_order(options, CAIRO_SUBPIXEL_ORDER_RGB);
  pango_cairo_context_set_font_options(context, options);
  cairo_font_options_destroy(options);
  pango_context_set_round_glyph_positions(context, FALSE);
}

// Font maps are not shared between threads; each thread that lays out text gets its own over the
// one pinned configuration.
struct ThreadFontMap {
  PangoFontMap* map = nullptr;
  PangoContext* measuring = nullptr;
  ThreadFontMap() {
    map = pango_cairo_font_map_new();
    if (const PinnedFonts& pinned = pinnedFonts(); pinned.config != nullptr) {
      pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map), pinned.config);
    }
    measuring = pango_font_map_create_context(map);
    applyFixedFontOptions(measuring);
  }
  ~ThreadFontMap() {
    g_object_unref(measuring);
    g_object_unref(map);
  }
  ThreadFontMap(const ThreadFontMap&) = delete;
  ThreadFontMap& operator=(const ThreadFontMap&) = delete;
};

ThreadFontMap& threadFontMap() {
  thread_local ThreadFontMap fonts;
  return fonts;
}

PangoWeight pangoWeight(FontWeight weight) {
  switch (weight) {
    case FontWeight::ultraLight:
      return PANGO_WEIGHT_ULTRALIGHT;
    case FontWeight::thin:
      return PANGO_WEIGHT_THIN;
    case FontWeight::light:
      return PANGO_WEIGHT_LIGHT;
    case FontWeight::regular:
      return PANGO_WEIGHT_NORMAL;
    case FontWeight::medium:
      return PANGO_WEIGHT_MEDIUM;
    case FontWeight::semibold:
      return PANGO_WEIGHT_SEMIBOLD;
    case FontWeight::bold:
      return PANGO_WEIGHT_BOLD;
    case FontWeight::heavy:
      return PANGO_WEIGHT_HEAVY;
    case FontWeight::black:
      return PANGO_WEIGHT_ULTRAHEAVY;
  }
  return PANGO_WEIGHT_NORMAL;
}

}  // namespace

namespace detail {

PangoContext* newDrawingContext(cairo_t* cr) {
  PangoContext* context = pango_font_map_create_context(threadFontMap().map);
  applyFixedFontOptions(context);
  pango_cairo_update_context(cr, context);
  return context;
}

PangoLayout* newLayout(PangoContext* context, std::string_view text, const Font& font,
                       std::optional<double> wrapWidth) {
  PangoLayout* layout = pango_layout_new(context);
  PangoFontDescription* description = pango_font_description_new();
  pango_font_description_set_family(description, kFamily.c_str());
  pango_font_description_set_weight(description, pangoWeight(font.weight()));
  pango_font_description_set_style(description, PANGO_STYLE_NORMAL);
  pango_font_description_set_stretch(description, PANGO_STRETCH_NORMAL);
  // Absolute size: one font point is one drawing unit, whatever resolution pango assumes.
  pango_font_description_set_absolute_size(description, std::max(font.pointSize(), 0.0) * PANGO_SCALE);
  pango_layout_set_font_description(layout, description);
  pango_font_description_free(description);
  pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
  if (wrapWidth) {
    pango_layout_set_width(layout, static_cast<int>(std::max(*wrapWidth, 0.0) * PANGO_SCALE));
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  } else {
    pango_layout_set_width(layout, -1);
  }
  return layout;
}

Size layoutSize(PangoLayout* layout) {
  PangoRectangle logical{};
  pango_layout_get_extents(layout, nullptr, &logical);
  return {static_cast<double>(logical.width) / PANGO_SCALE,
          static_cast<double>(logical.height) / PANGO_SCALE};
}

}  // namespace detail

Font Font::systemFont(double pointSize, FontWeight weight) {
  return Font(pointSize, weight);
}

const std::string& Font::systemFamilyName() {
  return kFamily;
}

namespace {

Size measure(const Font& font, std::string_view text, std::optional<double> wrapWidth) {
  PangoLayout* layout = detail::newLayout(threadFontMap().measuring, text, font, wrapWidth);
  const Size size = detail::layoutSize(layout);
  g_object_unref(layout);
  return size;
}

}  // namespace

Size Font::sizeOfText(std::string_view text) const {
  return measure(*this, text, std::nullopt);
}

Size Font::sizeOfText(std::string_view text, double wrapWidth) const {
  return measure(*this, text, wrapWidth);
}

const std::vector<std::string>& systemFontFiles() {
  return pinnedFonts().files;
}

}  // namespace velmora::graphics

#if defined(__SANITIZE_ADDRESS__)
#define VELMORA_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMORA_LEAK_CHECKED 1
#endif
#endif

#if defined(VELMORA_LEAK_CHECKED)
// fontconfig stores the pointers inside its patterns as offsets, which the leak checker cannot follow,
// and it and pango keep their font caches for the life of the process: every process that lays out
// text would otherwise end with a leak report that no code of ours can answer.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n"
         "leak:libpangoft2-1.0.so\n";
}
#endif
