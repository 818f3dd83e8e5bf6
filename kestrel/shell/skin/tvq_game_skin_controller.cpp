/*
 * Shows the skins in a two-column grid, one cell per skin with a preview, a title and a dimming
 * check mask for the current one. viewDidLoad copies the skin list into three parallel arrays and
 * finds selectedIndex. A tap marks the new cell at once and asks for confirmation. confirm then
 * stores the choice through TVQSkins::changeSkin and shows a short spinner and a success message,
 * while a cancel puts the mark back. selectedIndex changes only in confirm, so a cancelled tap
 * leaves it on the previous skin.
 */
#include "kestrel/shell/skin/tvq_game_skin_controller.h"

#include <algorithm>

#include "kestrel/core/skin/configuration.h"
#include "kestrel/core/skin/current_skin.h"
#include "kestrel/shell/skin/skins.h"
#include "kestrel/uikit/hud/controller_hud.h"
#include "kestrel/uikit/views/alert_views.h"
#include "platform/base/class_registry.h"
#include "platform/base/run_loop.h"
#include "platform/ui/collection/collection_view.h"
#include "platform/ui/collection/collection_view_layout.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/progress_views.h"
#include "platform/ui/window/application.h"
#include "platform/ui/window/screen.h"
#include "platform/ui/window/window.h"

namespace {

ui::CollectionViewLayoutPtr skinLayout() {
  auto layout = ui::CollectionViewFlowLayout::make();
  layout->setScrollDirection(ui::CollectionViewScrollDirection::Vertical);
  // Two columns share the screen width less 10 for the gap and 16 for the side insets; on a
  // 375-point screen each item is (375 − 26) / 2 = 174.5 wide and 122.15 high.
  double width = (ui::Screen::main().bounds().size.width - 10 - 16) / 2;
  layout->setItemSize(ui::Size(width, width * 0.7));
  layout->setMinimumInteritemSpacing(10);
  layout->setMinimumLineSpacing(10);
  // The 8-point margins at the sides: the layout places its items inside the section inset.
  layout->setSectionInset(ui::EdgeInsets(0, 8, 0, 8));
  return layout;
}

}  // namespace

// ---- Cell ---------------------------------------------------------------------------------

TVQGameSkinCollectionViewCell::TVQGameSkinCollectionViewCell(const ui::Rect& frame) : ui::CollectionViewCell(frame) {
  contentView()->setBackgroundColor(ui::Color::white());
  imageView_ = ui::ImageView::make();
  imageView_->setContentMode(ui::ContentMode::ScaleAspectFill);
  imageView_->setClipsToBounds(true);
  contentView()->addSubview(imageView_);
  titleLabel_ = ui::Label::make();
  titleLabel_->setTextColor(ui::Color(85 / 255.0, 85 / 255.0, 85 / 255.0));
  titleLabel_->setFont(ui::Font::system(14));
  contentView()->addSubview(titleLabel_);
  mask_ = ui::View::make();
  mask_->setBackgroundColor(ui::Color::black().withAlpha(0.3));
  check_ = std::make_shared<ui::ImageView>(ui::Image::named("icon_draft_box_select"));
  mask_->addSubview(check_);
  mask_->setHidden(true);
  // Added last so the mask draws above the preview and the title.
  contentView()->addSubview(mask_);
}

void TVQGameSkinCollectionViewCell::setChoosed(bool choosed) {
  choosed_ = choosed;
  mask_->setHidden(!choosed);
}

void TVQGameSkinCollectionViewCell::layoutSubviews() {
  ui::CollectionViewCell::layoutSubviews();
  ui::Size size = contentView()->bounds().size;
  // The title takes the bottom 30 points; in a 122.15-point item the preview is 92.15 high, and
  // the max keeps it at zero in a shorter cell.
  ui::Rect preview(0, 0, size.width, std::max(0.0, size.height - kTitleHeight));
  imageView_->setFrame(preview);
  mask_->setFrame(preview);
  // Top-right corner: 6 points in from the right and top edges of the preview.
  check_->setFrame(ui::Rect(preview.size.width - kCheckInset - kCheckSize, kCheckInset, kCheckSize, kCheckSize));
  titleLabel_->setFrame(ui::Rect(5, preview.size.height + 5, std::max(0.0, size.width - 10), kTitleHeight - 10));
}

// ---- Chooser ------------------------------------------------------------------------------

std::shared_ptr<TVQGameSkinController> TVQGameSkinController::skinController() {
  return std::make_shared<TVQGameSkinController>();
}

TVQGameSkinController::TVQGameSkinController() : ui::CollectionViewController(skinLayout()) {}

