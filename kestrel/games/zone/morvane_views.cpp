/*
 * Builds the views of a game zone page: a white section-header card, an activity row whose view
 * stacks a bold name, a wrapping description, a start-date line and a row of pictures, and a news
 * row that is built in code under a registered layout-file name. The activity cell passes its item
 * and delegate to its view, and the view passes the thumbs and delegate on to the picture row. A
 * tap on a picture comes back up through that delegate as an index. Both row cells pull any frame
 * they are given 8 points in on each side. The activity row's height is computed statically, so a
 * table can size it before any view exists.
 */
#include "kestrel/games/zone/morvane_views.h"

#include <limits>

#include "kestrel/core/models/content_models.h"
#include "kestrel/core/models/tvq_game_game_article_item.h"
#include "kestrel/core/skin/web_images.h"
#include "platform/base/text.h"
#include "platform/ui/controllers/nib.h"
#include "platform/ui/gestures/recognizers.h"
#include "platform/ui/text/text_measure.h"
#include "platform/ui/window/screen.h"

namespace {

constexpr double kZoneRowInset = 8;

// Rows of the zone page sit 8 points in from either side.
ui::Rect zoneRowFrame(ui::Rect frame) {
  // The origin is set, not shifted: a frame at x 0 and 375 wide becomes x 8 and 359 wide.
  frame.origin.x = kZoneRowInset;
  frame.size.width -= 2 * kZoneRowInset;
  return frame;
}

double zoneTextHeight(const std::string& text, double width, const ui::Font& font) {
  // Wraps at the given width with no height limit, so the result is the full height of every
  // wrapped line.
  return ui::boundingRect(text, ui::Size(width, std::numeric_limits<float>::max()),
                          ui::DrawingOptions::UsesLineFragmentOrigin, font)
      .size.height;
}

}  // namespace

// Only the value 2 counts as video; the page sends every other thumb to a web page.
bool morvaneThumbIsVideo(const TVQGameMorvaneActivityThumb& thumb) { return thumb.urlType.longLongValue() == 2; }

// ---- Section header ---------------------------------------------------------------------------

TVQMorvaneSectionHeaderView::TVQMorvaneSectionHeaderView(const ui::Rect& frame) : ui::View(frame) {
  containerView_ = ui::View::make();
  containerView_->setBackgroundColor(ui::Color::white());
  // At y 9.5 and 15 tall, the picture's centre (17) lines up with the centre of the title, which
  // spans y 8 to 26.
  thumbImageView_ = ui::ImageView::make(ui::Rect(10, 9.5, 15, 15));
  titleLabel_ = ui::Label::make(ui::Rect(30, 8, 200, 18));
  titleLabel_->setFont(ui::Font::system(16));
  containerView_->addSubview(thumbImageView_);
  containerView_->addSubview(titleLabel_);
  addSubview(containerView_);
}

void TVQMorvaneSectionHeaderView::layoutSubviews() {
  const auto size = bounds().size;
  // The card sits 8 points in from the left, right and top, with none at the bottom: bounds 375 by
  // 43 give a card at (8, 8) that is 359 by 35.
  containerView_->setFrame(ui::Rect(8, 8, size.width - 16, size.height - 8));
}

// ---- Picture row ------------------------------------------------------------------------------

