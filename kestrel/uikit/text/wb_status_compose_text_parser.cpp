/*
 * Turns composer text into its displayed form on each parse. Topics are coloured, and a topic that
 * ends in one of five card words becomes a card picture followed by its title. Mentions outside
 * bound runs are coloured, and emoticon codes the bundle knows become picture attachments. Every
 * replacement keeps the matched text as its backed string and a binding over its range, and
 * correctedSelection moves the selection to follow each change in length.
 */
#include "kestrel/uikit/text/wb_status_compose_text_parser.h"

#include <array>
#include <cmath>

#include "kestrel/uikit/emoticon/wb_status_helper.h"
#include "platform/ui/window/screen.h"

namespace {

using ui::Range;

struct Card {
  std::u16string word;  // the end of the topic marker
  const char* picture;
};

// Indexed together: a topic ending in word i shows picture i.
const std::array<Card, 5>& cards() {
  static const std::array<Card, 5> table{{
      {u"[电影]#", "timeline_card_small_movie"},
      {u"[图书]#", "timeline_card_small_book"},
      {u"[音乐]#", "timeline_card_small_music"},
      {u"[地点]#", "timeline_card_small_location"},
      {u"[股票]#", "timeline_card_small_stock"},
  }};
  return table;
}

bool skipped(const base::RegexMatch& match) {
  Range range = match.range();
  // A missing match, or one shorter than two characters, is ignored.
  return !range.found() || range.length < 2;
}

double floorToPixel(double value) {
  double scale = ui::Screen::main().scale();
  // Rounds down to the device pixel grid: at scale 2, 7.3 becomes 7.0 and 7.7 becomes 7.5.
  return std::floor(value * scale) / scale;
}

// A picture attachment sized to the font: as wide as its point size, on its ascent and descent.
std::shared_ptr<ui::TextAttachment> fontSizedAttachment(const ui::ImagePtr& picture, const ui::Font& font) {
  double size = font.pointSize();
  auto attachment = std::make_shared<ui::TextAttachment>();
  attachment->image = picture;
  attachment->width = size;
  // 0.86 plus 0.14 is 1, so ascent and descent together span exactly the point size.
  attachment->ascent = 0.86 * size;
  attachment->descent = 0.14 * size;
  attachment->contentMode = ui::ContentMode::ScaleAspectFit;
  return attachment;
}

// One attachment character for the card's picture, as tall as the font, shrunk by a tenth.
ui::AttributedString cardPicture(const ui::ImagePtr& picture, const ui::Font& font) {
  double size = font.pointSize();
  auto attachment = fontSizedAttachment(picture, font);
  // Both top and bottom come out as 0, so only the tenth of the size insets the picture. At 15
  // points each inset is 1.5, which stays 1.5 at scale 2 and floors to 4/3 at scale 3.
  double top = 0.86 * size - (size - 0.14 * size);
  double bottom = 0.14 * size - 0.14 * size;
  double grow = size / 10;
  attachment->contentInsets = ui::EdgeInsets(floorToPixel(top + grow), floorToPixel(grow), floorToPixel(bottom + grow),
                                             floorToPixel(grow));
  return ui::AttributedString::attachmentString(attachment, font);
}

// One attachment character for an emoticon picture sized to the font.
ui::AttributedString emoticonPicture(const ui::ImagePtr& picture, const ui::Font& font) {
  return ui::AttributedString::attachmentString(fontSizedAttachment(picture, font), font);
}

}  // namespace

WBStatusComposeTextParser::WBStatusComposeTextParser() = default;

// Maps a selection through a replacement of n characters by m characters. It is untouched if the
// lengths match or the replacement lies after it, and shifted if it lies after the replacement. It
// is resized if it covers the replaced range from one end; otherwise it collapses to a caret just
// after the new text.
Range WBStatusComposeTextParser::correctedSelection(Range replaced, size_t newLength, Range selection) {
  size_t r = replaced.location, n = replaced.length, m = newLength;
  size_t s = selection.location, l = selection.length;
  auto grown = [](size_t value, size_t from, size_t to) { return value + to - from; };  // wraps as unsigned: exact
  if (n == m) return selection;
  if (r >= s + l) return selection;
  // For example, replacing [2,5) with one character moves a caret at 7 to 5.
  if (s >= r + n) return Range{grown(s, n, m), l};
  if (r == s) {
    if (n == l) return Range{r, m};
    if (n < l) return Range{s, grown(l, n, m)};
    // A shorter selection at the same start as a longer replacement becomes a caret after the new
    // text.
    return Range{r + m, 0};
  }
  if (r + n == s + l && n < l) return Range{s, grown(l, n, m)};
  return Range{r + m, 0};
}

