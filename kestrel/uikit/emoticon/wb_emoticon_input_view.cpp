/*
 * Builds the emoticon keyboard. WBEmoticonInputView loads the bundle's groups, works out how many
 * 20-emoticon pages each group takes, and serves those pages as sections of a horizontally paged
 * WBEmoticonScrollView made of WBEmoticonCell keys. The scroll view follows the finger itself: it
 * shows a magnifier over the touched key, repeats the delete key on timers, and reports taps to
 * its delegate, which is the input view. The input view turns a tapped key into text or a
 * backspace for its own delegate. Both scrolling and tab taps go through trackPage, which keeps
 * the page dots and the selected tab on the page shown.
 */
#include "kestrel/uikit/emoticon/wb_emoticon_input_view.h"

#include <cmath>
#include <limits>

#include "kestrel/uikit/emoticon/wb_status_helper.h"
#include "platform/base/files.h"
#include "platform/base/process_state.h"
#include "platform/base/queue.h"
#include "platform/base/run_loop.h"
#include "platform/ui/image/graphics_context.h"
#include "platform/ui/text/font.h"
#include "platform/ui/text/text_measure.h"
#include "platform/ui/window/screen.h"

namespace {

// Reuse identifier shared by the class registration in buildGrid and every dequeue in
// cellForItemAtIndexPath.
constexpr const char* kCellIdentifier = "cell";

// Snaps a length to the device pixel grid; at scale 2, 50.714 becomes round(101.43) / 2 = 50.5.
double roundToPixel(double value) {
  double scale = ui::Screen::main().scale();
  return std::round(value * scale) / scale;  // std::round rounds halves away from zero
}

// A picture of one emoji character, `side` points square, at the screen's scale.
ui::ImagePtr emojiImage(const std::string& text, double side) {
  // Empty text or a non-positive side gives no image at all rather than an empty picture.
  if (text.empty() || side <= 0) return nullptr;
  ui::GraphicsContext context(ui::Size(side, side), ui::Screen::main().scale());
  // The glyph is 72% of the square, the baseline below centres the font's line box vertically, and
  // x centres the measured width; a 32-point key gets a 23.04-point glyph.
  ui::Font font = ui::Font::system(side * 0.72);
  ui::Size size = ui::textSize(text, font);
  double baseline = (side - font.lineHeight()) / 2 + font.ascender();
  context.drawText(text, ui::Point((side - size.width) / 2, baseline), font, ui::Color::black());
  return context.takeImage();
}

// The picture file of an emoticon for the screen's scale in `folder`, or "".
std::string pictureFile(const std::string& folder, const std::string& png) {
  std::string path = base::files::join(folder, png);
  std::string ext = base::files::extension(path);
  std::string stem = ext.empty() ? path : path.substr(0, path.size() - ext.size() - 1);
  // One candidate per preferred scale, in the order the screen gives them; scale 1 adds no suffix,
  // and a fractional scale is truncated, so 2.6 looks for "@2x".
  for (double scale : ui::Screen::main().preferredScales()) {
    std::string suffix = scale > 1 ? "@" + std::to_string(static_cast<int>(scale)) + "x" : "";
    std::string candidate = stem + suffix + (ext.empty() ? "" : "." + ext);
    // A directory with a matching name is skipped; with no match the caller gets the empty string.
    if (base::files::exists(candidate) && !base::files::isDirectory(candidate)) return candidate;
  }
  return {};
}

}  // namespace

// ---- WBEmoticonCell -----------------------------------------------------------------------

WBEmoticonCell::WBEmoticonCell(const ui::Rect& frame) : ui::CollectionViewCell(frame) {
  // A fixed 32-point square that layoutSubviews centres in the cell; its width is also the size
  // emoji are drawn at.
  imageView_ = ui::ImageView::make(ui::Rect(0, 0, 32, 32));
  imageView_->setContentMode(ui::ContentMode::ScaleAspectFit);
  contentView()->addSubview(imageView_);
}

// Pointer comparison: setting the same emoticon object again does no work, so its picture load is
// not restarted.
void WBEmoticonCell::setEmoticon(WBEmoticonPtr emoticon) {
  if (emoticon_ == emoticon) return;
  emoticon_ = std::move(emoticon);
  updateContent();
}

