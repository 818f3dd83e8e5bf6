#pragma once
// The measuring side of the post and comment texts: WBStatusLayout styles a text as the post
// views show it (links, #topics# and @mentions highlighted, [emoticon] codes as inline
// pictures) and lays it out at a width in 25-point lines to learn its height;
// CommentStackLayout does the same for one line of stacked replies, whose text carries the
// author's name, a badge word and a time around it. feedContentSize measures a post once
// per width and keeps the height with the post. Nothing here draws. Main thread.
//
// post_text holds the styling steps that the layouts and the post text label share.
#include <memory>
#include <optional>
#include <string>

#include "platform/base/regex.h"
#include "platform/ui/geometry/color.h"
#include "platform/ui/text/attributed_string.h"
#include "platform/ui/text/rich_text_layout.h"

class TVQGameFeedItem;
class TVQGameCommentItem;

namespace post_text {

inline constexpr double kFontSize = 16;
inline constexpr double kLineHeight = 25;
inline constexpr ui::Color kTextColor = ui::Color::fromRGB(0x333333);
inline constexpr ui::Color kLinkColor = ui::Color::fromRGB(0x527ead);

// The pressed look of every link, topic and mention: fill #bfdffe, corner radius 3, two
// points above and below the glyphs. One object for the process.
std::shared_ptr<const ui::TextBorder> highlightBorder();
// The container every post text is laid out in: the width, unbounded height, 25-point lines.
ui::TextContainer container(double width);

// Colours every match of the pattern whose first character carries no highlight yet and
// gives it a highlight under `key`: the match itself, or without its first character.
void highlightMatches(ui::AttributedString& text, const base::Regex& pattern, const std::string& key,
                      bool dropFirstCharacter);
// Replaces every emoticon code that the emoticon bundle has a picture for, and that lies in
// no highlight or attachment, by the picture sized to the font (backed by the code).
void replaceEmoticons(ui::AttributedString& text, double fontSize);
// One inline picture in a run as wide as the font size, on 0.86 of it above the baseline and
// 0.14 below; with `shrink` a tenth of the size is taken off each side, in whole pixels.
ui::AttributedString pictureAttachment(const ui::ImagePtr& image, double fontSize, bool shrink);

}  // namespace post_text

class WBStatusLayout {
 public:
  WBStatusLayout() = default;
  WBStatusLayout(const TVQGameFeedItem& item, int maxWidth);
  WBStatusLayout(std::string content, int maxWidth);
  virtual ~WBStatusLayout() = default;

  std::string content;

  // Measures again at the width; textHeight is 0 for an empty styled text.
  virtual void layoutTextWithMaxWidth(int maxWidth);
  // The styled text; nothing for an empty text.
  virtual std::optional<ui::AttributedString> textWithText(const std::string& text, double fontSize,
                                                            const ui::Color& color) const;

  double textHeight() const { return textHeight_; }
  void setTextHeight(double height) { textHeight_ = height; }

 protected:
  // For subclasses that measure in their own constructors.
  struct Deferred {};
  explicit WBStatusLayout(Deferred) {}

 private:
  double textHeight_ = 0;
};

class CommentStackLayout : public WBStatusLayout {
 public:
  static constexpr const char* kSampleTime = "2014-01-01";

  // The reply's text with its author (sourceUName), the badge word and a time (the sample
  // time unless given).
  CommentStackLayout(const TVQGameCommentItem& reply, int maxWidth, const std::string& tag,
                     const std::string& time = kSampleTime);

  std::string hostName;
  std::string tagName;
  std::string time;

  // At 14 points in grey 85, whatever size and colour it is given, then merged.
  std::optional<ui::AttributedString> textWithText(const std::string& text, double fontSize,
                                                    const ui::Color& color) const override;

  // Puts "name badge :" in front of the text (the name at 14 points in (62, 120, 178), the
  // badge white at 12 points on a fill of that colour) and "   time " at 11 points in grey
  // 170 behind it. Returns the same text.
  static ui::AttributedString& mergeAttributeString(ui::AttributedString& text, const std::string& host,
                                                    const std::string& tag, const std::string& time);
};

// The post's text laid out at a width truncated to whole points, as the list's label lays it
// out: the width as given and the text's height. Measured once per width and kept with the post.
ui::Size feedContentSize(const TVQGameFeedItem& item, double maxWidth);