bool WBStatusComposeTextParser::parseText(ui::AttributedString& text, Range* selectedRange) {
  // Everything starts as textColor; later passes repaint only what they match.
  text.setColor(textColor);

  // Topics, and the cards among them.
  // Each card and emoticon gets a binding object of its own: neighbours stay separate units.
  size_t clip = 0;
  for (const auto& match : WBStatusHelper::regexTopic().matches(text.string())) {
    if (skipped(match)) continue;
    Range range{match.range().location - clip, match.range().length};
    // Text already bound, such as a card from an earlier parse, is left alone.
    if (text.hasAttribute(ui::TextAttribute::Binding, range)) continue;
    const std::u16string matched = text.substring(range).utf16();
    bool carded = false;
    for (size_t i = 0; i < cards().size(); ++i) {
      const auto& word = cards()[i].word;
      bool suffix = matched.size() >= word.size() && matched.compare(matched.size() - word.size(), word.size(), word) == 0;
      // At least one title character is required. For example, "#abc[电影]#" has 9 units with a word
      // of 5, so the title is "abc", the card is 4 units long, and clip grows by 5.
      if (!suffix || matched.size() <= word.size() + 1) continue;
      auto title = ui::AttributedString::fromUTF16(matched.substr(1, matched.size() - 1 - word.size()));
      ui::AttributedString card = cardPicture(WBStatusHelper::imageNamed(cards()[i].picture), font);
      card.append(title);
      card.setFont(font);
      card.setColor(highlightTextColor);
      card.setBackedString(std::make_shared<const ui::TextBackedString>(ui::TextBackedString{match.text()}));
      text.replace(range, card);
      Range cardRange{range.location, card.length()};
      text.setBinding(std::make_shared<const ui::TextBinding>(ui::TextBinding{true}), cardRange);
      text.setColor(highlightTextColor, cardRange);
      // The selection is corrected with the range in edited-text coordinates, before clip grows.
      if (selectedRange) *selectedRange = correctedSelection(range, card.length(), *selectedRange);
      clip += range.length - card.length();
      carded = true;
      break;
    }
    // A topic without a card word is only coloured.
    if (!carded) text.setColor(highlightTextColor, range);
  }

  // Mentions outside bound ranges.
  for (const auto& match : WBStatusHelper::regexAt().matches(text.string())) {
    if (skipped(match)) continue;
    // No clip is needed here, because this pass changes no lengths.
    if (!text.hasAttribute(ui::TextAttribute::Binding, match.range())) text.setColor(highlightTextColor, match.range());
  }

  // Emoticon codes that the bundle knows become pictures.
  auto dictionary = WBStatusHelper::emoticonDic();
  // The emoticon pass matches the text as the topic pass left it, so the count starts again.
  clip = 0;
  for (const auto& match : WBStatusHelper::regexEmoticon().matches(text.string())) {
    if (skipped(match)) continue;
    Range range{match.range().location - clip, match.range().length};
    // A range that already starts with an attachment was converted earlier and is skipped.
    if (text.attributesAt(range.location).attachment) continue;
    auto found = dictionary->find(match.text());
    if (found == dictionary->end()) continue;
    auto picture = WBStatusHelper::imageWithPath(found->second);
    // A code whose picture fails to load, or one inside a card, stays as text.
    if (!picture || text.hasAttribute(ui::TextAttribute::Binding, range)) continue;
    ui::AttributedString emoticon = emoticonPicture(picture, font);
    emoticon.setBackedString(std::make_shared<const ui::TextBackedString>(ui::TextBackedString{match.text()}));
    // A binding of false marks an emoticon; cards use true.
    emoticon.setBinding(std::make_shared<const ui::TextBinding>(ui::TextBinding{false}));
    text.replace(range, emoticon);
    if (selectedRange) *selectedRange = correctedSelection(range, emoticon.length(), *selectedRange);
    clip += range.length - emoticon.length();
  }

  // Bound runs longer than one character are cards.
  std::vector<Range> cardRuns;
  text.enumerate(ui::TextAttribute::Binding, text.range(), [&](const ui::TextAttributes& attributes, Range range, bool&) {
    if (attributes.binding && range.length > 1) cardRuns.push_back(range);
  });
  for (Range range : cardRuns) text.setColor(highlightTextColor, range);

  text.setFont(font);
  // Reports a change on every call, whether or not anything was replaced.
  return true;
}