void WBEmoticonCell::setIsDelete(bool isDelete) {
  if (isDelete_ == isDelete) return;
  isDelete_ = isDelete;
  updateContent();
}

// Only the centre moves, so the picture keeps its 32-point size whatever the item size.
void WBEmoticonCell::layoutSubviews() {
  ui::CollectionViewCell::layoutSubviews();
  ui::Rect b = bounds();
  imageView_->setCenter(ui::Point(b.width() / 2, b.height() / 2));
}

void WBEmoticonCell::updateContent() {
  // Bumping the generation first marks any load still in flight as stale; clearing the image keeps
  // a reused cell from showing its previous key.
  ++loadGeneration_;
  imageView_->setImage(nullptr);
  if (isDelete_) {
    imageView_->setImage(WBStatusHelper::imageNamed("compose_emotion_delete"));
    return;
  }
  if (!emoticon_) return;
  // Emoji are drawn synchronously from the code point; other emoticons come from picture files.
  if (emoticon_->isEmoji()) {
    imageView_->setImage(emojiImage(emoticon_->emojiText(), imageView_->frame().width()));
    return;
  }
  auto group = emoticon_->group.lock();
  // The group link is weak; a freed group, or one without an ID or picture name, leaves the key
  // blank.
  if (!group || group->groupID.empty() || emoticon_->png.empty()) return;
  std::string bundle = WBStatusHelper::emoticonBundle();
  // Looks in bundle/groupID first, then in bundle/additional/groupID.
  std::string file = pictureFile(base::files::join(bundle, group->groupID), emoticon_->png);
  if (file.empty())
    file = pictureFile(base::files::join(base::files::join(bundle, "additional"), group->groupID), emoticon_->png);
  if (file.empty()) return;
  // Decoded off the main thread; a cell that shows something else by then drops it.
  std::weak_ptr<WBEmoticonCell> weak = sharedAs<WBEmoticonCell>();
  // The captured generation must still match when the picture comes back; any setEmoticon or
  // setIsDelete in between bumps it and the picture is dropped. The weak pointer keeps the load
  // from holding the cell alive.
  unsigned long generation = loadGeneration_;
  base::Queue::global()->async([weak, generation, file] {
    ui::ImagePtr image = WBStatusHelper::imageWithPath(file);
    base::RunLoop::main().async([weak, generation, image] {
      auto cell = weak.lock();
      if (cell && cell->loadGeneration_ == generation) cell->imageView_->setImage(image);
    });
  });
}

// ---- WBEmoticonScrollView -----------------------------------------------------------------

WBEmoticonScrollView::WBEmoticonScrollView(const ui::Rect& frame, ui::CollectionViewLayoutPtr layout)
    : ui::CollectionView(frame, std::move(layout)) {
  // A missing magnifier picture falls back to a 64×92 frame so the content view still has a place.
  auto picture = WBStatusHelper::imageNamed("emoticon_keyboard_magnifier");
  ui::Size size = picture ? picture->size() : ui::Size(64, 92);
  magnifier_ = ui::ImageView::make(ui::Rect(0, 0, size.width, size.height));
  magnifier_->setImage(picture);
  magnifier_->setHidden(true);
  magnifier_->layer()->setZPosition(1);  // above the cells, which join the grid as they come into view
  // The 40-point content sits 20 points from the top, centred across; showMagnifierForCell bounces
  // it from there.
  magnifierContent_ = ui::ImageView::make(ui::Rect((size.width - 40) / 2, 20, 40, 40));
  magnifierContent_->setContentMode(ui::ContentMode::ScaleAspectFit);
  magnifier_->addSubview(magnifierContent_);
  addSubview(magnifier_);
}

// Invalidates both timers so no pending callback fires after the view is gone.
WBEmoticonScrollView::~WBEmoticonScrollView() { endBackspaceTimer(); }


std::shared_ptr<WBEmoticonScrollViewDelegate> WBEmoticonScrollView::emoticonDelegate() {
  // The grid's delegate, when it implements the tap callback; buildGrid sets the input view here.
  return std::dynamic_pointer_cast<WBEmoticonScrollViewDelegate>(collectionDelegate());
}

