/*
 * Styles post text and measures its height. textWithText runs a string through the URL, topic and
 * mention highlight passes, in that order, and then the emoticon pass. layoutTextWithMaxWidth lays
 * the result out in a container with a fixed line height and stores the height. Each highlight
 * pass skips a match whose first character is already highlighted, so an earlier pass wins where
 * matches overlap, and emoticons inside a highlight stay as text. CommentStackLayout overrides
 * textWithText to fix the size and colour and to wrap the text in a name, a badge and a time.
 * feedContentSize keeps the measured height on the feed item, one entry per whole-point width.
 */
#include "kestrel/community/views/wb_status_layout.h"

#include <cmath>

#include "kestrel/core/models/community_models.h"
#include "kestrel/uikit/emoticon/wb_status_helper.h"
#include "platform/ui/text/font.h"
#include "platform/ui/window/screen.h"

namespace post_text {

namespace {

// Matches that were not found, or that are shorter than two UTF-16 units, are ignored by both the
// highlight and emoticon passes.
bool skippedPostMatch(const base::RegexMatch& match) { return !match.range().found() || match.range().length < 2; }

// Rounds down to the device pixel grid. At scale 3, a value of 1.6 becomes floor(4.8)/3 = 1.333,
// so the insets fall on whole pixels.
double floorToPostPixel(double value) {
  double scale = ui::Screen::main().scale();
  return std::floor(value * scale) / scale;
}

}  // namespace

std::shared_ptr<const ui::TextBorder> highlightBorder() {
  // The lambda runs once, on the first call. After that every highlight shares the same const
  // border object.
  static const auto border = [] {
    auto b = std::make_shared<ui::TextBorder>();
    b->fillColor = ui::Color::fromRGB(0xbfdffe);
    b->cornerRadius = 3;
    b->insets = ui::EdgeInsets(-2, 0, -2, 0);
    return std::shared_ptr<const ui::TextBorder>(b);
  }();
  return border;
}

ui::TextContainer container(double width) {
  // A single modifier is shared by every container; only the width differs from call to call.
  static const auto modifier = std::make_shared<const ui::FixedLineHeightModifier>(kLineHeight);
  ui::TextContainer container = ui::TextContainer::withWidth(width);
  container.linePositionModifier = modifier;
  return container;
}

void highlightMatches(ui::AttributedString& text, const base::Regex& pattern, const std::string& key,
                      bool dropFirstCharacter) {
  // Matches are found once, before any styling. The ranges stay valid because highlighting only
  // restyles the text and never changes its length.
  for (const auto& match : pattern.matches(text.string())) {
    if (skippedPostMatch(match)) continue;
    ui::Range range = match.range();
    // Only the first character is checked. A match that starts inside an earlier pass's highlight
    // is skipped, so URLs take precedence over topics, and topics over mentions.
    if (text.attributesAt(range.location).highlight) continue;
    auto highlight = std::make_shared<ui::TextHighlight>();
    highlight->backgroundBorder = highlightBorder();
    // For topics and mentions the stored value drops the leading marker: a 6-unit match at
    // location 10 stores the substring at {11, 5}. URLs keep the whole match text.
    highlight->userInfo[key] = dropFirstCharacter ? text.substring({range.location + 1, range.length - 1}).string()
                                                  : match.text();
    text.setColor(kLinkColor, range);
    text.setHighlight(highlight, range);
  }
}

ui::AttributedString pictureAttachment(const ui::ImagePtr& image, double fontSize, bool shrink) {
  // The width is the font size, and ascent plus descent also add up to it. At 16 points the
  // picture sits in a 16 × 16 box, 13.76 above the baseline and 2.24 below.
  auto attachment = std::make_shared<ui::TextAttachment>();
  attachment->image = image;
  attachment->width = fontSize;
  attachment->ascent = 0.86 * fontSize;
  attachment->descent = 0.14 * fontSize;
  attachment->contentMode = ui::ContentMode::ScaleAspectFit;
  if (shrink) {
    // At 16 points and scale 2, the inset is floor(3.2 × 2)/2 = 1.5 points on each side.
    double inset = floorToPostPixel(0.1 * fontSize);
    attachment->contentInsets = ui::EdgeInsets(inset, inset, inset, inset);
  }
  return ui::AttributedString::attachmentString(attachment, ui::Font::system(fontSize));
}

void replaceEmoticons(ui::AttributedString& text, double fontSize) {
  // Matches refer to the original string. Each replacement shortens the text, and shrunk keeps the
  // running total of units removed.
  auto matches = WBStatusHelper::regexEmoticon().matches(text.string());
  if (matches.empty()) return;
  auto dictionary = WBStatusHelper::emoticonDic();
  size_t shrunk = 0;
  for (const auto& match : matches) {
    if (skippedPostMatch(match)) continue;
    // Shifts the match back by the units already removed. If an earlier 4-unit code became a
    // 1-unit picture, shrunk is 3 and a match found at 20 now starts at 17.
    ui::Range range{match.range().location - shrunk, match.range().length};
    auto attributes = text.attributesAt(range.location);
    // Codes inside a link, topic or mention, or at a picture already placed, are left as text.
    if (attributes.highlight || attributes.attachment) continue;
    auto found = dictionary->find(match.text());
    // A code with no dictionary entry, or whose image fails to load, stays as written, and shrunk
    // does not change.
    if (found == dictionary->end()) continue;
    auto image = WBStatusHelper::imageWithPath(found->second);
    if (!image) continue;
    ui::AttributedString picture = pictureAttachment(image, fontSize, false);
    // The picture run keeps the code it replaced as its backing string.
    picture.setBackedString(std::make_shared<const ui::TextBackedString>(ui::TextBackedString{match.text()}));
    text.replace(range, picture);
    // Adds the units this replacement removed, for shifting later matches.
    shrunk += range.length - picture.length();
  }
}

}  // namespace post_text

