/*
 * A rich-text label for post text. It turns action links, ordinary addresses, topics and @ names
 * into tappable highlights, replaces emoticons, and lays the text out at its own width. On a long
 * press it shows a copy menu with a veil view behind it. Text flows from setText through
 * layoutText and textWithText, which runs replaceLinks, the topic pass, formatAtRegexWithText and
 * the emoticon pass. A tap reads the highlight's "url" and hands it to the delegate. CommentLabel
 * restyles the text and merges in the host, tag and time.
 */
#include "kestrel/community/views/tvq_game_copy_label.h"

#include <nlohmann/json.hpp>

#include "kestrel/community/views/wb_status_layout.h"
#include "kestrel/core/codec/encode_decode_helper.h"
#include "kestrel/core/models/message_models.h"
#include "kestrel/uikit/emoticon/wb_status_helper.h"
#include "platform/base/config.h"
#include "platform/base/notification_center.h"
#include "platform/base/pasteboard.h"
#include "platform/ui/components/popup_menu.h"
#include "platform/ui/gestures/recognizers.h"
#include "platform/ui/image/image.h"

namespace action_link {

std::string prefix() { return base::Config::get("community.action_link_prefix", "https://bbs.kestrel.example/action?action="); }

// A link is an action link only when it begins with the configured prefix; shorter links fail
// before the comparison.
bool isActionLink(const std::string& link) {
  const std::string start = prefix();
  return link.size() >= start.size() && link.compare(0, start.size(), start) == 0;
}

std::shared_ptr<TVQGameMessageItem> messageItem(const std::string& link) {
  if (!isActionLink(link)) return nullptr;
  std::string payload = link.substr(prefix().size());
  std::string spaced;
  spaced.reserve(payload.size());
  // Each '+' becomes "%20" before URL-decoding, so "a+b" decodes to "a b" rather than keeping the
  // plus.
  for (char c : payload) {
    if (c == '+') {
      spaced += "%20";
    } else {
      spaced += c;
    }
  }
  auto decoded = EncodeDecodeHelper::decodedUrlString(spaced);
  if (!decoded) return nullptr;
  // The JSON is parsed without exceptions, so a malformed or non-object payload yields null.
  auto json = nlohmann::json::parse(*decoded, nullptr, false);
  if (json.is_discarded() || !json.is_object()) return nullptr;
  auto item = std::make_shared<TVQGameMessageItem>();
  if (!item->fill(json)) return nullptr;
  const ModelValue& type = item->messageType;
  long long number = type.longLongValue();
  // The type must be a whole number from 1 to 7, given either as a number or as text that reads
  // exactly as its integer. For example, 3.0 passes, while 3.5, "03" and 8 fail.
  bool whole = type.isNumber() ? type.doubleValue() == static_cast<double>(number)
                               : type.isText() && type.string() == std::to_string(number);
  if (!whole || number < 1 || number > 7) return nullptr;
  return item;
}

}  // namespace action_link

namespace {

// The chip icon of an action link's type; "url" for an ordinary address (type 0).
const char* chipIconName(long long type) {
  // Types 6, 7 and any other value have no icon. For type 6, replaceLinks shows "@" plus the
  // description instead.
  switch (type) {
    case 0:
    case 1: return "url";
    case 2: return "tab";
    case 3: return "channel";
    case 4:
    case 5: return "tweet";
    default: return nullptr;
  }
}

}  // namespace

TVQGameCopyLabel::TVQGameCopyLabel(const ui::Rect& frame) : ui::RichTextLabel(frame) {}

TVQGameCopyLabel::~TVQGameCopyLabel() {
  // This removes the popup-menu observer added in setUp.
  base::NotificationCenter::defaultCenter().removeObserver(this);
}

void TVQGameCopyLabel::setUp() {
  setBackgroundColor(ui::Color::clear());
  setUserInteractionEnabled(true);
  auto self = sharedAs<TVQGameCopyLabel>();
  std::weak_ptr<TVQGameCopyLabel> weak = self;
  // The gesture, observer and tap closures hold the label weakly, so they do not keep it alive.
  auto press = ui::LongPressGestureRecognizer::make([weak](ui::GestureRecognizer& recognizer) {
    if (auto label = weak.lock()) label->longPressGestureRecognizerHandle(recognizer);
  });
  press->setMinimumPressDuration(0.4);
  addGestureRecognizer(press);
  // No sender is given, so the veil is removed whenever any popup menu hides.
  base::NotificationCenter::defaultCenter().addObserver(this, ui::kPopupMenuWillHideNotification, nullptr,
                                                        [weak](const base::Notification&) {
                                                          if (auto label = weak.lock()) label->willHidnMenu();
                                                        });
  setTextVerticalAlignment(ui::TextVerticalAlignment::Top);
  setDisplaysAsynchronously(true);
  setIgnoreCommonProperties(false);
  setFadeOnAsynchronouslyDisplay(false);
  setFadeOnHighlight(false);
  setLineBreakMode(ui::LineBreakMode::CharWrap);
  setHighlightTapAction([weak](ui::View&, const ui::AttributedString& text, ui::Range range, ui::Rect) {
    if (auto label = weak.lock()) label->tapped(text, range);
  });
}