std::shared_ptr<WBEmoticonCell> WBEmoticonScrollView::cellForTouches(const ui::TouchSet& touches) {
  if (touches.empty()) return nullptr;
  // Only the first touch counts, and buildGrid turns multiple touch off. A point between items or
  // off the grid gives null.
  ui::Point point = touches.front()->locationInView(sharedAs<const ui::View>());
  auto indexPath = indexPathForItemAtPoint(point);
  if (!indexPath) return nullptr;
  return std::dynamic_pointer_cast<WBEmoticonCell>(cellForItemAtIndexPath(*indexPath));
}

void WBEmoticonScrollView::touchesBegan(const ui::TouchSet& touches, const ui::Event&) {
  touchMoved_ = false;
  auto cell = cellForTouches(touches);
  currentMagnifierCell_ = cell;
  showMagnifierForCell(cell);
  // The click plays only for a key that shows a picture and is not delete; delete clicks come from
  // the tap callback and the repeat.
  if (cell && cell->imageView()->image() && !cell->isDelete()) ui::Keyboard::shared().playInputClick();
  // Holding delete schedules a one-shot wait of kRepeatDelay (0.5 s) that then starts the
  // kRepeatInterval (0.1 s) repeat; lifting sooner cancels it in touchesEnded.
  if (cell && cell->isDelete()) {
    endBackspaceTimer();
    std::weak_ptr<WBEmoticonScrollView> weak = sharedAs<WBEmoticonScrollView>();
    repeatStart_ = base::Timer::scheduled(kRepeatDelay, false, [weak](base::Timer&) {
      if (auto self = weak.lock()) self->startBackspaceTimer();
    });
  }
}

void WBEmoticonScrollView::touchesMoved(const ui::TouchSet& touches, const ui::Event&) {
  // Any movement counts, so a delete touch that moved is not reported as a tap when it ends.
  touchMoved_ = true;
  auto current = currentMagnifierCell_.lock();
  // A touch that began on delete stays on delete: the magnifier stays hidden and the repeat keeps
  // firing wherever the finger goes.
  if (current && current->isDelete()) return;
  auto cell = cellForTouches(touches);
  if (cell == current) return;
  // Sliding onto delete keeps the last emoticon as current, with the magnifier hidden, so a slide
  // never starts the repeat.
  if (!cell || !cell->isDelete()) currentMagnifierCell_ = cell;
  showMagnifierForCell(cell);
}

void WBEmoticonScrollView::touchesEnded(const ui::TouchSet& touches, const ui::Event&) {
  auto cell = cellForTouches(touches);
  auto current = currentMagnifierCell_.lock();
  // Reports the key under the finger when the touch did not begin on delete and that key holds an
  // emoticon (blank keys past a group's end hold none), or when a delete key was touched without
  // moving. For example, pressing delete, sliding and lifting on an emoticon reports nothing.
  bool report = ((!current || !current->isDelete()) && cell && cell->emoticon()) ||
                (!touchMoved_ && cell && cell->isDelete());
  if (report)
    if (auto delegate = emoticonDelegate()) delegate->emoticonScrollViewDidTapCell(cell.get());
  hideMagnifier();
  endBackspaceTimer();
}

void WBEmoticonScrollView::touchesCancelled(const ui::TouchSet&, const ui::Event&) {
  hideMagnifier();
  endBackspaceTimer();
}

