/*
 * Sets up the composer editor. The constructor fixes the font, insets and scrolling, installs the
 * compose text parser and a line position modifier with 1.5 line height, and subscribes the view
 * to its own text change notification so the changed flag can be set. The destructor removes that
 * subscription.
 */
#include "kestrel/uikit/text/place_holder_text_view.h"

#include "kestrel/uikit/text/wb_status_compose_text_parser.h"
#include "kestrel/uikit/text/wb_text_line_position_modifier.h"
#include "platform/base/notification_center.h"

PlaceHolderTextView::PlaceHolderTextView(const ui::Rect& frame) : ui::RichTextView(frame) {
  setFont(ui::Font::system(15));
  setTextContainerInset(ui::EdgeInsets());
  setAutoresizingMask(ui::Autoresizing::FlexibleSize);
  setShowsVerticalScrollIndicator(false);
  setAlwaysBounceVertical(true);
  setAllowsCopyAttributedString(false);
  setTextParser(std::make_shared<WBStatusComposeTextParser>());
  auto modifier = std::make_shared<WBTextLinePositionModifier>();
  modifier->font = ui::Font::named("Heiti SC", 15);
  modifier->paddingTop = 5;
  modifier->paddingBottom = 12;
  modifier->lineHeightMultiple = 1.5;
  setLinePositionModifier(modifier);
  // Only the player's edits post this notification; text set in code does not.
  base::NotificationCenter::defaultCenter().addObserver(this, ui::kRichTextViewTextDidChangeNotification,
                                                        static_cast<const ui::RichTextView*>(this),
                                                        [this](const base::Notification&) { textHasChanged_ = true; });
}

PlaceHolderTextView::~PlaceHolderTextView() { base::NotificationCenter::defaultCenter().removeObserver(this); }

void PlaceHolderTextView::setPlaceHolder(std::optional<std::string> placeHolder) {
  placeHolder_ = std::move(placeHolder);
  // An absent placeholder returns before touching the placeholder text already shown, so only the
  // stored value is cleared.
  if (!placeHolder_) return;
  ui::TextAttributes attributes;
  attributes.font = ui::Font::system(17);
  // Each channel is 200/256, a light grey.
  attributes.color = ui::Color(0.78125, 0.78125, 0.78125, 1);
  setPlaceholderAttributedText(ui::AttributedString(*placeHolder_, attributes));
}
