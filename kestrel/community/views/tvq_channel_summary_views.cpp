/*
 * Gives a channel's header and its row shared builders for the summary widgets, and one fill step
 * from a channel item. The holder calls makeChannelCover and makeFavoriteButton and creates
 * whichever labels it shows. showChannelSummary then loads the cover and sets only the labels that
 * exist. The bookmark tap goes to the holder's favoriteButtonClicked.
 */
#include "kestrel/community/views/tvq_channel_summary_views.h"

#include "kestrel/core/models/community_models.h"
#include "kestrel/core/skin/skin_views.h"
#include "kestrel/core/skin/web_images.h"

namespace {

// A nil count shows as empty text rather than a description of the nil value.
std::string channelSummaryCountText(const ModelValue& value) { return value.isNil() ? std::string() : value.description(); }

}  // namespace

std::shared_ptr<ui::Label> TVQChannelSummaryViews::makeChannelLabel(const ui::Rect& frame, double size,
                                                                    const ui::Color& color) {
  auto label = std::make_shared<ui::Label>(frame);
  label->setFont(ui::Font::system(size));
  label->setTextColor(color);
  return label;
}

void TVQChannelSummaryViews::makeChannelCover(const ui::Rect& frame) {
  avatarImageView_ = std::make_shared<ui::ImageView>(frame);
  // A radius of half the width makes a square frame a circle: a 60-wide cover gets 30.
  avatarImageView_->layer()->setCornerRadius(frame.width() / 2);
  avatarImageView_->setClipsToBounds(true);
  avatarImageView_->setContentMode(ui::ContentMode::ScaleAspectFill);
}

void TVQChannelSummaryViews::makeFavoriteButton(const ui::Rect& frame) {
  favoriteButton_ = ui::Button::make(ui::ButtonType::Custom, frame);
  favoriteButton_->titleLabel()->setFont(ui::Font::system(13));
  favoriteButton_->setTitle("+ 收藏", ui::ControlState::Normal);
  favoriteButton_->setTitle("已收藏", ui::ControlState::Selected);
  favoriteButton_->layer()->setCornerRadius(4);
  favoriteButton_->addTarget([this](ui::Control&, const ui::Event*) { favoriteButtonClicked(); },
                             ui::ControlEvent::TouchUpInside);
}

void TVQChannelSummaryViews::showChannelSummary(const TVQGameChannelItem& channel) {
  // The cover is handed to the loader without a check, so makeChannelCover must run before this.
  UIImageViewAdditions::setImageWithURLString(avatarImageView_, channel.thumb,
                                              UIViewAdditions::skinImageWithImageName("channel_conver_placeholder"));
  if (titleLabel_) titleLabel_->setText(channel.title.description());
  if (summaryLabel_) summaryLabel_->setText(channel.summary.description());
  if (hotCountLabel_) hotCountLabel_->setText(channelSummaryCountText(channel.clicks));
  if (tweetCountLabel_) tweetCountLabel_->setText(channelSummaryCountText(channel.feed_num));
}
