// The SMS composer's editor: the navigation bar's "取消", "新信息" and "发送" over the
// recipients, the body and the attachments.
#include "platform/sdk/composer_sheet.h"
#include "platform/sdk/composers.h"
#include "platform/ui/controllers/bar_items.h"
#include "platform/ui/window/screen.h"

namespace sdk {

namespace {

constexpr double kStatusAndBarHeight = 64;

// The composer's first page; it shows what its composer holds.
class MessageComposeEditor : public ui::ViewController {
 public:
  // Holds the composer weakly; the composer owns this editor through editor_ and its view
  // controllers.
  explicit MessageComposeEditor(std::weak_ptr<MessageComposer> composer) : composer_(std::move(composer)) {}

  void loadView() override {
    auto root = ui::View::make(ui::Screen::main().bounds());
    root->setBackgroundColor(ui::Color::white());
    setView(root);
    // The first fill happens once the view exists; earlier fill() calls return early.
    fill();
  }

  void fill() {
    auto composer = composer_.lock();
    if (!composer || !isViewLoaded()) return;
    auto root = view();
    const auto shown = root->subviews();
    // Rebuilds from scratch each time, so repeated refreshes never stack old labels.
    for (const auto& subview : shown) subview->removeFromSuperview();
    lines.clear();
    // Below the status bar and the composer's navigation bar.
    const double top = composer->isNavigationBarHidden() ? 0 : kStatusAndBarHeight;
    sheet::addMessageLines(*root, top, root->bounds().width(), {"收件人：" + sheet::listText(composer->recipients())},
                           composer->body(), composer->attachments(), lines);
  }

  // Filled by addMessageLines; read by lineLabels().
  std::vector<std::shared_ptr<ui::Label>> lines;

 private:
  std::weak_ptr<MessageComposer> composer_;
};

}  // namespace

std::shared_ptr<MessageComposer> MessageComposer::create() {
  auto composer = std::shared_ptr<MessageComposer>(new MessageComposer());
  std::weak_ptr<MessageComposer> weak = composer;
  auto editor = std::make_shared<MessageComposeEditor>(weak);
  editor->setTitle(std::string("新信息"));
  auto item = editor->navigationItem();
  // The buttons capture the composer weakly, so a tap after the composer is gone does nothing.
  item->setLeftBarButtonItem(ui::BarButtonItem::withTitle("取消", ui::BarButtonItemStyle::Plain, [weak](ui::BarButtonItem&) {
    if (auto self = weak.lock()) self->userCancel();
  }));
  item->setRightBarButtonItem(ui::BarButtonItem::withTitle("发送", ui::BarButtonItemStyle::Done, [weak](ui::BarButtonItem&) {
    if (auto self = weak.lock()) self->userSend();
  }));
  composer->editor_ = editor;
  composer->setViewControllers({editor});
  return composer;
}

void MessageComposer::refreshEditor() {
  // Does nothing when editor_ is not a MessageComposeEditor.
  if (auto editor = std::dynamic_pointer_cast<MessageComposeEditor>(editor_)) editor->fill();
}

std::vector<std::shared_ptr<ui::Label>> MessageComposer::lineLabels() const {
  auto editor = std::dynamic_pointer_cast<MessageComposeEditor>(editor_);
  // Returns an empty list when the editor is not a MessageComposeEditor.
  return editor ? editor->lines : std::vector<std::shared_ptr<ui::Label>>{};
}

}  // namespace sdk
