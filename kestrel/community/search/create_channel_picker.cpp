/*
 * Shows the channel categories as a white list that slides up from the bottom of the key window
 * over a dimmed cover. Build the picker through make(): it connects the table's data source and
 * delegate to the picker, adds a tap outside the list that closes it, and starts loading the
 * categories. The constructor seeds entries_ with one loading placeholder, and the load callback
 * replaces it through setEntries, which reloads the table and asks for a new layout. tableFrame
 * sizes the list from the entry count; layout, the opening slide and the outside-tap test all use
 * it. Choosing a row reports the entry through selectedChannelCategoryOperation and then removes
 * the view.
 */
#include "kestrel/community/search/create_channel_picker.h"
#include "kestrel/community/search/create_channel_rows.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "kestrel/community/data/tvq_game_create_channel_data_source_manager.h"
#include "kestrel/community/search/tvq_game_search_history.h"
#include "kestrel/core/additions/uiimage_additions.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/core/models/translator_helper.h"
#include "kestrel/core/network/response_results.h"
#include "kestrel/core/network/tvq_game_parameters_manager.h"
#include "kestrel/core/models/td_upload_service_item.h"
#include "kestrel/core/network/upload/td_upload_service.h"
#include "kestrel/core/skin/configuration.h"
#include "kestrel/core/skin/skin_views.h"
#include "kestrel/uikit/hud/controller_hud.h"
#include "kestrel/uikit/navigation/tvq_game_navigation_manager.h"
#include "kestrel/uikit/text/place_holder_text_view.h"
#include "platform/base/input_mode.h"
#include "platform/base/notification_center.h"
#include "platform/base/run_loop.h"
#include "platform/base/text.h"
#include "platform/ui/animation/view_animation.h"
#include "platform/ui/components/progress_hud.h"
#include "platform/ui/controllers/bar_items.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/progress_views.h"
#include "platform/ui/gestures/recognizers.h"
#include "platform/ui/window/application.h"

namespace {

// A nil value becomes an empty string, so a missing id or title is stored as "" rather than as
// whatever the value's description would give.
std::string createModelText(const ModelValue& value) { return value.isNil() ? std::string() : value.description(); }

}  // namespace

// ---- Category picker -------------------------------------------------------------------------

TVQCreateChannelChannelPickerViewCell::TVQCreateChannelChannelPickerViewCell(ui::TableViewCellStyle style,
                                                                             std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  title_ = std::make_shared<ui::Label>();
  title_->setFont(ui::Font::system(15));
  title_->setTextColor(kCreateRowLabelColour);
  title_->setTextAlignment(ui::TextAlignment::Center);
  contentView()->addSubview(title_);
}

void TVQCreateChannelChannelPickerViewCell::setTitle(const std::string& title) { title_->setText(title); }

std::string TVQCreateChannelChannelPickerViewCell::title() const { return title_->text(); }

void TVQCreateChannelChannelPickerViewCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  // The label covers the whole content view, so its centre alignment centres the title in the row.
  // The constructor gives the label no frame; it gets its size only here.
  title_->setFrame(contentView()->bounds());
}

std::shared_ptr<TVQCreateChannelChannelPickerView> TVQCreateChannelChannelPickerView::make() {
  auto picker = std::make_shared<TVQCreateChannelChannelPickerView>();
  // This wiring needs a shared_ptr to the picker, and shared_from_this cannot give one inside the
  // constructor, so a picker built without make() has no rows and no outside tap.
  picker->table_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(picker));
  picker->table_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(picker));
  std::weak_ptr<TVQCreateChannelChannelPickerView> weak = picker;
  // The closure is held by a recognizer that the picker owns, so it captures the picker weakly; a
  // strong capture would keep the picker alive through its own gesture.
  auto tap = ui::TapGestureRecognizer::make([weak](ui::GestureRecognizer& recognizer) {
    auto me = weak.lock();
    // The point is in the picker's coordinates, the same space tableFrame uses, so only taps on
    // the dimmed area above the list close it.
    if (me && !me->tableFrame().contains(recognizer.locationInView(me))) me->hidePickerView();
  });
  // Touches are not cancelled, so a tap inside the list still reaches the table and selects its
  // row.
  tap->setCancelsTouchesInView(false);
  picker->addGestureRecognizer(tap);
  // loadCategories takes a weak pointer through sharedAs, so it can run only once a shared owner
  // exists.
  picker->loadCategories();
  return picker;
}

TVQCreateChannelChannelPickerView::TVQCreateChannelChannelPickerView()
    : entries_{{kLoadingId, kLoadingTitle}} {
  setBackgroundColor(ui::Color(0, 0, 0, 0.3));
  // The 320-point width is only a starting value; layoutSubviews replaces the frame with
  // tableFrame.
  table_ = std::make_shared<ui::TableView>(ui::Rect(0, 0, 320, kTableHeight));
  table_->setBackgroundColor(ui::Color::white());
  table_->setSeparatorColor(ui::Color::rgb255(238, 238, 238));
  table_->setSeparatorInset(ui::EdgeInsets());
  table_->setLayoutMargins(ui::EdgeInsets());
  table_->registerClass<TVQCreateChannelChannelPickerViewCell>(TVQCreateChannelChannelPickerViewCell::kReuseIdentifier);
  addSubview(table_);
}