WBStatusLayout::WBStatusLayout(const TVQGameFeedItem& item, int maxWidth)
    : WBStatusLayout(item.feedContent.description(), maxWidth) {}

// Measures right away. A layout built with the default constructor reports height 0 until
// layoutTextWithMaxWidth is called.
WBStatusLayout::WBStatusLayout(std::string text, int maxWidth) : content(std::move(text)) {
  layoutTextWithMaxWidth(maxWidth);
}

std::optional<ui::AttributedString> WBStatusLayout::textWithText(const std::string& text, double fontSize,
                                                                  const ui::Color& color) const {
  // Empty input yields nothing, so the caller leaves the height at 0.
  if (text.empty()) return std::nullopt;
  ui::TextAttributes attributes;
  attributes.font = ui::Font::system(fontSize);
  attributes.color = color;
  ui::AttributedString styled(text, attributes);
  // The order of these passes decides precedence, because each pass skips matches that start
  // inside an existing highlight.
  post_text::highlightMatches(styled, WBStatusHelper::regexUrl(), "url", false);
  post_text::highlightMatches(styled, WBStatusHelper::regexTopic(), "topic", true);
  post_text::highlightMatches(styled, WBStatusHelper::regexAt(), "at", true);
  post_text::replaceEmoticons(styled, fontSize);
  return styled;
}

void WBStatusLayout::layoutTextWithMaxWidth(int maxWidth) {
  // Resets the height first, so an empty text leaves 0 rather than an earlier measurement.
  setTextHeight(0);
  // textWithText is virtual, so the subclass's styling is what gets measured. That only works once
  // the subclass is fully built, which is why subclasses use the Deferred constructor.
  auto styled = textWithText(content, post_text::kFontSize, post_text::kTextColor);
  if (!styled || styled->empty()) return;
  auto layout = ui::RichTextLayout::layout(post_text::container(maxWidth), *styled);
  setTextHeight(layout->textBoundingSize().height);
}

CommentStackLayout::CommentStackLayout(const TVQGameCommentItem& reply, int maxWidth, const std::string& tag,
                                       const std::string& time)
    : WBStatusLayout(Deferred{}), hostName(reply.sourceUName.description()), tagName(tag), time(time) {
  content = reply.summaryText();  // a reply of pictures or a clip only says so
  // Measures only after the name, tag and time are set, because the override reads them.
  layoutTextWithMaxWidth(maxWidth);
}

std::optional<ui::AttributedString> CommentStackLayout::textWithText(const std::string& text, double,
                                                                      const ui::Color&) const {
  // The size and colour passed in are ignored.
  auto styled = WBStatusLayout::textWithText(text, 14, ui::Color::rgb255(85, 85, 85));
  // An empty reply gets no name or time either, so its height stays 0.
  if (!styled) return std::nullopt;
  return mergeAttributeString(*styled, hostName, tagName, time);
}

ui::AttributedString& CommentStackLayout::mergeAttributeString(ui::AttributedString& text, const std::string& host,
                                                               const std::string& tag, const std::string& time) {
  static constexpr ui::Color kNameColor = ui::Color::rgb255(62, 120, 178);
  // Ranges count UTF-16 units, and the badge starts after the host and one space. For host "Ann"
  // and tag "VIP", the prefix is "Ann VIP :", the badge range is {4, 3} and the name range is {0,
  // 3}.
  ui::AttributedString prefix(host + " " + tag + " :");
  ui::AttributedString hostText(host);
  ui::Range badge{hostText.length() + 1, ui::AttributedString(tag).length()};
  auto border = std::make_shared<ui::TextBorder>();
  border->fillColor = kNameColor;
  border->insets = ui::EdgeInsets(-2, 0, -2, 0);
  prefix.setBackgroundBorder(border, badge);
  prefix.setColor(ui::Color::white(), badge);
  prefix.setFont(ui::Font::system(12), badge);
  ui::Range name{0, hostText.length()};
  prefix.setFont(ui::Font::system(14), name);
  prefix.setColor(kNameColor, name);
  // The text is changed in place; the same reference is returned to the caller.
  text.insert(0, prefix);

  ui::TextAttributes suffixAttributes;
  suffixAttributes.font = ui::Font::system(11);
  suffixAttributes.color = ui::Color::rgb255(170, 170, 170);
  // Three spaces separate the time from the reply text.
  text.append(ui::AttributedString("   " + time + " ", suffixAttributes));
  return text;
}

ui::Size feedContentSize(const TVQGameFeedItem& item, double maxWidth) {
  int width = static_cast<int>(maxWidth);
  std::string content = item.feedContent.description();
  // Entries are keyed by the whole-point width. A width seen for the first time gets a default
  // entry, written through the const item.
  auto& measure = item.measures[width];
  // Measures again only when the description differs from the text the entry was measured for;
  // otherwise the stored height is reused.
  if (measure.content != content) {
    // The layout uses the truncated width: for 320.7, both the key and the layout width are 320,
    // while the returned size keeps 320.7.
    measure = TVQGameFeedItem::Measure{content, WBStatusLayout(content, width).textHeight(), std::nullopt};
  }
  return ui::Size(maxWidth, measure.textHeight);
}
