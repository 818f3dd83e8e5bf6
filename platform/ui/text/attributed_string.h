#pragma once
// Text with attributes over ranges. Indices, lengths and ranges count UTF-16 code units, as
// every count the app shows or stores does; the text is kept as UTF-16 and converted to
// UTF-8 at the edges. Ranges outside the text are clipped to it, never trusted.
//
// Besides font, colour, paragraph style and shadow, the rich text attributes: a background
// border behind a range, a highlight (a tappable range with user info and a pressed look),
// an attachment (one U+FFFC object character standing for an image or a view with its own
// metrics), a binding (a range edited as one unit) and a backed string (the original text a
// range stands for, which copying gives back).
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/range.h"
#include "platform/ui/geometry/color.h"
#include "platform/ui/geometry/geometry.h"
#include "platform/ui/image/image.h"
#include "platform/ui/text/font.h"
#include "platform/ui/text/text_measure.h"

namespace ui {

class View;
using base::Range;

// The object replacement character that stands for an attachment.
inline constexpr char16_t kAttachmentCharacter = u'\uFFFC';

struct ParagraphStyle {
  TextAlignment alignment = TextAlignment::Natural;
  double lineSpacing = 0;         // added between lines of a paragraph
  double lineHeightMultiple = 0;  // 0: natural
  double minimumLineHeight = 0;   // 0: none
  double maximumLineHeight = 0;   // 0: none
  bool operator==(const ParagraphStyle&) const = default;
};

struct TextShadow {
  Color color = Color(0, 0, 0, 1.0 / 3);
  Size offset = {0, -3};
  double blurRadius = 0;
  bool operator==(const TextShadow&) const = default;
};

// A rounded box drawn behind a range (or over it, for a pressed highlight).
struct TextBorder {
  Color fillColor = Color::clear();
  Color strokeColor = Color::clear();
  double strokeWidth = 0;
  EdgeInsets insets;  // grows the box (negative) or shrinks it (positive) around the glyphs
  double cornerRadius = 0;
};

// A tappable range. `userInfo` says what it is ("url", "topic", "at" ...).
struct TextHighlight {
  std::map<std::string, std::string> userInfo;
  std::shared_ptr<const TextBorder> backgroundBorder;  // shown while pressed
  std::optional<Color> pressedColor;                   // text colour while pressed
};

struct TextAttachment {
  ImagePtr image;                  // an image attachment ...
  std::shared_ptr<View> view;      // ... or a view placed over the character
  double width = 0;                // the character's advance
  double ascent = 0;               // above the baseline
  double descent = 0;              // below the baseline, positive
  EdgeInsets contentInsets;        // the content's box inside width x (ascent + descent)
  ContentMode contentMode = ContentMode::ScaleToFill;
};

// A range edited as one unit; a delete backward into it selects it first when
// `deleteConfirm` is set, and removes it whole otherwise.
struct TextBinding {
  bool deleteConfirm = false;
};

// The original text a range stands for (an emoticon picture backed by "[smile]").
struct TextBackedString {
  std::string string;
};

enum class TextAttribute { Font, Color, ParagraphStyle, Shadow, BackgroundBorder, Highlight, Attachment, Binding,
                           BackedString };

struct TextAttributes {
  std::optional<Font> font;
  std::optional<Color> color;
  std::optional<ParagraphStyle> paragraphStyle;
  std::optional<TextShadow> shadow;
  std::shared_ptr<const TextBorder> backgroundBorder;
  std::shared_ptr<const TextHighlight> highlight;
  std::shared_ptr<const TextAttachment> attachment;
  std::shared_ptr<const TextBinding> binding;
  std::shared_ptr<const TextBackedString> backedString;

  bool has(TextAttribute key) const;
  void remove(TextAttribute key);
  // Whether two attribute sets hold the same value for a key (objects by identity).
  static bool same(const TextAttributes& a, const TextAttributes& b, TextAttribute key);
  bool operator==(const TextAttributes& other) const;
};

class AttributedString {
 public:
  AttributedString() = default;
  explicit AttributedString(std::string_view utf8, TextAttributes attributes = {});
  static AttributedString fromUTF16(std::u16string text, TextAttributes attributes = {});
  // One attachment character carrying the attachment (and the font, for its line).
  static AttributedString attachmentString(std::shared_ptr<const TextAttachment> attachment,
                                           std::optional<Font> font = std::nullopt);