void TVQMorvaneImagesGroupView::setImageURLStrings(MorvaneThumbs thumbs) {
  // A refresh brings the activity anew: the pictures of the one before go.
  while (!subviews().empty()) subviews().back()->removeFromSuperview();
  imageURLStrings_ = std::move(thumbs);
  // The tap closure is owned by the picture, and the picture is owned by this view, so capturing a
  // strong pointer would keep the view alive forever.
  std::weak_ptr<TVQMorvaneImagesGroupView> weak = sharedAs<TVQMorvaneImagesGroupView>();
  for (size_t i = 0; i < imageURLStrings_.size(); ++i) {
    auto image = ui::ImageView::make();
    // The tag records the picture's position, the same index the tap reports.
    image->setTag(static_cast<long>(i));
    // Image views ignore touches unless this is on, so the tap recognizer would never fire.
    image->setUserInteractionEnabled(true);
    image->setClipsToBounds(true);
    image->setContentMode(ui::ContentMode::ScaleAspectFill);
    image->setBackgroundColor(ui::Color::lightGray());
    const auto& thumb = imageURLStrings_[i];
    // A null thumb passes an empty value, leaving the placeholder as the picture.
    UIImageViewAdditions::setImageWithURLString(image, thumb ? thumb->thumb : ModelValue(),
                                                ui::Image::named("news_banner_item_placeholder"));
    // The index is captured by value, so each picture reports its own position even after later
    // pictures are added.
    image->addGestureRecognizer(ui::TapGestureRecognizer::make([weak, i](ui::GestureRecognizer&) {
      auto self = weak.lock();
      if (!self) return;
      if (auto delegate = self->delegate.lock()) delegate->imagesGroupViewDidClickImageAtIndex(*self, static_cast<long>(i));
    }));
    addSubview(image);
  }
  // Frames are assigned only in layoutSubviews; until that runs, the new pictures have no size.
  setNeedsLayout();
}

// Assumes two pictures per row; for width 343: (343 − 10) × 0.5 = 166.5, and 166.5 × 17 / 30 ≈
// 94.35.
double TVQMorvaneImagesGroupView::heightWithWidth(double width) { return (width - kSpacing) * 0.5 * 17 / 30; }

void TVQMorvaneImagesGroupView::layoutSubviews() {
  const auto& pictures = subviews();
  // With no thumbs there is nothing to place, which also avoids dividing by zero.
  if (pictures.empty()) return;
  const double n = static_cast<double>(pictures.size());
  // Shares the width among n pictures with kSpacing between them: 355 wide with 3 pictures gives
  // (355 − 20) / 3 ≈ 111.67 each, and 63.28 tall.
  const double width = (bounds().width() - kSpacing * (n - 1)) / n;
  const double height = width * 17 / 30;
  for (size_t i = 0; i < pictures.size(); ++i) {
    const auto& picture = pictures[i];
    picture->setFrame(ui::Rect(static_cast<double>(i) * (width + kSpacing), 0, width, height));
    // Subviews and thumbs are read side by side; a picture without a matching thumb gets no play
    // mark.
    const auto& thumb = i < imageURLStrings_.size() ? imageURLStrings_[i] : nullptr;
    if (!thumb || !morvaneThumbIsVideo(*thumb)) continue;
    while (!picture->subviews().empty()) picture->subviews().back()->removeFromSuperview();
    auto play = ui::ImageView::make(ui::Rect(0, 0, 35, 35));
    play->setImage(ui::Image::named("icon_new_video"));
    // The centre is in the picture's own coordinates, so the mark sits in the middle of each
    // picture.
    play->setCenter(ui::Point(width / 2, height / 2));
    picture->addSubview(play);
  }
}

// ---- Activity view and row --------------------------------------------------------------------

TVQMorvaneActivitiesView::TVQMorvaneActivitiesView()
    : ui::View(ui::Rect(0, 0, ui::Screen::main().bounds().width(), 0)) {
  setBackgroundColor(ui::Color::white());
  // Content below the frame's height (such as a long description) is cut off rather than drawn
  // over the next row.
  setClipsToBounds(true);
  const ui::Color grey = ui::Color::rgb255(136, 136, 136);
  stationLabel_ = ui::Label::make();
  stationLabel_->setTextColor(ui::Color::rgb255(85, 85, 85));
  stationLabel_->setFont(ui::Font::boldSystem(16));
  activityDescriptionLabel_ = ui::Label::make();
  activityDescriptionLabel_->setTextColor(grey);
  activityDescriptionLabel_->setFont(detailTextFont());
  // Zero lines means the description wraps over as many lines as its text needs.
  activityDescriptionLabel_->setNumberOfLines(0);
  timeLabel_ = ui::Label::make();
  timeLabel_->setTextColor(grey);
  timeLabel_->setFont(detailTextFont());
  imagesGroupView_ = std::make_shared<TVQMorvaneImagesGroupView>();
  for (const ui::ViewPtr& view :
       std::vector<ui::ViewPtr>{stationLabel_, activityDescriptionLabel_, timeLabel_, imagesGroupView_}) {
    addSubview(view);
  }
}