void TVQGameCopyLabel::tapped(const ui::AttributedString& text, ui::Range range) {
  // Out-of-range taps are ignored. Only highlights carrying "url", which replaceLinks sets, reach
  // the delegate; topic and @ highlights stop here.
  if (range.location >= text.length()) return;
  auto highlight = text.attributesAt(range.location).highlight;
  if (!highlight) return;
  auto url = highlight->userInfo.find("url");
  if (url == highlight->userInfo.end()) return;
  if (auto delegate = responLabelDelegate.lock()) delegate->didClickedLink(url->second);
}

void TVQGameCopyLabel::setText(const std::string& text) {
  // hasText_ separates a first empty text from never having had text, so the first setText always
  // lays out.
  if (hasText_ && text == text_) return;
  text_ = text;
  hasText_ = true;
  layoutText(text);
}

void TVQGameCopyLabel::layoutText(const std::string& text) {
  textHeight_ = 0;
  // The laid-out width is recorded so boundsSizeDidChange lays out again only when the width
  // changes.
  laidOutWidth_ = bounds().width();
  auto styled = textWithText(text, post_text::kFontSize, post_text::kTextColor);
  // Empty or unstyled text clears both the layout and the attributed text, and leaves textHeight_
  // at 0.
  if (!styled || styled->empty()) {
    setTextLayout(nullptr);
    setAttributedText(ui::AttributedString());
    return;
  }
  auto layout = ui::RichTextLayout::layout(post_text::container(laidOutWidth_), *styled);
  textHeight_ = layout->textBoundingSize().height;
  setTextLayout(layout);
}

// This styles the text the same way layoutText does, at any given width, without touching the
// label. Empty text measures 0 high.
ui::Size TVQGameCopyLabel::preferredSizeWithMaxWidth(double width, const std::string& text) {
  auto styled = textWithText(text, post_text::kFontSize, post_text::kTextColor);
  if (!styled || styled->empty()) return ui::Size(width, 0);
  return ui::Size(width, ui::RichTextLayout::layout(post_text::container(width), *styled)->textBoundingSize().height);
}

void TVQGameCopyLabel::boundsSizeDidChange(const ui::Size& oldSize) {
  ui::RichTextLabel::boundsSizeDidChange(oldSize);
  // The text wraps at the label's width: a new width lays it out again.
  if (hasText_ && bounds().width() != laidOutWidth_) layoutText(text_);
}

void TVQGameCopyLabel::replaceLinks(ui::AttributedString& text, double fontSize) const {
  auto matches = WBStatusHelper::regexUrl().matches(text.string());
  // Matches are found on the original string, but each chip changes the text's length. shift moves
  // later ranges accordingly: a 30-character link replaced by a 5-character chip makes shift −25
  // for the next match.
  long long shift = 0;
  for (const auto& match : matches) {
    // Ranges that were not found and matches shorter than two characters are skipped.
    if (!match.range().found() || match.range().length < 2) continue;
    ui::Range range{static_cast<size_t>(static_cast<long long>(match.range().location) + shift), match.range().length};
    const std::string& link = match.text();
    long long type = 0;
    std::string caption = "网页连接";
    if (action_link::isActionLink(link)) {
      auto message = action_link::messageItem(link);
      if (!message) continue;  // not a link this app can follow: it stays text
      type = message->messageType.longLongValue();
      std::string description = message->messageDescription().description();
      caption = type == 6 ? "@" + description : description;
    } else if (text.attributesAt(range.location).highlight) {
      continue;
    }
    ui::AttributedString chip;
    // The icon is added only when its image exists. Type 6 never gets one.
    if (const char* icon = chipIconName(type); icon && type != 6) {
      if (auto image = ui::Image::named(icon)) chip.append(post_text::pictureAttachment(image, fontSize, false));
    }
    ui::TextAttributes attributes;
    attributes.font = ui::Font::system(fontSize);
    attributes.color = post_text::kLinkColor;
    chip.append(ui::AttributedString(caption, attributes));
    chip.setColor(post_text::kLinkColor);
    auto highlight = std::make_shared<ui::TextHighlight>();
    highlight->backgroundBorder = post_text::highlightBorder();
    // The link is stored both in the highlight's "url", which tapped reads, and as the chip's
    // backed string.
    highlight->userInfo["url"] = link;
    chip.setHighlight(highlight);
    chip.setBackedString(std::make_shared<const ui::TextBackedString>(ui::TextBackedString{link}));
    text.replace(range, chip);
    shift += static_cast<long long>(chip.length()) - static_cast<long long>(range.length);
  }
}

