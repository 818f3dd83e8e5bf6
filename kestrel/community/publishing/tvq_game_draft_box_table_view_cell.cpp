/*
 * Builds and fills one draft-box row. registerNib registers a builder under the nib name that
 * makes the cell at screen width and 86 points tall, with a resend button whose tap reaches
 * reUploadClicked and through it the weak delegate. awakeFromNib styles that button, if one has
 * been set, and adds the lazily made thumbnail, clip marker, text label and selection mark.
 * setCellModel passes a model's editing, selection, draft and uploading flags through the matching
 * setters, and setTweetItem lays the text out either beside a 67-point thumbnail or across the row
 * when the draft has neither picture nor clip.
 */
#include "kestrel/community/publishing/tvq_game_draft_box_table_view_cell.h"

#include "kestrel/core/models/community_models.h"
#include "kestrel/core/skin/configuration.h"
#include "platform/ui/controllers/nib.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/window/screen.h"

namespace {

double screenWidth() { return ui::Screen::main().bounds().width(); }

}  // namespace

void TVQGameDraftBoxTableViewCell::registerNib() {
  ui::Nib::registerBuilder(kNibName, [](const std::shared_ptr<ui::Responder>&) {
    auto cell = std::make_shared<TVQGameDraftBoxTableViewCell>();
    cell->setFrame(ui::Rect(0, 0, screenWidth(), 86));
    auto button = ui::Button::make(ui::ButtonType::Custom);
    // The 56-point button ends 10 points from the right edge; on a 375-point screen it spans x 309
    // to 365, vertically centred in the 86-point row (28 + 30 + 28).
    button->setFrame(ui::Rect(screenWidth() - 66, 28, 56, 30));
    button->setTitle("重发", ui::ControlState::Normal);
    button->setTitle("发送中", ui::ControlState::Disabled);
    button->setTitleColor(Configuration::mainTintColor(), ui::ControlState::Normal);
    button->setTitleColor(ui::Color::rgb255(170, 170, 170), ui::ControlState::Disabled);
    button->titleLabel()->setFont(ui::Font::system(13));
    // Weak, so the button's handler does not keep alive the cell that holds the button through its
    // content view.
    std::weak_ptr<TVQGameDraftBoxTableViewCell> weak = cell;
    button->addTarget(
        [weak](ui::Control&, const ui::Event*) {
          if (auto c = weak.lock()) c->reUploadClicked();
        },
        ui::ControlEvent::TouchUpInside);
    cell->contentView()->addSubview(button);
    // The cell keeps only a weak reference; the content view's subview list is what holds the
    // button, so reuploadBtn() can return null.
    cell->setReuploadBtn(button);
    return std::vector<ui::ViewPtr>{cell};
  });
}

TVQGameDraftBoxTableViewCell::TVQGameDraftBoxTableViewCell()
    : BaseTableViewCell(ui::TableViewCellStyle::Default, kReuseIdentifier) {}

const std::shared_ptr<ui::ImageView>& TVQGameDraftBoxTableViewCell::tweetImageView() {
  if (!tweetImageView_) {
    tweetImageView_ = std::make_shared<ui::ImageView>(ui::Rect(10, 10, 67, 67));
    tweetImageView_->setContentMode(ui::ContentMode::ScaleAspectFill);
    tweetImageView_->setClipsToBounds(true);
  }
  return tweetImageView_;
}

const std::shared_ptr<ui::ImageView>& TVQGameDraftBoxTableViewCell::recordImageView() {
  if (!recordImageView_) {
    // Centred inside the 67-point thumbnail (22 + 23 + 22), so it moves and hides with it.
    recordImageView_ = std::make_shared<ui::ImageView>(ui::Rect(22, 22, 23, 23));
    recordImageView_->setImage(ui::Image::named("icon_draft_box_record"));
    recordImageView_->setTintColor(ui::Color::white());
  }
  return recordImageView_;
}

const std::shared_ptr<ui::Label>& TVQGameDraftBoxTableViewCell::contentLabel() {
  if (!contentLabel_) {
    // Starts at 85, just right of the thumbnail (10 + 67 + 8); the width leaves 80 points on the
    // right for the resend button or selection mark.
    contentLabel_ = std::make_shared<ui::Label>(ui::Rect(85, 8, screenWidth() - 165, 69));
    contentLabel_->setFont(ui::Font::system(13));
    contentLabel_->setNumberOfLines(0);
  }
  return contentLabel_;
}