void WBEmoticonScrollView::showMagnifierForCell(const std::shared_ptr<WBEmoticonCell>& cell) {
  // Delete keys, and keys whose picture has not arrived yet, hide the magnifier instead.
  if (!cell || cell->isDelete() || !cell->imageView()->image()) {
    magnifier_->setHidden(true);
    return;
  }
  // The magnifier is a subview of the grid, so the cell frame is already in its coordinates and
  // scrolls with it.
  ui::Rect rect = cell->frame();  // the grid's content coordinates
  ui::Rect frame = magnifier_->frame();
  // Centred across the key with its bottom 9 points above the key's bottom; for a key from y 50 to
  // 100 and a 92-point magnifier, the top lands at -1, which the unclipped grid still shows.
  magnifier_->setCenter(ui::Point(rect.midX(), magnifier_->center().y));
  frame = magnifier_->frame();
  frame.origin.y = rect.maxY() - 9 - frame.height();
  magnifier_->setFrame(frame);
  magnifier_->setHidden(false);
  // Keeps cells added to the grid later from drawing over the magnifier.
  bringSubviewToFront(magnifier_);
  magnifierContent_->setImage(cell->imageView()->image());
  ui::Rect content = magnifierContent_->frame();
  content.origin.y = 20;
  // Stops a bounce still running for the previous key before the content is reset to its start.
  magnifierContent_->layer()->removeAllAnimations();
  magnifierContent_->setFrame(content);
  // Weak capture, so the chained animation blocks do not keep the content view alive.
  std::weak_ptr<ui::ImageView> weak = magnifierContent_;
  auto moveTo = [weak](double top) {
    if (auto view = weak.lock()) {
      ui::Rect f = view->frame();
      f.origin.y = top;
      view->setFrame(f);
    }
  };
  // Three chained 0.1 s steps: up to 3, down to 6, and settling at 5 points from the top.
  ui::View::animate(0.1, 0, ui::AnimationOption::CurveEaseIn, [moveTo] { moveTo(3); }, [moveTo](bool) {
    ui::View::animate(0.1, 0, ui::AnimationOption::CurveEaseInOut, [moveTo] { moveTo(6); }, [moveTo](bool) {
      ui::View::animate(0.1, 0, ui::AnimationOption::CurveEaseInOut, [moveTo] { moveTo(5); });
    });
  });
}

void WBEmoticonScrollView::hideMagnifier() { magnifier_->setHidden(true); }

void WBEmoticonScrollView::startBackspaceTimer() {
  // Clears earlier timers first, including the one-shot that calls this, so only one repeat runs
  // at a time.
  endBackspaceTimer();
  std::weak_ptr<WBEmoticonScrollView> weak = sharedAs<WBEmoticonScrollView>();
  backspaceTimer_ = base::Timer::scheduled(
      kRepeatInterval, true,
      [weak](base::Timer& timer) {
        if (auto self = weak.lock()) self->backspaceTick();
        else timer.invalidate();
      },
      true);
}

void WBEmoticonScrollView::backspaceTick() {
  // Ticks only while the current cell is delete; touchesMoved never replaces a delete current
  // cell, so this holds until the touch ends.
  auto cell = currentMagnifierCell_.lock();
  if (!cell || !cell->isDelete()) return;
  if (auto delegate = emoticonDelegate()) {
    ui::Keyboard::shared().playInputClick();
    delegate->emoticonScrollViewDidTapCell(cell.get());
  }
}

void WBEmoticonScrollView::endBackspaceTimer() {
  // Cancels both the pending start and the repeat; with no timers set it does nothing.
  if (repeatStart_) repeatStart_->invalidate();
  repeatStart_.reset();
  if (backspaceTimer_) backspaceTimer_->invalidate();
  backspaceTimer_.reset();
}

// ---- WBEmoticonInputView ------------------------------------------------------------------

std::shared_ptr<WBEmoticonInputView> WBEmoticonInputView::sharedView() {
  // Created on first request. setup runs after make_shared, so the view already lives in a
  // shared_ptr when buildGrid and buildTabBar hand it to the grid and the tab buttons.
  static base::SingletonSlot<WBEmoticonInputView> slot;
  return slot.get([] {
    auto view = std::make_shared<WBEmoticonInputView>();
    view->setup();
    return view;
  });
}

// Full screen width by kHeight. The page index starts at the largest long, so no real page matches
// it until trackPage runs.
WBEmoticonInputView::WBEmoticonInputView()
    : ui::View(ui::Rect(0, 0, ui::Screen::main().bounds().width(), kHeight)),
      currentPageIndex_(std::numeric_limits<long>::max()) {
  setBackgroundColor(ui::Color::white());
}

