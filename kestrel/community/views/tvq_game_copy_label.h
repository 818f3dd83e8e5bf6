#pragma once
// The label of every post and comment text: 16 points in #333333 on 25-point lines. It turns
// web addresses into tappable chips (an ordinary address becomes the "url" icon and
// "网页连接"; an action link becomes its type's icon and the caption it carries, or "@name"
// for a link to a user), colours #topics# and @mentions, shows [emoticon] codes as pictures,
// and offers "复制" on a long press with a grey veil behind it.
//
// Post and comment texts come from other players: an action link's payload is decoded
// defensively, and one that does not decode to a message the router knows stays plain text,
// so the label reports only links it could decode. A tap on a chip tells the delegate the
// link's whole text; what opens is the owner's choice.
//
// CommentLabel shows one line of a comment stack: the author's name, a badge word and the
// time around the reply's text at 14 points.
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/text/rich_text_label.h"

class TVQGameMessageItem;

class TVQGameCopyLabelDelegate {
 public:
  virtual ~TVQGameCopyLabelDelegate() = default;
  virtual void didDeleteAction() {}
  virtual void didClickedLink(const std::string& link) { (void)link; }
};

// An action link: the community's fixed link prefix followed by a percent-encoded JSON
// message ("+" for a space) with "messageType" 1 to 7 and "description".
namespace action_link {
// "https://bbs.kestrel.example/action?action=", or the setting "community.action_link_prefix".
std::string prefix();
bool isActionLink(const std::string& link);
// The message an action link carries: nothing when the link is not one, or its payload is
// not percent-encoded JSON of an object whose messageType is 1 to 7.
std::shared_ptr<TVQGameMessageItem> messageItem(const std::string& link);
}  // namespace action_link

class TVQGameCopyLabel : public ui::RichTextLabel {
 public:
  // The menu's veil (white level 0.732 behind the label while the menu shows).
  static constexpr double kVeilWhite = 0.732;

  explicit TVQGameCopyLabel(const ui::Rect& frame = ui::Rect());
  ~TVQGameCopyLabel() override;
  // Makes a label (the long press needs the object in a shared pointer).
  template <class T = TVQGameCopyLabel>
  static std::shared_ptr<T> create(const ui::Rect& frame = ui::Rect()) {
    auto label = std::make_shared<T>(frame);
    label->setUp();
    return label;
  }

  std::weak_ptr<TVQGameCopyLabelDelegate> responLabelDelegate;
  bool shouldShowMenu = true;
  bool enableRegexText = true;
  // Set by the owners for the current player's own texts.
  bool isMeContent = false;

  // Lays the text out again when it differs from the text shown.
  void setText(const std::string& text);
  const std::string& plainText() const { return text_; }
  // Styles the text at 16 points in #333333 and shows it laid out at the label's width.
  void layoutText(const std::string& text);
  // The text styled as this label shows it, laid out at the width: the width and its height.
  ui::Size preferredSizeWithMaxWidth(double width, const std::string& text);
  // Height of the text shown (0 until laid out).
  double textHeight() const { return textHeight_; }

  // The conversion: nothing for an empty text.
  virtual std::optional<ui::AttributedString> textWithText(const std::string& text, double fontSize,
                                                            const ui::Color& color) const;
  // Runs the mention step alone over a text.
  ui::AttributedString& formatAtRegexWithText(ui::AttributedString& text,
                                              std::shared_ptr<const ui::TextBorder> border) const;

  // The menu.
  void longPressGestureRecognizerHandle(ui::GestureRecognizer& recognizer);
  void copyText();
  void deleteAction();
  void willHidnMenu();
  std::shared_ptr<ui::View> maskView();

  bool canBecomeFirstResponder() const override { return true; }

 protected:
  void boundsSizeDidChange(const ui::Size& oldSize) override;

 private:
  void setUp();
  void tapped(const ui::AttributedString& text, ui::Range range);
  // Turns the web addresses of the text into chips.
  void replaceLinks(ui::AttributedString& text, double fontSize) const;

  std::string text_;
  bool hasText_ = false;
  double textHeight_ = 0;
  double laidOutWidth_ = -1;
  std::shared_ptr<ui::View> maskView_;
};

class CommentLabel : public TVQGameCopyLabel {
 public:
  explicit CommentLabel(const ui::Rect& frame = ui::Rect()) : TVQGameCopyLabel(frame) {}

  std::string hostName = "玩家昵称";
  std::string tagName = "楼主";
  std::string time = "2014-01-01";

  // At 14 points in grey 85 whatever it is given, with the name, badge and time around it.
  std::optional<ui::AttributedString> textWithText(const std::string& text, double fontSize,
                                                    const ui::Color& color) const override;
};