void TVQCreateChannelChannelPickerView::loadCategories() {
  // The callback holds the picker weakly, so a picker released before the answer arrives drops the
  // result.
  std::weak_ptr<TVQCreateChannelChannelPickerView> weak = sharedAs<TVQCreateChannelChannelPickerView>();
  TVQGameCreateChannelDataSourceManager::loadChannelCategoryListCompletion(
      [weak](const std::optional<TVQGameCreateChannelDataSourceManager::Categories>& categories,
             const std::optional<base::Error>&) {
        auto me = weak.lock();
        // The error is not read. A failed, missing or empty answer keeps the current entries.
        if (!me || !categories || categories->empty()) return;
        std::vector<Entry> entries;
        for (const auto& category : *categories) {
          // Null categories are skipped; nil ids or titles become "".
          if (category) entries.push_back({createModelText(category->category_id), createModelText(category->title)});
        }
        // If every category was null, the current entries stay rather than leaving the list empty.
        if (!entries.empty()) me->setEntries(std::move(entries));
      });
}

void TVQCreateChannelChannelPickerView::setEntries(std::vector<Entry> entries) {
  entries_ = std::move(entries);
  table_->reloadData();
  setNeedsLayout();
}

ui::Rect TVQCreateChannelChannelPickerView::tableFrame() const {
  const ui::Rect bounds = this->bounds();
  // The height is one row per entry, at least one row, while there are five or fewer; beyond that
  // it is capped at 250 and the table scrolls. For example, 3 entries give 132, 0 give 44, 5 give
  // 220 and 8 give 250.
  const double height =
      entries_.size() <= 5 ? std::max(kRowHeight, kRowHeight * static_cast<double>(entries_.size())) : kTableHeight;
  // The list sits on the bottom edge: with bounds 568 high and 3 entries, y = 568 - 132 = 436.
  return ui::Rect(0, bounds.height() - height, bounds.width(), height);
}

void TVQCreateChannelChannelPickerView::layoutSubviews() {
  ui::View::layoutSubviews();
  table_->setFrame(tableFrame());
}

void TVQCreateChannelChannelPickerView::showPickerView() {
  // Without this check a second call would add the view again and replay the slide.
  if (isShown()) return;
  auto app = ui::Application::shared();
  auto key = app->keyWindow();
  // If there is no key window, or the key one sits above the normal level, each normal-level
  // window is made key in turn, so the last one found ends up key.
  if (!key || key->windowLevel() != ui::kWindowLevelNormal) {
    for (const auto& window : app->windows()) {
      if (window && window->windowLevel() == ui::kWindowLevelNormal) window->makeKeyAndVisible();
    }
    key = app->keyWindow();
  }
  if (!key) return;
  setFrame(key->bounds());
  key->addSubview(sharedAs<TVQCreateChannelChannelPickerView>());
  // The frame is set and the view added before layout, so tableFrame reads the final window
  // bounds.
  layoutIfNeeded();
  const ui::Rect place = tableFrame();
  // The table starts just below the bottom edge (y equals the view's height) and eases up to its
  // place over 0.25 seconds.
  table_->setFrame(ui::Rect(place.x(), bounds().height(), place.width(), place.height()));
  std::weak_ptr<ui::TableView> weakTable = table_;
  ui::ViewAnimation::animate(0.25, 0, ui::AnimationOption::CurveEaseIn, [weakTable, place] {
    if (auto table = weakTable.lock()) table->setFrame(place);
  });
}

// Hiding only detaches the view; the entries stay, so showing the picker again reuses them without
// a reload.
void TVQCreateChannelChannelPickerView::hidePickerView() { removeFromSuperview(); }

ui::TableViewCellPtr TVQCreateChannelChannelPickerView::cellForRowAtIndexPath(ui::TableView& table,
                                                                              const ui::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<TVQCreateChannelChannelPickerViewCell>(
      table.dequeueReusableCell(TVQCreateChannelChannelPickerViewCell::kReuseIdentifier, indexPath));
  // A dequeued cell of another class casts to null, and a fresh cell takes its place.
  if (!cell) cell = std::make_shared<TVQCreateChannelChannelPickerViewCell>();
  if (indexPath.row >= 0 && indexPath.row < static_cast<long>(entries_.size())) {
    cell->setTitle(entries_[static_cast<size_t>(indexPath.row)].title);
  }
  return cell;
}

void TVQCreateChannelChannelPickerView::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
  chooseEntryAtIndex(indexPath.row);
}

void TVQCreateChannelChannelPickerView::chooseEntryAtIndex(long index) {
  if (index < 0 || index >= static_cast<long>(entries_.size())) return;
  // The entry is copied before the callback runs, so a callback that calls setEntries cannot
  // change what is reported.
  const Entry entry = entries_[static_cast<size_t>(index)];
  // This keeps the picker alive while the callback runs, so hidePickerView still has an object
  // even if the callback drops the last other owner.
  auto keep = shared_from_this();
  if (selectedChannelCategoryOperation) {
    if (entry.categoryId == kLoadingId) {
      selectedChannelCategoryOperation(std::nullopt, entry.title, false);
    } else {
      selectedChannelCategoryOperation(entry.categoryId, entry.title, true);
    }
  }
  // The picker closes after every valid choice, the placeholder included, and also when no
  // callback is set.
  hidePickerView();
}