void WBEmoticonInputView::setup() {
  // Order matters: the page tables come before the grid asks for sections, the grid before the
  // dots placed against its bottom, and the tabs before selecting group 0 marks one of them.
  emoticonGroups_ = WBStatusHelper::emoticonGroups();
  buildPageTables();
  buildGrid();
  double width = bounds().width();
  // 5 + 150 − 5 puts the dots at y 150, 20 points high, just over the grid's last row.
  pageControl_ = ui::View::make(ui::Rect(0, collectionView_->frame().maxY() - 5, width, 20));
  pageControl_->setUserInteractionEnabled(false);
  addSubview(pageControl_);
  buildTabBar();
  // Reset so that the trackPage call in selectGroupAtIndex(0) always redraws the dots and tabs,
  // even if a scroll callback already recorded page 0 while building.
  currentPageIndex_ = std::numeric_limits<long>::max();
  selectGroupAtIndex(0);
}

void WBEmoticonInputView::buildPageTables() {
  emoticonGroupPageIndexs_.clear();
  emoticonGroupPageCounts_.clear();
  long index = 0;
  for (const auto& group : emoticonGroups_) {
    long count = static_cast<long>(group->emoticons.size());
    // Every group takes at least one page, even with no emoticons; 45 emoticons take (45 + 19) /
    // 20 = 3. Groups of 0, 45 and 20 give starts 0, 1 and 4, and 5 pages in all.
    long pages = std::max(1L, (count + kEmoticonsPerPage - 1) / kEmoticonsPerPage);
    emoticonGroupPageIndexs_.push_back(index);
    emoticonGroupPageCounts_.push_back(pages);
    index += pages;
  }
  emoticonGroupTotalPageCount_ = index;
}

void WBEmoticonInputView::buildGrid() {
  double width = bounds().width();
  // Seven columns fill the width less 20 points, snapped to pixels, and the insets take the rest,
  // so each page is exactly one grid width. At 375 points and scale 2, items are 50.5 wide, the
  // left inset is 11 and the right inset 10.5.
  double itemWidth = roundToPixel((width - 20) / 7);
  double left = roundToPixel((width - 7 * itemWidth) / 2);
  auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
  layout->setScrollDirection(ui::CollectionViewScrollDirection::Horizontal);
  // 50-point items in the 150-point grid give three rows. Horizontal flow fills each column of
  // three before the next, and emoticonForIndexPath reorders for that.
  layout->setItemSize(ui::Size(itemWidth, 50));
  layout->setMinimumLineSpacing(0);
  layout->setMinimumInteritemSpacing(0);
  layout->setSectionInset(ui::EdgeInsets(0, left, 0, width - left - 7 * itemWidth));
  collectionView_ = std::make_shared<WBEmoticonScrollView>(ui::Rect(0, 5, width, 150), layout);
  collectionView_->registerClass<WBEmoticonCell>(kCellIdentifier);
  collectionView_->setBackgroundColor(ui::Color::clear());
  collectionView_->setBackgroundView(ui::View::make());
  collectionView_->setPagingEnabled(true);
  collectionView_->setShowsHorizontalScrollIndicator(false);
  // Unclipped so the magnifier can rise above the grid's top edge.
  collectionView_->setClipsToBounds(false);
  collectionView_->setCanCancelContentTouches(false);
  collectionView_->setMultipleTouchEnabled(false);
  auto self = sharedAs<WBEmoticonInputView>();
  // The input view is both data source and delegate; emoticonDelegate casts the delegate back to
  // reach emoticonScrollViewDidTapCell.
  collectionView_->setDataSource(std::static_pointer_cast<ui::CollectionViewDataSource>(self));
  collectionView_->setDelegate(std::static_pointer_cast<ui::CollectionViewDelegate>(self));
  addSubview(collectionView_);
}