ui::Font TVQMorvaneActivitiesView::detailTextFont() { return ui::Font::system(15); }

// Uses the screen width less 32 for both the text and the picture row, then adds 34 and 35 points
// of fixed space. For a 36-point description on a 375-point screen: 36 + 34 + 94.35 + 35 = 199.35.
double TVQMorvaneActivitiesView::fixedHeightWithDescriptionSrting(const std::string& description) {
  const double width = ui::Screen::main().bounds().width() - 32;
  return zoneTextHeight(description, width, detailTextFont()) + 34 + TVQMorvaneImagesGroupView::heightWithWidth(width) +
         35;
}

void TVQMorvaneActivitiesView::setActivityItem(std::shared_ptr<TVQGameMorvaneActivityItem> item) {
  activityItem_ = std::move(item);
  // A null item stores null and leaves the labels and pictures as they were.
  if (!activityItem_) return;
  stationLabel_->setText(activityItem_->title.description());
  activityDescriptionLabel_->setText(activityItem_->desInfo.description());
  // The time line is set only for a non-empty text date; otherwise the label keeps whatever it
  // showed before.
  if (activityItem_->startDate.isText() && !activityItem_->startDate.string().empty()) {
    timeLabel_->setText("活动时间：" + activityItem_->startDate.string());
  }
  // A missing thumb list becomes empty, which clears the picture row.
  imagesGroupView_->setImageURLStrings(activityItem_->activityThumbList.value_or(MorvaneThumbs{}));
  setNeedsLayout();
}

void TVQMorvaneActivitiesView::setImagesGroupViewDelegate(std::weak_ptr<MorvaneImagesGroupViewDelegate> delegate) {
  imagesGroupView_->delegate = std::move(delegate);
}

void TVQMorvaneActivitiesView::layoutSubviews() {
  // Leaves 10 points on each side for every child.
  const double width = bounds().width() - 20;
  stationLabel_->setFrame(ui::Rect(10, 10, width, 16));
  // Measured the same way as the static height, so the label is exactly as tall as its wrapped
  // text.
  const double descriptionHeight =
      zoneTextHeight(activityDescriptionLabel_->text(), width, activityDescriptionLabel_->font());
  // Each child is placed below the previous one's maxY, so this order must be kept: name,
  // description, time, pictures.
  activityDescriptionLabel_->setFrame(ui::Rect(10, stationLabel_->frame().maxY() + 7.5, width, descriptionHeight));
  timeLabel_->setFrame(ui::Rect(10, activityDescriptionLabel_->frame().maxY() + 5, width, 18));
  imagesGroupView_->setFrame(
      ui::Rect(10, timeLabel_->frame().maxY() + 5, width, TVQMorvaneImagesGroupView::heightWithWidth(width)));
}

TVQMorvaneActivitiesCell::TVQMorvaneActivitiesCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  // The cell owns one activity view for its whole life; items are swapped into it.
  activityView_ = std::make_shared<TVQMorvaneActivitiesView>();
  contentView()->addSubview(activityView_);
  // The row does not highlight on tap; picture taps go through the delegate instead.
  setSelectionStyle(ui::TableViewCellSelectionStyle::None);
}

void TVQMorvaneActivitiesCell::setActivityItem(std::shared_ptr<TVQGameMorvaneActivityItem> item) {
  activityView_->setActivityItem(std::move(item));
}

void TVQMorvaneActivitiesCell::setImagesGroupViewDelegate(std::weak_ptr<MorvaneImagesGroupViewDelegate> delegate) {
  activityView_->setImagesGroupViewDelegate(std::move(delegate));
}

// Every frame the table sets is narrowed here, so the row always sits 8 points in from the table's
// edges.
void TVQMorvaneActivitiesCell::setFrame(const ui::Rect& frame) { ui::TableViewCell::setFrame(zoneRowFrame(frame)); }

void TVQMorvaneActivitiesCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  // Runs after the base layout, so the view fills the content bounds as the cell has just laid
  // them out.
  activityView_->setFrame(bounds());
}

// ---- News row ---------------------------------------------------------------------------------

