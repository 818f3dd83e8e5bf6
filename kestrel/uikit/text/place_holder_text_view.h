#pragma once
// The post composer's editor: a rich text view that shows emoticon codes and topic cards
// as pictures while the player types (the compose text parser), lays its lines out at a
// fixed pitch (WBTextLinePositionModifier), shows a grey placeholder while empty, and
// remembers whether the player has changed the text (setting it in code does not count).
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/text/rich_text_view.h"

class WBStatusComposeTextParser;
class WBTextLinePositionModifier;

class PlaceHolderTextView : public ui::RichTextView {
 public:
  explicit PlaceHolderTextView(const ui::Rect& frame = ui::Rect());
  ~PlaceHolderTextView() override;

  const std::optional<std::string>& placeHolder() const { return placeHolder_; }
  // A text becomes the grey placeholder (system font 17); nothing keeps the previous one.
  void setPlaceHolder(std::optional<std::string> placeHolder);

  // Whether the player has edited the text since the view was made.
  bool textHasChanged() const { return textHasChanged_; }

 private:
  std::optional<std::string> placeHolder_;
  bool textHasChanged_ = false;
};