void WBEmoticonInputView::buildTabBar() {
  double width = bounds().width();
  // Pinned to the bottom; at height 216 the bar starts at y 179.
  auto bar = ui::View::make(ui::Rect(0, bounds().height() - kTabBarHeight, width, kTabBarHeight));
  auto background = ui::ImageView::make(bar->bounds());
  background->setImage(WBStatusHelper::imageNamed("compose_emotion_table_right_normal"));
  bar->addSubview(background);
  auto scroll = std::make_shared<ui::ScrollView>(bar->bounds());
  scroll->setContentSize(bar->bounds().size);
  scroll->setShowsHorizontalScrollIndicator(false);
  scroll->setAlwaysBounceHorizontal(true);
  bar->addSubview(scroll);
  addSubview(bar);

  toolbarButtons_.clear();
  auto stretch = [](const ui::ImagePtr& image) -> ui::ImagePtr {
    if (!image) return nullptr;
    // With a right cap of width − 1, only the first column of points stretches as the tab widens.
    return image->resizable(ui::EdgeInsets(0, 0, 0, image->size().width - 1), ui::ImageResizingMode::Stretch);
  };
  ui::ImagePtr normal = stretch(WBStatusHelper::imageNamed("compose_emotion_table_left_normal"));
  ui::ImagePtr selected = stretch(WBStatusHelper::imageNamed("compose_emotion_table_left_selected"));
  // Without groups there are no tabs (and no width to share).
  double count = static_cast<double>(emoticonGroups_.size());
  auto self = sharedAs<WBEmoticonInputView>();
  for (size_t i = 0; i < emoticonGroups_.size(); ++i) {
    // Tabs share the width equally, so four groups on 375 points get 93.75 each; the tag carries
    // the group index to toolbarButtonTapped.
    auto button = ui::Button::make(ui::ButtonType::Custom,
                                   ui::Rect(static_cast<double>(i) * width / count, 0, width / count, kTabBarHeight));
    button->setExclusiveTouch(true);
    button->setTag(static_cast<long>(i));
    button->setTitle(emoticonGroups_[i]->nameCN, ui::ControlState::Normal);
    button->titleLabel()->setFont(ui::Font::system(14));
    button->setTitleColor(ui::Color::white(), ui::ControlState::Normal);
    button->setTitleColor(ui::Color::fromRGB(0x5D5C5A), ui::ControlState::Selected);
    button->setBackgroundImage(normal, ui::ControlState::Normal);
    button->setBackgroundImage(selected, ui::ControlState::Selected);
    button->addTarget(self, &WBEmoticonInputView::toolbarButtonTapped, ui::ControlEvent::TouchUpInside);
    scroll->addSubview(button);
    toolbarButtons_.push_back(button);
  }
}

void WBEmoticonInputView::toolbarButtonTapped(ui::Button& button) { selectGroupAtIndex(button.tag()); }

void WBEmoticonInputView::selectGroupAtIndex(long index) {
  // An index outside the groups scrolls nothing but still syncs the dots and tabs.
  if (index >= 0 && index < static_cast<long>(emoticonGroupPageIndexs_.size())) {
    double width = collectionView_->bounds().width();
    double page = static_cast<double>(emoticonGroupPageIndexs_[static_cast<size_t>(index)]);
    // Jumps without animation to the group's first page; a group starting at page 3 on a 375-point
    // grid goes to x 1125.
    collectionView_->scrollRectToVisible(ui::Rect(page * width, 0, width, collectionView_->bounds().height()), false);
  }
  // Called directly because the jump may produce no scroll callback, for example when that page is
  // already shown.
  trackPage();
}

long WBEmoticonInputView::groupIndexForPage(long page) const {
  // Finds the last group whose first page is at or before `page`; with starts 0, 1 and 4, page 3
  // gives group 1. Only a negative page or an empty table gives −1.
  long found = -1;
  for (size_t i = 0; i < emoticonGroupPageIndexs_.size(); ++i)
    if (emoticonGroupPageIndexs_[i] <= page) found = static_cast<long>(i);
  return found;
}

WBEmoticonPtr WBEmoticonInputView::emoticonForIndexPath(const ui::IndexPath& indexPath) const {
  long section = indexPath.section, row = indexPath.item();
  long g = groupIndexForPage(section);
  // Item 20 of each page, the delete key, gives null, and so does any item out of range.
  if (g < 0 || row < 0 || row >= kEmoticonsPerPage) return nullptr;
  const auto& group = emoticonGroups_[static_cast<size_t>(g)];
  long k = (section - emoticonGroupPageIndexs_[static_cast<size_t>(g)]) * kEmoticonsPerPage + row;
  // The grid fills columns first: turn the column-major index into reading order.
  long ip = k / kEmoticonsPerPage * kEmoticonsPerPage;
  long ii = k % kEmoticonsPerPage;
  long reindex = ip + ii / 3 + (ii % 3) * 7;
  // Keys past the group's last emoticon on its final page stay blank.
  if (reindex >= static_cast<long>(group->emoticons.size())) return nullptr;
  return group->emoticons[static_cast<size_t>(reindex)];
}