std::shared_ptr<TVQMorvaneNewsTableViewCell> TVQMorvaneNewsTableViewCell::cell() {
  // Relies on the builder registered under kNibName; its last object is the cell.
  return ui::Nib::instantiateLast<TVQMorvaneNewsTableViewCell>(kNibName);
}

void TVQMorvaneNewsTableViewCell::awakeFromNib() {
  ui::TableViewCell::awakeFromNib();
  // The title is held weakly, so it is styled only if the content view still has it.
  if (auto title = newsTitleLabel.lock()) {
    title->setFont(ui::Font::system(15));
    title->setTextColor(ui::Color::rgb255(136, 136, 136));
  }
}

void TVQMorvaneNewsTableViewCell::setNews(std::shared_ptr<TVQGameGameArticleItem> news) {
  news_ = std::move(news);
  auto title = newsTitleLabel.lock();
  // Cells are reused, so the previous news item's badge is removed before anything else, even when
  // the new item is null.
  if (badgeLabel_) {
    badgeLabel_->removeFromSuperview();
    badgeLabel_.reset();
  }
  // Without news or a title, the row keeps its old title and address, but loses the badge.
  if (!news_ || !title) return;
  title->setText(news_->title.description());
  urlString_ = news_->url.description();
  // A non-text attribute counts as empty, so no badge is shown.
  const std::string attribute = news_->attribute.isText() ? news_->attribute.string() : std::string();
  if (attribute.empty()) return;
  // Places the badge 10 points after the end of the title's text, measured within the title's own
  // bounds.
  const double x = ui::boundingRect(title->text(), ui::Size(title->bounds().width(), title->bounds().height()),
                                    ui::DrawingOptions::UsesLineFragmentOrigin, title->font())
                       .size.width +
                   10;
  badgeLabel_ = ui::Label::make(ui::Rect(x, 2, 30, 15));
  badgeLabel_->setTextAlignment(ui::TextAlignment::Center);
  badgeLabel_->setTextColor(ui::Color::white());
  badgeLabel_->setFont(ui::Font::system(14));
  // Only the exact text "new" gives the green New badge; any other non-empty attribute gives the
  // red Hot one.
  const bool fresh = attribute == "new";
  badgeLabel_->setText(fresh ? "New" : "Hot");
  badgeLabel_->setBackgroundColor(fresh ? ui::Color::rgb255(125, 220, 125) : ui::Color::rgb255(230, 101, 115));
  title->addSubview(badgeLabel_);
}

void TVQMorvaneNewsTableViewCell::setFrame(const ui::Rect& frame) { ui::TableViewCell::setFrame(zoneRowFrame(frame)); }

void registerMorvaneNibs() {
  ui::Nib::registerBuilder(TVQMorvaneNewsTableViewCell::kNibName, [](const std::shared_ptr<ui::Responder>&) {
    const double width = ui::Screen::main().bounds().width();
    auto cell = std::make_shared<TVQMorvaneNewsTableViewCell>();
    // Goes through the overridden setFrame, so the cell is 16 points narrower than the screen.
    cell->setFrame(ui::Rect(0, 0, width, TVQMorvaneNewsTableViewCell::kRowHeight));
    // Fills the content view to the narrowed bounds before the children are placed against it.
    cell->contentView()->setFrame(cell->bounds());
    cell->contentView()->setBackgroundColor(ui::Color::white());
    const double rowWidth = cell->bounds().width();
    auto icon = ui::ImageView::make(ui::Rect(10, 16, 8, 8));
    icon->setImage(ui::Image::named("icon_morvane_news_dot"));
    // Starts after the 8-point dot and leaves 10 points on the right; the flexible width keeps
    // that margin if the row resizes.
    auto title = ui::Label::make(ui::Rect(26, 10, rowWidth - 36, 20));
    title->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    cell->contentView()->addSubview(icon);
    cell->contentView()->addSubview(title);
    // These members are weak; the content view's subview list is what keeps the icon and title
    // alive.
    cell->iconImageView = icon;
    cell->newsTitleLabel = title;
    // The cell is the only object, so it is also the last one, which is the one cell() takes.
    return std::vector<ui::ViewPtr>{cell};
  });
}
