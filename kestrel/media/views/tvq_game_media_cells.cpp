/*
 * Builds and fills the game media list rows and grid cells from TVQGameVideoItem values.
 * registerMediaCellNibs gives ui::Nib one builder per cell kind, which lays out the cell and its
 * parts in code at the main screen's width. Each setupItem then takes the item out of a std::any
 * and fills those parts, stopping early when the item holds no shared_ptr<TVQGameVideoItem>.
 * setupItem uses the parts without null checks, so a cell must come from its builder before it is
 * filled.
 */
#include "kestrel/media/views/tvq_game_media_cells.h"

#include "kestrel/core/models/content_models.h"
#include "kestrel/core/skin/skin_views.h"
#include "kestrel/core/skin/web_images.h"
#include "platform/ui/controllers/nib.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/gestures/recognizers.h"
#include "platform/ui/image/image.h"
#include "platform/ui/window/screen.h"
#include "platform/ui/views/layer.h"

namespace {

constexpr double kMediaCellMaxTitleLines = 3;
const ui::Color kMediaCellTitleColour = ui::Color::fromRGB(0x333333);
const ui::Color kMediaCellDetailColour = ui::Color::fromRGB(0x999999);

// Makes a system-font label with one line unless `lines` says otherwise.
std::shared_ptr<ui::Label> mediaCellLabel(const ui::Rect& frame, double size, const ui::Color& colour, int lines = 1) {
  auto label = ui::Label::make(frame);
  label->setFont(ui::Font::system(size));
  label->setTextColor(colour);
  label->setNumberOfLines(lines);
  return label;
}

// Aspect-fill crops by spilling past the frame, so clipping keeps the picture inside its frame.
std::shared_ptr<ui::ImageView> mediaCellPicture(const ui::Rect& frame) {
  auto picture = std::make_shared<ui::ImageView>(frame);
  picture->setContentMode(ui::ContentMode::ScaleAspectFill);
  picture->setClipsToBounds(true);
  return picture;
}

// A label whose height follows its text at its width, up to `lines` lines.
void fitMediaCellLabel(ui::Label& label, int lines) {
  // Keeps the width and sets the height to the fitted text height, at most lineHeight * lines + 1;
  // with an 18-point line and 3 lines the cap is 55, and two fitted lines of 36 stay 36.
  auto frame = label.frame();
  double lineHeight = label.font().lineHeight();
  auto fitted = label.sizeThatFits(ui::Size(frame.size.width, lineHeight * lines + 1));
  // The min also caps the height if sizeThatFits answers taller than the size it was asked about.
  frame.size.height = std::min(fitted.height, lineHeight * lines + 1);
  label.setFrame(frame);
}

double mediaScreenWidth() { return ui::Screen::main().bounds().width(); }

}  // namespace

// any_cast on a pointer gives null instead of throwing when the any is empty or holds another
// type, so callers only need a null check.
std::shared_ptr<TVQGameVideoItem> mediaCellVideo(const std::any& item) {
  auto video = std::any_cast<std::shared_ptr<TVQGameVideoItem>>(&item);
  return video ? *video : nullptr;
}

// The placeholder shows until the picture at litPic loads, and stays if it never does.
void loadMediaCellPicture(const std::shared_ptr<ui::ImageView>& view, const TVQGameVideoItem& item,
                          const char* placeholder) {
  // The skin's picture when it has one, else the app's own.
  UIImageViewAdditions::setImageWithURLString(view, item.litPic, UIViewAdditions::skinOrAppImageWithImageName(placeholder));
}

std::string mediaCellSourceText(const TVQGameVideoItem& item) {
  // A source that is not text counts as empty.
  std::string from = item.from.isText() ? item.from.string() : std::string();
  // An empty source gives an empty label rather than the prefix alone.
  return from.empty() ? std::string() : "来源：" + from;
}

// ---- Rows ---------------------------------------------------------------------------------

void TVQGameTextNewsTableViewCell::setupItem(const std::any& item, const ui::IndexPath& indexPath) {
  // The base setup runs before the type check, so it happens even for items that are not videos.
  BaseTableViewCell::setupItem(item, indexPath);
  auto video = mediaCellVideo(item);
  if (!video) return;
  loadMediaCellPicture(thumbnailImageView, *video, "news_item_placeholder");
  titleLabel->setText(video->title.description());
  auto thumb = thumbnailImageView->frame();
  // Puts the title 8 points right of the thumbnail and leaves 8 at the right edge: at width 375
  // with the thumbnail ending at 90, x is 98 and the width is 269. The zero height is then set by
  // fitMediaCellLabel.
  titleLabel->setFrame(ui::Rect(thumb.maxX() + 8, thumb.minY(), bounds().size.width - thumb.maxX() - 16, 0));
  fitMediaCellLabel(*titleLabel, kMediaCellMaxTitleLines);
}