std::optional<ui::AttributedString> TVQGameCopyLabel::textWithText(const std::string& text, double fontSize,
                                                                    const ui::Color& color) const {
  if (text.empty()) return std::nullopt;
  ui::TextAttributes attributes;
  attributes.font = ui::Font::system(fontSize);
  attributes.color = color;
  ui::AttributedString styled(text, attributes);
  // The link, topic and @ passes run only when enableRegexText is set. Links go first, so
  // formatAtRegexWithText skips @ marks inside chips. Emoticons are replaced in every case.
  if (enableRegexText) {
    replaceLinks(styled, fontSize);
    post_text::highlightMatches(styled, WBStatusHelper::regexTopic(), "topic", true);
    formatAtRegexWithText(styled, post_text::highlightBorder());
  }
  post_text::replaceEmoticons(styled, fontSize);
  return styled;
}

ui::AttributedString& TVQGameCopyLabel::formatAtRegexWithText(ui::AttributedString& text,
                                                              std::shared_ptr<const ui::TextBorder> border) const {
  for (const auto& match : WBStatusHelper::regexAt().matches(text.string())) {
    if (!match.range().found() || match.range().length < 2) continue;
    ui::Range range = match.range();
    if (text.attributesAt(range.location).highlight) continue;
    auto highlight = std::make_shared<ui::TextHighlight>();
    highlight->backgroundBorder = border;
    // The "at" value is the match without its first character, so "@Bob" stores "Bob".
    highlight->userInfo["at"] = text.substring({range.location + 1, range.length - 1}).string();
    text.setColor(post_text::kLinkColor, range);
    text.setHighlight(highlight, range);
  }
  return text;
}

std::shared_ptr<ui::View> TVQGameCopyLabel::maskView() {
  // The veil is made once and given the label's frame on each call, because it is inserted into
  // the superview just below the label.
  if (!maskView_) {
    maskView_ = ui::View::make();
    maskView_->setBackgroundColor(ui::Color::white(kVeilWhite));
    maskView_->setOpaque(true);
  }
  maskView_->setFrame(frame());
  return maskView_;
}

void TVQGameCopyLabel::longPressGestureRecognizerHandle(ui::GestureRecognizer& recognizer) {
  // The menu opens only when the press begins and only if shouldShowMenu is set, so a continuing
  // press does not reopen it.
  if (recognizer.state() != ui::GestureState::Began || !shouldShowMenu) return;
  becomeFirstResponder();
  auto self = sharedAs<TVQGameCopyLabel>();
  std::weak_ptr<TVQGameCopyLabel> weak = self;
  ui::PopupMenuItem copy;
  copy.title = "复制";
  copy.action = [weak] {
    if (auto label = weak.lock()) label->copyText();
  };
  // The menu is anchored on the label's left half.
  ui::Rect anchor(0, 0, bounds().width() / 2, bounds().height());
  if (auto parent = superview()) parent->insertSubviewBelow(maskView(), self);
  ui::PopupMenu::showMenuInView(self, anchor, {copy});
}

void TVQGameCopyLabel::copyText() {
  // The raw text_ is copied, not the displayed chips or emoticons.
  base::Pasteboard::general()->setString(text_);
  resignFirstResponder();
  if (maskView_) maskView_->removeFromSuperview();
}

void TVQGameCopyLabel::deleteAction() {
  if (auto delegate = responLabelDelegate.lock()) delegate->didDeleteAction();
  // The veil is also removed after a delete, just as after a copy or when a menu hides.
  if (maskView_) maskView_->removeFromSuperview();
}

void TVQGameCopyLabel::willHidnMenu() {
  if (maskView_) maskView_->removeFromSuperview();
}

std::optional<ui::AttributedString> CommentLabel::textWithText(const std::string& text, double,
                                                                const ui::Color&) const {
  // CommentLabel ignores the size and color it is given: it uses 14-point grey text, then merges
  // hostName, tagName and time into it.
  auto styled = TVQGameCopyLabel::textWithText(text, 14, ui::Color::rgb255(85, 85, 85));
  if (!styled) return std::nullopt;
  return CommentStackLayout::mergeAttributeString(*styled, hostName, tagName, time);
}
