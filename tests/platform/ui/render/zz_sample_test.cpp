/*
 * Builds a still view tree and writes it to a PNG at scale 2, checking only that the write
 * succeeds. A clipped, scrolled list holds four alternating cells, each with a round avatar,
 * multi-line rich text and a bottom separator. Below the list sit a progress bar, a running
 * spinner and a rotated label.
 */
#include "platform/ui/render/renderer.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/progress_views.h"
#include "platform/ui/controls/text_field.h"
#include "platform/ui/text/rich_text_label.h"
#include "platform/ui/views/layer.h"
#include "tests/support/fixture.h"
using namespace ui;
TEST(Sample, List) {
  auto root = View::make(Rect(0, 0, 375, 400));
  root->setBackgroundColor(Color::white());
  auto list = View::make(Rect(0, 0, 375, 340));
  list->setClipsToBounds(true);
  // With the bounds origin at y 40 the list shows content from 40 to 380, so the first cell loses
  // its top 40 points and the fourth cell is cut at 380.
  list->setBounds(Rect(0, 40, 375, 340));  // scrolled by 40
  root->addSubview(list);
  const char* posts[] = {"第一条：今天的活动奖励已经发放 #活动#", "第二条帖子，比较长的文字会换行显示，看看两行的效果如何，还有 @小鹿同学 和链接。", "第三条 😀 short", "第四条"};
  double y = 0;
  for (int i = 0; i < 4; ++i) {
    auto cell = View::make(Rect(0, y, 375, 100));
    cell->setBackgroundColor(i % 2 ? Color::fromRGB(0xf7f7f7) : Color::white());
    auto avatar = ImageView::make(Rect(16, 12, 36, 36));
    avatar->setImage(Image::withColor(Color::fromRGB(0x33c2be), Size(36, 36)));
    // A radius of 18, half the 36-point side, with clipping on makes the avatar a circle.
    avatar->layer()->setCornerRadius(18);
    avatar->setClipsToBounds(true);
    cell->addSubview(avatar);
    auto text = RichTextLabel::make(Rect(62, 12, 297, 76));
    text->setNumberOfLines(0);
    text->setTextVerticalAlignment(TextVerticalAlignment::Top);
    text->setLinePositionModifier(std::make_shared<FixedLineHeightModifier>(25));
    text->setFont(Font::system(16));
    text->setTextColor(Color::fromRGB(0x333333));
    text->setText(posts[i]);
    cell->addSubview(text);
    // A 0.5-high line at 99.5 lies on the bottom edge of the 100-point cell.
    auto sep = View::make(Rect(16, 99.5, 359, 0.5));
    sep->setBackgroundColor(Color::fromRGB(0xdedede));
    cell->addSubview(sep);
    list->addSubview(cell);
    y += 100;
  }
  auto progress = ProgressView::make(Rect(16, 350, 200, 2));
  progress->setProgress(0.6);
  root->addSubview(progress);
  auto spinner = ActivityIndicatorView::make(ActivityIndicatorStyle::Gray);
  spinner->setFrame(Rect(240, 345, 20, 20));
  spinner->startAnimating();
  root->addSubview(spinner);
  auto turned = Label::make(Rect(280, 340, 80, 30));
  turned->setText("旋转 label");
  turned->setBackgroundColor(Color::fromRGB(0xffcc00));
  turned->setTransform(AffineTransform::rotation(-0.2));
  root->addSubview(turned);
  ASSERT_TRUE(Renderer::writePNG(*root, "/tmp/graphics-list.png", 2));
}
