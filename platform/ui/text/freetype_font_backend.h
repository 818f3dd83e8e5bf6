#pragma once
// The default font backend: glyph advances and line metrics of Noto Sans CJK SC (regular
// and bold faces of Debian's fonts-noto-cjk) read with FreeType, and of Noto Color Emoji
// (fonts-noto-color-emoji) for emoji. Every font name maps to the CJK face, bold when the
// font is bold. Metrics are unhinted, so they scale linearly with the point size.
#include <memory>
#include <string>

#include "platform/ui/text/font.h"

namespace ui {

class FreeTypeFontBackend : public FontBackend {
 public:
  // Null when the CJK font files cannot be opened (the caller falls back to the fixed
  // advance backend).
  static std::shared_ptr<FreeTypeFontBackend> create();

  double advance(const Font& font, char32_t codePoint) const override;
  void advances(const Font& font, const char32_t* codePoints, size_t count, double* out) const override;
  void advancesOfUnits(const Font& font, const char16_t* units, size_t count, double* out) const override;
  FontMetrics metrics(const Font& font) const override;
};

// Where the font files are looked for.
inline constexpr const char* kCJKRegularFontPath = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
inline constexpr const char* kCJKBoldFontPath = "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc";
inline constexpr const char* kEmojiFontPath = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";
inline constexpr const char* kCJKFamilyName = "Noto Sans CJK SC";

}  // namespace ui
