/*
 * Builds the like-notice row in code. The constructor makes the fixed-size avatar and four labels.
 * setItem fills them from the model, sizes the name to its text and sets the unread dot.
 * layoutSubviews then places the time, title and quote from the content view's bounds, which
 * setFrame has already narrowed into a card. registerNib adds a layout-file builder for code that
 * loads a single row on its own.
 */
#include "kestrel/community/views/tvq_game_community_appreciation_cell.h"

#include <algorithm>

#include "kestrel/core/additions/tvq_game_date_formater_manager.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/core/skin/skin_views.h"
#include "kestrel/core/skin/web_images.h"
#include "kestrel/core/views/uiview_additions.h"
#include "platform/ui/controllers/nib.h"
#include "platform/ui/window/screen.h"

namespace {

constexpr double kLikeRowAvatar = 40;
constexpr double kLikeRowMargin = 10;
constexpr double kLikeRowNameHeight = 22;
constexpr double kLikeRowNameWidth = 200;
constexpr double kLikeRowTimeWidth = 70;
constexpr double kLikeRowQuoteHeight = 35;

}  // namespace

TVQGameCommunityAppreciationCell::TVQGameCommunityAppreciationCell(ui::TableViewCellStyle style,
                                                                   std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  setBackgroundColor(ui::Color::white());
  setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  // The avatar's frame is fixed at (10, 10, 40, 40). The name, title and time all take their
  // positions from it, so the name starts at x = 60.
  icon_ = ui::ImageView::make(ui::Rect(kLikeRowMargin, kLikeRowMargin, kLikeRowAvatar, kLikeRowAvatar));
  icon_->setContentMode(ui::ContentMode::ScaleAspectFill);
  icon_->setClipsToBounds(true);
  // The closure reads iconViewTapedOperationBlock at tap time, so a block set after construction
  // still runs.
  UIImageViewAdditions::addTarget(*icon_, [this] {
    if (iconViewTapedOperationBlock) iconViewTapedOperationBlock();
  });
  contentView()->addSubview(icon_);

  name_ = ui::Label::make();
  name_->setFont(ui::Font::system(14));
  name_->setTextColor(ui::Color::white(0.667));
  contentView()->addSubview(name_);

  time_ = ui::Label::make();
  time_->setFont(ui::Font::system(12));
  time_->setTextAlignment(ui::TextAlignment::Right);
  time_->setTextColor(ui::Color::white(0.667));
  contentView()->addSubview(time_);

  title_ = ui::Label::make();
  title_->setFont(ui::Font::system(15));
  title_->setTextColor(ui::Color::white(0.2));
  contentView()->addSubview(title_);

  quote_ = ui::Label::make();
  quote_->setFont(ui::Font::system(13));
  quote_->setNumberOfLines(1);
  quote_->setTextColor(ui::Color::white(0.533));
  quote_->setBackgroundColor(ui::Color::white(0.96));
  contentView()->addSubview(quote_);
}

void TVQGameCommunityAppreciationCell::registerNib() {
  ui::Nib::registerBuilder(kNibName, [](const std::shared_ptr<ui::Responder>&) {
    auto cell = std::make_shared<TVQGameCommunityAppreciationCell>();
    // This calls the base setFrame directly and skips this class's inset, so the loaded cell is
    // the full screen width and 115 points high.
    cell->ui::TableViewCell::setFrame(ui::Rect(0, 0, ui::Screen::main().bounds().width(), kCellHeight));
    cell->contentView()->setFrame(cell->bounds());
    return std::vector<ui::ViewPtr>{cell};
  });
}

std::shared_ptr<TVQGameCommunityAppreciationCell> TVQGameCommunityAppreciationCell::loadCell() {
  return ui::Nib::instantiateLast<TVQGameCommunityAppreciationCell>(kNibName);
}

void TVQGameCommunityAppreciationCell::setFrame(const ui::Rect& frame) {
  // A 375×115 frame from the table becomes x + 8, width 359 and height 105. std::max keeps very
  // small frames at zero size instead of negative.
  ui::TableViewCell::setFrame(ui::Rect(frame.x() + 8, frame.y(), std::max(0.0, frame.width() - 16),
                                       std::max(0.0, frame.height() - 10)));
}

std::string TVQGameCommunityAppreciationCell::quoteOf(const TVQGameCommunityAppreciationCellModel& item) {
  // A nil source_content gives empty text. When source_is_del is 1, the author's name is left out.
  const std::string content = item.source_content.isNil() ? std::string() : item.source_content.description();
  if (item.source_is_del.longLongValue() == 1) return "  " + content;
  return "  " + item.source_uname.description() + " : " + content;
}

void TVQGameCommunityAppreciationCell::setItem(std::shared_ptr<TVQGameCommunityAppreciationCellModel> item) {
  item_ = std::move(item);
  if (!item_) return;
  UIImageViewAdditions::setImageWithURLString(icon_, item_->avatar,
                                              UIViewAdditions::skinImageWithImageName("small_avatar_placeholder"));
  name_->setText(item_->uname.description());
  // The name is as wide as its text, at most 200 points; the unread dot sits at its end.
  name_->setFrame(ui::Rect(icon_->frame().maxX() + kLikeRowMargin, icon_->frame().y(),
                           std::min(kLikeRowNameWidth, UILabelAdditions::textSizeWithMaxWidth(*name_, kLikeRowNameWidth).width),
                           kLikeRowNameHeight));
  quote_->setText(quoteOf(*item_));
  time_->setText(TVQGameDateFormaterManager::sharedDateFormaterManager()->timeAgoStringWithCTime(item_->ctime));
  title_->setText(item_->content.description());
  // The dot is hidden first because a reused row may still show one from its previous notice. It
  // is shown only when is_read is present and 0, so a missing is_read counts as read.
  UIViewAdditions::hideAlertDot(*name_);
  if (!item_->is_read.isNil() && item_->is_read.longLongValue() == 0) {
    UIViewAdditions::showAlertDotWithEdgeInsets(*name_, ui::EdgeInsets(-5, 20, 0, 0));
  }
  setNeedsLayout();
}

void TVQGameCommunityAppreciationCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  const double width = contentView()->bounds().width();
  const double height = contentView()->bounds().height();
  const double nameX = icon_->frame().maxX() + kLikeRowMargin;
  // The right-aligned time takes the last 70 points of the name's row. With a content width of 359
  // it sits at x = 279.
  time_->setFrame(ui::Rect(width - kLikeRowMargin - kLikeRowTimeWidth, name_->frame().y(), kLikeRowTimeWidth,
                           kLikeRowNameHeight));
  // The title sits under the name and runs from x = 60 to 10 points short of the right edge. It is
  // 24 points high.
  title_->setFrame(ui::Rect(nameX, name_->frame().maxY(), std::max(0.0, width - kLikeRowMargin - nameX), 24));
  // The quote is pinned to the bottom. With a height of 105 it sits at y = 60 and spans the width
  // less 10 points on each side.
  quote_->setFrame(ui::Rect(kLikeRowMargin, height - kLikeRowMargin - kLikeRowQuoteHeight,
                            std::max(0.0, width - 2 * kLikeRowMargin), kLikeRowQuoteHeight));
}
