// What a player types into the post composer's editor (PlaceHolderTextView, with the compose
// text parser that turns #topics#, @mentions, topic cards and [emoticon] codes into coloured
// and bound ranges after every edit). The input is edits separated by a zero byte; an edit
// starting "s" first moves the selection (two bytes: start and length, within the text), one
// starting "d" deletes backwards (a byte: how often), anything else is typed.
#include <memory>
#include <string>

#include "fuzz/fuzz_target.h"
#include "kestrel/uikit/text/place_holder_text_view.h"

KESTREL_FUZZ_TARGET(compose_text) {
  fuzz::environment();
  auto editor = std::make_shared<PlaceHolderTextView>(ui::Rect(8, 8, 359, 200));
  editor->setPlaceHolder("分享新鲜事...");
  for (std::string_view edit : fuzz::split(std::string_view(reinterpret_cast<const char*>(data), size),
                                           std::string_view("\0", 1))) {
    fuzz::Input part(reinterpret_cast<const std::uint8_t*>(edit.data()), edit.size());
    const size_t length = editor->attributedText().length();
    if (edit.starts_with("s")) {
      part.byte();
      size_t start = length == 0 ? 0 : part.byte() % (length + 1);
      size_t count = part.byte() % (length - start + 1);
      editor->setSelectedRange(ui::Range{start, count});
      editor->insertText(std::string(part.rest()));
    } else if (edit.starts_with("d")) {
      part.byte();
      for (int times = part.byte() % 16; times > 0; --times) editor->deleteBackward();
    } else {
      editor->insertText(std::string(edit));
    }
  }
  editor->copy();
  fuzz::settle();
  return 0;
}