ui::CollectionViewCellPtr WBEmoticonInputView::cellForItemAtIndexPath(ui::CollectionView& view,
                                                                      const ui::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<WBEmoticonCell>(view.dequeueReusableCell(kCellIdentifier, indexPath));
  if (!cell) return view.dequeueReusableCell(kCellIdentifier, indexPath);
  // The last item of every page is the delete key; every other item gets its emoticon or null.
  if (indexPath.item() == kItemsPerPage - 1) {
    cell->setIsDelete(true);
    cell->setEmoticon(nullptr);
  } else {
    cell->setIsDelete(false);
    cell->setEmoticon(emoticonForIndexPath(indexPath));
  }
  return cell;
}

void WBEmoticonInputView::scrollViewDidScroll(ui::ScrollView&) { trackPage(); }

void WBEmoticonInputView::trackPage() {
  if (!collectionView_) return;
  double width = collectionView_->bounds().width();
  // Takes the nearest page to the offset and clamps it into the pages that exist; a zero width
  // counts as page 0.
  long page = width > 0 ? static_cast<long>(std::round(collectionView_->contentOffset().x / width)) : 0;
  if (page < 0) page = 0;
  if (page >= emoticonGroupTotalPageCount_) page = std::max(0L, emoticonGroupTotalPageCount_ - 1);
  // An unchanged page redraws nothing, which keeps each scroll callback cheap.
  if (page == currentPageIndex_) return;
  currentPageIndex_ = page;

  long g = groupIndexForPage(page);
  // The dots of the group shown.
  for (auto layers = pageControl_->layer()->sublayers(); auto& layer : layers) layer->removeFromSuperlayer();
  if (g >= 0) {
    long pages = emoticonGroupPageCounts_[static_cast<size_t>(g)];
    long shown = page - emoticonGroupPageIndexs_[static_cast<size_t>(g)];
    double dotsWidth = pageControl_->bounds().width();
    // Dots are 16 points apart, 6 wide and 2 high, centred as a row and shifted 5 points right;
    // three dots on 375 points start at 168.5, 184.5 and 200.5, with the shown page in the
    // highlight colour.
    double padding = 5, dotWidth = 6, step = 16;
    for (long i = 0; i < pages; ++i) {
      auto dot = ui::Layer::make();
      dot->setFrame(ui::Rect(step * static_cast<double>(i) + (dotsWidth - step * static_cast<double>(pages)) / 2 + padding,
                             pageControl_->bounds().height() / 2 - 1, dotWidth, 2));
      dot->setCornerRadius(1);
      dot->setBackgroundColor(i == shown ? ui::Color::fromRGB(0x33c2be) : ui::Color::fromRGB(0xdedede));
      pageControl_->layer()->addSublayer(dot);
    }
  }
  // Marks the shown group's tab; g is below 0 only when there are no groups, and then there are no
  // buttons.
  for (size_t i = 0; i < toolbarButtons_.size(); ++i) toolbarButtons_[i]->setSelected(static_cast<long>(i) == std::max(0L, g));
}

void WBEmoticonInputView::playInputClick() { ui::Keyboard::shared().playInputClick(); }

void WBEmoticonInputView::emoticonScrollViewDidTapCell(WBEmoticonCell* cell) {
  if (!cell) return;
  auto delegate = delegate_.lock();
  // The delete key clicks and reports a backspace only when a delegate is set.
  if (cell->isDelete()) {
    if (delegate) {
      playInputClick();
      delegate->emoticonInputDidTapBackspace();
    }
    return;
  }
  const auto& emoticon = cell->emoticon();
  if (!emoticon || !delegate) return;
  // Other types insert nothing; an empty code is passed on as it is.
  if (emoticon->type == 1) delegate->emoticonInputDidTapText(emoticon->emojiText());
  else if (emoticon->type == 0) delegate->emoticonInputDidTapText(emoticon->chs);
}