void TVQGameVideoNewsTableViewCell::setupItem(const std::any& item, const ui::IndexPath& indexPath) {
  BaseTableViewCell::setupItem(item, indexPath);
  auto video = mediaCellVideo(item);
  if (!video) return;
  loadMediaCellPicture(thumbnailImageView, *video, "news_item_placeholder");
  titleLabel->setText(video->title.description());
  // Leaves the summary empty when it is not text.
  summaryLabel->setText(video->summary.isText() ? video->summary.string() : std::string());
}

void TVQGamePhotoNewsTableViewCell::setupItem(const std::any& item, const ui::IndexPath& indexPath) {
  BaseTableViewCell::setupItem(item, indexPath);
  auto video = mediaCellVideo(item);
  if (!video) return;
  loadMediaCellPicture(leftPhotoImageView, *video, "news_one_photo_item_placeholder");
  titleLabel->setText(video->title.description());
}

void TVQGamePhotoNewsTableViewCell::photoTapped() {
  // Reports nothing if the delegate is gone or no index path has been stored.
  auto listener = delegate.lock();
  if (listener && indexPath_) listener->didSelectedPhoto(*indexPath_);
}

void TVQGameChanelsTableViewCell::setupItem(const std::any& item, const ui::IndexPath& indexPath) {
  BaseTableViewCell::setupItem(item, indexPath);
  auto video = mediaCellVideo(item);
  if (!video) return;
  loadMediaCellPicture(videoCoverImageView, *video, "video_item_placeholder");
  videoIntroductionLabel->setText(video->title.description());
  // Shows the source line, or an empty line when there is no source.
  summaryLabel->setText(mediaCellSourceText(*video));
}

// ---- Grid cells ---------------------------------------------------------------------------

void TVQGameVideoCollectionViewCell::setupItem(const std::any& item, const ui::IndexPath& indexPath) {
  BaseCollectionViewCell::setupItem(item, indexPath);
  auto video = mediaCellVideo(item);
  if (!video) return;
  loadMediaCellPicture(videoCoverImageView, *video, "video_item_placeholder");
  videoIntroductionLabel->setText(video->title.description());
  souceLabel->setText(mediaCellSourceText(*video));
}

// Clears the last item's cover and texts so a reused cell does not show them before setupItem
// fills it again.
void TVQGameVideoCollectionViewCell::prepareForReuse() {
  BaseCollectionViewCell::prepareForReuse();
  // Each part is checked first, so a cell whose parts were never set can still be reused.
  if (videoCoverImageView) videoCoverImageView->setImage(nullptr);
  if (videoIntroductionLabel) videoIntroductionLabel->setText("");
  if (souceLabel) souceLabel->setText("");
}

void TVQGameMorvaneVideoCollectionViewCell::setupItem(const std::any& item, const ui::IndexPath& indexPath) {
  BaseCollectionViewCell::setupItem(item, indexPath);
  auto video = mediaCellVideo(item);
  if (!video) return;
  loadMediaCellPicture(videoCoverImageView, *video, "video_new_item_placeholder");
  videoTitleLabel->setText(video->title.description());
  // Shows createTime as given when it is text, else nothing.
  videoPublishTimeLabel->setText(video->createTime.isText() ? video->createTime.string() : std::string());
}

void TVQGameMorvaneVideoCollectionViewCell::setShouldHidePlayIcon(bool hide) {
  // The flag is stored even when the icon view does not exist yet; only an existing icon is hidden
  // or shown.
  shouldHidePlayIcon_ = hide;
  if (playIconImageView) playIconImageView->setHidden(hide);
}

// ---- Nibs ---------------------------------------------------------------------------------