void TVQGameSkinController::viewDidLoad() {
  ui::CollectionViewController::viewDidLoad();
  auto list = collectionView();
  ui::EdgeInsets inset = list->contentInset();
  // Adds to the existing top inset instead of replacing it.
  inset.top += 10;
  list->setContentInset(inset);
  list->setBackgroundColor(Configuration::mainBackgroundColor());
  list->registerClass<TVQGameSkinCollectionViewCell>(kCellIdentifier);
  // Cleared first so a repeated viewDidLoad does not append the skins twice; the three arrays stay
  // index-aligned.
  imageNamesArray.clear();
  titlesArray.clear();
  skinsArray.clear();
  for (const auto& skin : TVQSkins::allSkins()) {
    imageNamesArray.emplace_back(skin.preview);
    titlesArray.emplace_back(skin.title);
    skinsArray.emplace_back(skin.name);
  }
  UIViewControllerBackBarItem::setDefaultBackBarItem(*this);
  auto found = std::find(skinsArray.begin(), skinsArray.end(), currentSkinName());
  // For example, a current skin of "spring_skin" gives 3; a name outside the list gives kNotFound,
  // and then no cell is marked.
  selectedIndex = found == skinsArray.end() ? kNotFound : static_cast<long>(found - skinsArray.begin());
  setTitle("皮肤管理");
}

void TVQGameSkinController::viewWillAppear(bool animated) {
  ui::CollectionViewController::viewWillAppear(animated);
  if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, animated);
}

long TVQGameSkinController::numberOfItemsInSection(ui::CollectionView&, long) {
  return static_cast<long>(imageNamesArray.size());
}

ui::CollectionViewCellPtr TVQGameSkinController::cellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                       const ui::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<TVQGameSkinCollectionViewCell>(
      collectionView.dequeueReusableCell(kCellIdentifier, indexPath));
  if (!cell) return nullptr;
  auto index = static_cast<size_t>(indexPath.row);
  // Row indexes come from numberOfItemsInSection, which counts imageNamesArray, so they stay
  // within it.
  cell->imageView()->setImage(ui::Image::named(imageNamesArray[index]));
  cell->titleLabel()->setText(index < titlesArray.size() ? titlesArray[index] : std::string());
  // Set both ways: a reused cell must not keep another skin's mark.
  cell->setChoosed(indexPath.row == selectedIndex);
  return cell;
}

void TVQGameSkinController::mark(long index, bool choosed) {
  // kNotFound (−1) means there is no mark to change.
  if (index < 0) return;
  auto cell = std::dynamic_pointer_cast<TVQGameSkinCollectionViewCell>(
      collectionView()->cellForItemAtIndexPath(ui::IndexPath(0, index)));
  // No cell comes back for an item off screen; that item is marked from selectedIndex when it is
  // next configured.
  if (cell) cell->setChoosed(choosed);
}

void TVQGameSkinController::didSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& indexPath) {
  long tapped = indexPath.row;
  if (tapped < 0 || tapped >= static_cast<long>(skinsArray.size())) return;
  long previous = selectedIndex;
  // The marks move before the answer, but selectedIndex stays on the previous skin until confirm.
  mark(previous, false);
  mark(tapped, true);
  // Weak, so a pending alert does not keep a closed chooser alive; shared_from_this needs the
  // controller to be owned by a shared_ptr, as skinController makes it.
  std::weak_ptr<TVQGameSkinController> weak = std::static_pointer_cast<TVQGameSkinController>(shared_from_this());
  std::string title = static_cast<size_t>(tapped) < titlesArray.size() ? titlesArray[tapped] : std::string();
  auto alert = TVQAlertView::initWithMessage("您确定要更换成《" + title + "》皮肤？", "取消", "确定",
                                             [weak, tapped, previous](bool sure) {
                                               auto self = weak.lock();
                                               if (!self) return;
                                               if (sure) {
                                                 self->confirm(tapped);
                                               } else {
                                                 // Cancel undoes the marks; when previous is
                                                 // kNotFound, mark skips it and no cell stays marked.
                                                 self->mark(tapped, false);
                                                 self->mark(previous, true);
                                               }
                                             });
  alert->show();
}

void TVQGameSkinController::confirm(long index) {
  selectedIndex = index;
  TVQSkins::changeSkin(skinsArray[static_cast<size_t>(index)]);
  auto window = ui::Application::shared()->keyWindow();
  // Without a key window there is nowhere to put the spinner, so the message shows at once.
  if (!window) {
    UIViewControllerAdditions::showHUDInWindow("更换皮肤成功！");
    return;
  }
  auto spinner = ui::ActivityIndicatorView::make(ui::ActivityIndicatorStyle::WhiteLarge);
  spinner->setColor(ui::Color::black().withAlpha(0.5));
  spinner->setCenter(window->bounds().center());
  window->addSubview(spinner);
  spinner->startAnimating();
  std::weak_ptr<ui::ActivityIndicatorView> weakSpinner = spinner;
  // After kSpinnerDuration (0.5 s) the spinner is removed and the message shows; the message shows
  // even if the spinner was already released.
  base::RunLoop::main().after(kSpinnerDuration, [weakSpinner] {
    if (auto spinner = weakSpinner.lock()) spinner->removeFromSuperview();
    UIViewControllerAdditions::showHUDInWindow("更换皮肤成功！");
  });
}

void registerSkinController() {
  // Uses its own key, so it runs once, separately from the shell page registration.
  base::runRegistrationOnce("kestrel.shell.skin",
                            [] { ui::ViewController::registerClass<TVQGameSkinController>("TVQGameSkinController"); });
}