  size_t length() const { return data().text.size(); }
  bool empty() const { return data().text.empty(); }
  std::string string() const;
  const std::u16string& utf16() const { return data().text; }
  // The whole text as a range.
  Range range() const { return {0, length()}; }
  // The range clipped to the text.
  Range clip(Range range) const;

  // Attributes at an index (empty past the end) and the run they span.
  TextAttributes attributesAt(size_t index, Range* effective = nullptr) const;
  // The run around `index` over which `key` keeps the value it has at `index`.
  Range effectiveRange(TextAttribute key, size_t index) const;
  // Calls `body` for each maximal range within `range` over which `key` keeps one value
  // (also the ranges where it is absent). `stop` ends the walk.
  void enumerate(TextAttribute key, Range range,
                 const std::function<void(const TextAttributes&, Range, bool& stop)>& body) const;
  // True when any part of the range has the key.
  bool hasAttribute(TextAttribute key, Range range) const;
  // Calls `body` for each run of the text in order, with the run's attributes (valid while
  // the text is unchanged) and range: one pass, no copies.
  void forEachRun(const std::function<void(const TextAttributes&, Range)>& body) const;
  // How many runs forEachRun walks.
  size_t runCount() const { return data().runs.size(); }
  // The attributes and length of the run at `index` (< runCount()), in forEachRun's order.
  const TextAttributes& runAttributes(size_t index) const { return data().runs[index].attributes; }
  size_t runLength(size_t index) const { return data().runs[index].length; }

  // ---- Changing attributes ----------------------------------------------------------------
  void modify(Range range, const std::function<void(TextAttributes&)>& change);
  void setFont(const Font& font, std::optional<Range> range = std::nullopt);
  void setColor(const Color& color, std::optional<Range> range = std::nullopt);
  void setParagraphStyle(const ParagraphStyle& style, std::optional<Range> range = std::nullopt);
  void setShadow(const TextShadow& shadow, std::optional<Range> range = std::nullopt);
  void setBackgroundBorder(std::shared_ptr<const TextBorder> border, std::optional<Range> range = std::nullopt);
  void setHighlight(std::shared_ptr<const TextHighlight> highlight, std::optional<Range> range = std::nullopt);
  void setBinding(std::shared_ptr<const TextBinding> binding, std::optional<Range> range = std::nullopt);
  void setBackedString(std::shared_ptr<const TextBackedString> backed, std::optional<Range> range = std::nullopt);
  void removeAttribute(TextAttribute key, std::optional<Range> range = std::nullopt);

  // ---- Changing the text -------------------------------------------------------------------
  // Replaces a range by another attributed text.
  void replace(Range range, const AttributedString& replacement);
  // Replaces a range by plain text, which takes the attributes of the character before the
  // range (or the first character when the range starts the text), without highlight,
  // attachment, binding or backed string.
  void replace(Range range, std::string_view utf8);
  void insert(size_t index, const AttributedString& text) { replace({index, 0}, text); }
  void append(const AttributedString& text) { replace({length(), 0}, text); }
  void append(std::string_view utf8) { replace({length(), 0}, utf8); }
  void erase(Range range) { replace(range, AttributedString()); }
  AttributedString substring(Range range) const;

  // The text of a range for copying: backed ranges give their original text, attachments
  // without one give nothing.
  std::string plainText(std::optional<Range> range = std::nullopt) const;

  bool operator==(const AttributedString& other) const;

 private:
  struct Run {
    size_t length = 0;
    TextAttributes attributes;
  };
  // The text and its runs. Copies of a string share them until one of them changes (a copy
  // costs one reference count, however long the text and however many its attributes).
  struct Storage {
    std::u16string text;
    std::vector<Run> runs;
  };
  const Storage& data() const { return data_ ? *data_ : emptyStorage(); }
  static const Storage& emptyStorage();
  // The storage to change: this string's own (copied first when shared).
  Storage& mutableData();
  // Splits runs so that a run starts at `index`; returns that run's position.
  size_t splitAt(size_t index);
  void merge();

  std::shared_ptr<Storage> data_;  // null: the empty text
};

}  // namespace ui