void registerMediaCellNibs() {
  // Each builder ignores its owner argument and returns the new cell as the only view.
  ui::Nib::registerBuilder(TVQGameTextNewsTableViewCell::kNibName, [](const std::shared_ptr<ui::Responder>&) {
    const double width = mediaScreenWidth();
    auto cell = std::make_shared<TVQGameTextNewsTableViewCell>();
    cell->setFrame(ui::Rect(0, 0, width, 80));
    // The content view covers the whole cell, so the parts' frames below are in cell coordinates.
    cell->contentView()->setFrame(cell->bounds());
    cell->thumbnailImageView = mediaCellPicture(ui::Rect(10, 10, 80, 60));
    // The 20-point height is only a start; setupItem refits the title to up to three lines.
    cell->titleLabel = mediaCellLabel(ui::Rect(98, 10, width - 106, 20), 15, kMediaCellTitleColour, 3);
    cell->contentView()->addSubview(cell->thumbnailImageView);
    cell->contentView()->addSubview(cell->titleLabel);
    return std::vector<ui::ViewPtr>{cell};
  });
  ui::Nib::registerBuilder(TVQGameVideoNewsTableViewCell::kNibName, [](const std::shared_ptr<ui::Responder>&) {
    const double width = mediaScreenWidth();
    auto cell = std::make_shared<TVQGameVideoNewsTableViewCell>();
    cell->setFrame(ui::Rect(0, 0, width, 80));
    cell->contentView()->setFrame(cell->bounds());
    cell->thumbnailImageView = mediaCellPicture(ui::Rect(10, 10, 80, 60));
    cell->titleLabel = mediaCellLabel(ui::Rect(98, 10, width - 106, 20), 15, kMediaCellTitleColour);
    cell->summaryLabel = mediaCellLabel(ui::Rect(98, 34, width - 106, 36), 12, kMediaCellDetailColour, 2);
    // Parts are added in this order, so a later part is drawn above an earlier one.
    for (const ui::ViewPtr& part : std::vector<ui::ViewPtr>{cell->thumbnailImageView, cell->titleLabel, cell->summaryLabel}) {
      cell->contentView()->addSubview(part);
    }
    return std::vector<ui::ViewPtr>{cell};
  });
  ui::Nib::registerBuilder(TVQGamePhotoNewsTableViewCell::kNibName, [](const std::shared_ptr<ui::Responder>&) {
    const double width = mediaScreenWidth();
    auto cell = std::make_shared<TVQGamePhotoNewsTableViewCell>();
    cell->setFrame(ui::Rect(0, 0, width, 180));
    cell->contentView()->setFrame(cell->bounds());
    cell->titleLabel = mediaCellLabel(ui::Rect(10, 8, width - 20, 22), 15, kMediaCellTitleColour);
    // The container sits 10 points in from each side, below the title, with a thin light border.
    cell->photoContainerView = std::make_shared<ui::View>(ui::Rect(10, 36, width - 20, 136));
    cell->photoContainerView->layer()->setBorderWidth(0.5);
    cell->photoContainerView->layer()->setBorderColor(ui::Color::fromRGB(0xF2F2F2));
    auto inner = cell->photoContainerView->bounds();
    // At width 375 the container is 355 by 136: the left photo fills it 2 points in (351 by 132),
    // and the right photo starts at x 353 with zero width.
    cell->leftPhotoImageView = mediaCellPicture(ui::Rect(2, 2, inner.size.width - 4, inner.size.height - 4));
    cell->rightPhotoImageView = mediaCellPicture(ui::Rect(inner.size.width - 2, 2, 0, inner.size.height - 4));
    // The closures hold the cell weakly; a strong hold would let the cell keep itself alive
    // through its photo, recognizer and closure.
    std::weak_ptr<TVQGamePhotoNewsTableViewCell> weak = cell;
    // Both photos report a tap through the same photoTapped.
    for (const auto& photo : {cell->leftPhotoImageView, cell->rightPhotoImageView}) {
      photo->setUserInteractionEnabled(true);
      photo->addGestureRecognizer(ui::TapGestureRecognizer::make([weak](ui::GestureRecognizer&) {
        if (auto self = weak.lock()) self->photoTapped();
      }));
      cell->photoContainerView->addSubview(photo);
    }
    cell->contentView()->addSubview(cell->titleLabel);
    cell->contentView()->addSubview(cell->photoContainerView);
    return std::vector<ui::ViewPtr>{cell};
  });
  ui::Nib::registerBuilder(TVQGameChanelsTableViewCell::kNibName, [](const std::shared_ptr<ui::Responder>&) {
    const double width = mediaScreenWidth();
    auto cell = std::make_shared<TVQGameChanelsTableViewCell>();
    cell->setFrame(ui::Rect(0, 0, width, TVQGameChanelsTableViewCell::kRowHeight));
    cell->contentView()->setFrame(cell->bounds());
    cell->videoCoverImageView = mediaCellPicture(ui::Rect(10, 10, 125, 80));
    cell->videoIntroductionLabel = mediaCellLabel(ui::Rect(145, 12, width - 155, 40), 15, kMediaCellTitleColour, 2);
    cell->summaryLabel = mediaCellLabel(ui::Rect(145, 72, width - 155, 16), 12, kMediaCellDetailColour);
    for (const ui::ViewPtr& part :
         std::vector<ui::ViewPtr>{cell->videoCoverImageView, cell->videoIntroductionLabel, cell->summaryLabel}) {
      cell->contentView()->addSubview(part);
    }
    return std::vector<ui::ViewPtr>{cell};
  });
  ui::Nib::registerBuilder(TVQGameVideoCollectionViewCell::kNibName, [](const std::shared_ptr<ui::Responder>&) {
    // Two columns with 24 points of horizontal spacing in total: at width 375 each cell is 175.5
    // wide and 175.5 * 145 / 148, about 171.9, tall.
    const double width = (mediaScreenWidth() - 24) / 2;
    const double height = width * 145 / 148;
    auto cell = std::make_shared<TVQGameVideoCollectionViewCell>(ui::Rect(0, 0, width, height));
    cell->setBackgroundColor(ui::Color::white());
    cell->contentView()->setFrame(cell->bounds());
    // The bottom 62 points hold the text: the introduction starts 4 below the cover, and the
    // source sits 20 above the bottom; at height 171.9 the cover is about 109.9 tall.
    const double cover = height - 62;
    cell->videoCoverImageView = mediaCellPicture(ui::Rect(0, 0, width, cover));
    cell->videoIntroductionLabel = mediaCellLabel(ui::Rect(6, cover + 4, width - 12, 36), 13, kMediaCellTitleColour, 2);
    cell->souceLabel = mediaCellLabel(ui::Rect(6, height - 20, width - 12, 16), 11, kMediaCellDetailColour);
    for (const ui::ViewPtr& part :
         std::vector<ui::ViewPtr>{cell->videoCoverImageView, cell->videoIntroductionLabel, cell->souceLabel}) {
      // Flexible width lets every part follow the cell when its width changes.
      part->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
      cell->contentView()->addSubview(part);
    }
    return std::vector<ui::ViewPtr>{cell};
  });
  ui::Nib::registerBuilder(TVQGameMorvaneVideoCollectionViewCell::kNibName, [](const std::shared_ptr<ui::Responder>&) {
    // The cell spans the screen less 16 points; the 40-point icon at y 60 is centred on the
    // 160-point cover, since 60 + 20 = 80.
    const double width = mediaScreenWidth() - 16;
    auto cell = std::make_shared<TVQGameMorvaneVideoCollectionViewCell>(ui::Rect(0, 0, width, 210));
    cell->setBackgroundColor(ui::Color::white());
    cell->contentView()->setFrame(cell->bounds());
    cell->videoCoverImageView = mediaCellPicture(ui::Rect(0, 0, width, 160));
    cell->playIconImageView = std::make_shared<ui::ImageView>(ui::Rect((width - 40) / 2, 60, 40, 40));
    cell->playIconImageView->setImage(ui::Image::named("icon_video_play"));
    cell->videoTitleLabel = mediaCellLabel(ui::Rect(8, 166, width - 16, 20), 14, kMediaCellTitleColour);
    cell->videoPublishTimeLabel = mediaCellLabel(ui::Rect(8, 188, width - 16, 16), 11, kMediaCellDetailColour);
    for (const ui::ViewPtr& part : std::vector<ui::ViewPtr>{cell->videoCoverImageView, cell->playIconImageView,
                                                            cell->videoTitleLabel, cell->videoPublishTimeLabel}) {
      cell->contentView()->addSubview(part);
    }
    // Flexible side margins keep the icon centred when the cell width changes.
    cell->playIconImageView->setAutoresizingMask(ui::Autoresizing::FlexibleLeftMargin |
                                                 ui::Autoresizing::FlexibleRightMargin);
    cell->videoCoverImageView->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    return std::vector<ui::ViewPtr>{cell};
  });
}