const std::shared_ptr<ui::ImageView>& TVQGameDraftBoxTableViewCell::selectButton() {
  if (!selectButton_) {
    selectButton_ = std::make_shared<ui::ImageView>(ui::Rect(screenWidth() - 39, 33, 21, 21));
    selectButton_->setImage(ui::Image::named("icon_draft_box_unselect"));
    selectButton_->setHighlightedImage(ui::Image::named("icon_draft_box_select"));
  }
  return selectButton_;
}

void TVQGameDraftBoxTableViewCell::awakeFromNib() {
  BaseTableViewCell::awakeFromNib();
  // The button starts hidden; setEditing shows it again outside editing mode.
  if (auto button = reuploadBtn()) {
    button->layer()->setCornerRadius(4);
    button->layer()->setBorderWidth(0.5);
    button->layer()->setBorderColor(Configuration::mainTintColor());
    button->setHidden(true);
  }
  tweetImageView()->addSubview(recordImageView());
  contentView()->addSubview(contentLabel());
  contentView()->addSubview(tweetImageView());
  contentView()->addSubview(selectButton());
}

void TVQGameDraftBoxTableViewCell::setCellModel(const std::shared_ptr<TVQGameDraftBoxCellModel>& model) {
  cellModel_ = model;
  // A null model is stored but the views keep whatever the previous model set.
  if (!model) return;
  setEditing(model->editing);
  setHightLight(model->selected);
  setTweetItem(model->tweetItem);
  setUploading(model->isUploading);
}

void TVQGameDraftBoxTableViewCell::setUploading(bool uploading) {
  auto button = reuploadBtn();
  if (!button) return;
  // A draft on its way reads "发送中" and takes no tap.
  button->setEnabled(!uploading);
  // The border greys together with the disabled title colour set in the builder.
  button->layer()->setBorderColor(uploading ? ui::Color::rgb255(170, 170, 170) : Configuration::mainTintColor());
}

void TVQGameDraftBoxTableViewCell::setEditing(bool editing) {
  // Editing swaps the resend button for the selection mark, and back.
  if (auto button = reuploadBtn()) button->setHidden(editing);
  selectButton()->setHidden(!editing);
}

void TVQGameDraftBoxTableViewCell::setHightLight(bool highlighted) { selectButton()->setHighlighted(highlighted); }

void TVQGameDraftBoxTableViewCell::setTweetItem(const std::shared_ptr<TVQGameTweetItem>& item) {
  if (!item) return;
  // Counts as having pictures only when the first image entry is non-null; later entries are never
  // looked at.
  bool pictures = item->images && !item->images->empty() && (*item->images)[0];
  bool clip = static_cast<bool>(item->audioItem);
  const double width = screenWidth();
  contentLabel()->setText(item->text.description());
  // Text only: the label widens to start at x 10 and the thumbnail is hidden.
  if (!pictures && !clip) {
    tweetImageView()->setHidden(true);
    contentLabel()->setFrame(ui::Rect(10, 8, width - 90, 69));
    return;
  }
  if (pictures) {
    // The thumbnail is decoded from the first picture's stored bytes.
    const auto& data = (*item->images)[0]->data;
    tweetImageView()->setImage(ui::Image::withData(std::string_view(reinterpret_cast<const char*>(data.data()), data.size())));
    tweetImageView()->setBackgroundColor(ui::Color::clear());
  } else {
    // A clip without pictures shows a plain coloured square carrying the clip marker.
    tweetImageView()->setImage(nullptr);
    tweetImageView()->setBackgroundColor(ui::Color::rgb255(165, 227, 225));
  }
  recordImageView()->setHidden(!clip);
  contentLabel()->setFrame(ui::Rect(85, 8, width - 165, 69));
  tweetImageView()->setHidden(false);
}

void TVQGameDraftBoxTableViewCell::reUploadClicked() {
  // Does nothing once the delegate is gone.
  if (auto d = delegate.lock()) d->didReuploadClicked(*this);
}
