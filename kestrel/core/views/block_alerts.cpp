/*
 * Builds alerts and action sheets whose button taps run std::function blocks stored on the panel
 * itself under four string keys, instead of going to a caller's delegate. Each show function makes
 * the panel with the delegate held in a SingletonSlot for its panel kind, adds the other titles,
 * stores the four blocks and only then shows the panel, so the blocks are in place before any tap
 * can arrive. On each callback that delegate reads the blocks back from the panel. The BlockAlerts
 * accessors read and replace the same stored blocks afterwards.
 */
#include "kestrel/core/views/block_alerts.h"

#include "platform/base/process_state.h"
#include "platform/ui/components/alert_view.h"

namespace {

// The show functions, the delegate and the BlockAlerts accessors all use these four keys, so a
// block set later through an accessor replaces the one given at show time.
constexpr const char* kDidDismissKey = "didDismissCompletion";
constexpr const char* kWillDismissKey = "willDismissCompletion";
constexpr const char* kDidCancelKey = "didCancelCompletion";
constexpr const char* kWillCancelKey = "willCancelCompletion";

template <class Block>
Block block(const ui::View& panel, const char* key) {
  // Returns a copy of the stored block, or an empty function when nothing is stored under the key,
  // so callers can test the result before calling it.
  auto* stored = panel.associated<Block>(key);
  return stored ? *stored : Block();
}

template <class Block>
void setBlock(ui::View& panel, const char* key, Block value) {
  // An empty function removes the key rather than being stored, so the readers find nothing and
  // skip the call.
  if (value) {
    panel.setAssociatedValue(key, std::move(value));
  } else {
    panel.removeAssociatedValue(key);
  }
}

void runCancel(const ui::View& panel, const char* key) {
  // The block runs from its copy; an empty or missing one is skipped without error.
  if (auto run = block<BlockAlerts::CancelBlock>(panel, key)) run();
}

void runIndex(const ui::View& panel, const char* key, long index) {
  if (auto run = block<BlockAlerts::IndexBlock>(panel, key)) run(index);
}

// All four keys are written on every call, so a null argument clears any block already on the
// panel instead of leaving it in place.
void storeBlocks(ui::View& panel, BlockAlerts::IndexBlock didDismiss, BlockAlerts::IndexBlock willDismiss,
                 BlockAlerts::CancelBlock didCancel, BlockAlerts::CancelBlock willCancel) {
  setBlock(panel, kDidDismissKey, std::move(didDismiss));
  setBlock(panel, kWillDismissKey, std::move(willDismiss));
  setBlock(panel, kDidCancelKey, std::move(didCancel));
  setBlock(panel, kWillCancelKey, std::move(willCancel));
}

// The delegate that every block alert (or every block action sheet) shares: it runs the
// blocks kept on the panel. `position` turns a button index into the number the dismiss
// blocks get.
template <class Panel, class Delegate, long (*position)(const Panel&, long)>
class PanelBlocks : public Delegate {
 public:
  // Runs at the tap, so the will-blocks fire before the panel goes away; the did-blocks wait for
  // the dismissal callback below. Both callbacks pass the same index through report.
  void clickedButtonAtIndex(Panel& panel, long index) override {
    report(panel, index, kWillCancelKey, kWillDismissKey);
  }
  void didDismissWithButtonIndex(Panel& panel, long index) override {
    report(panel, index, kDidCancelKey, kDidDismissKey);
  }

 private:
  static void report(const Panel& panel, long index, const char* cancelKey, const char* dismissKey) {
    // The cancel button is checked first, so it never reaches the dismiss blocks even when
    // position would map its index to a valid number.
    if (index == panel.cancelButtonIndex()) {
      runCancel(panel, cancelKey);
    } else {
      // For an alert whose firstOtherButtonIndex is 1, button index 2 reaches the dismiss block as
      // position 1, the second other title.
      runIndex(panel, dismissKey, position(panel, index));
    }
  }
};

// The position among the other titles, with or without a cancel button before them.
long alertPosition(const ui::AlertView& alert, long index) { return index - alert.firstOtherButtonIndex(); }
// A sheet numbers its destructive and other buttons from 0 with the cancel button last;
// counted with the cancel button first they are one further on.
long sheetPosition(const ui::ActionSheet&, long index) { return index + 1; }

using AlertBlocks = PanelBlocks<ui::AlertView, ui::AlertViewDelegate, alertPosition>;
using ActionSheetBlocks = PanelBlocks<ui::ActionSheet, ui::ActionSheetDelegate, sheetPosition>;

// Every panel made here gets the delegate from its slot; the blocks themselves live on each panel.
base::SingletonSlot<AlertBlocks> alertBlocksSlot;
base::SingletonSlot<ActionSheetBlocks> sheetBlocksSlot;

}  // namespace

namespace UIAlertViewAdditions {

std::shared_ptr<ui::AlertView> showAlertViewWithTitle(const std::optional<std::string>& title,
                                                      const std::optional<std::string>& message,
                                                      const std::optional<std::string>& cancelButtonTitle,
                                                      const std::vector<std::string>& otherButtonTitles,
                                                      BlockAlerts::IndexBlock alertViewDidDismissCompletion,
                                                      BlockAlerts::IndexBlock alertViewWillDismissCompletion,
                                                      BlockAlerts::CancelBlock alertViewDidCancelCompletion,
                                                      BlockAlerts::CancelBlock alertViewWillCancelCompletion) {
  // The delegate is given at construction, before the blocks are stored and before show, so no
  // callback can find the keys unset.
  auto alert = ui::AlertView::make(title, message, alertBlocksSlot.get(), cancelButtonTitle);
  for (const auto& other : otherButtonTitles) alert->addButtonWithTitle(other);
  storeBlocks(*alert, std::move(alertViewDidDismissCompletion), std::move(alertViewWillDismissCompletion),
              std::move(alertViewDidCancelCompletion), std::move(alertViewWillCancelCompletion));
  alert->show();
  return alert;
}

}  // namespace UIAlertViewAdditions

namespace UIActionSheetAdditions {

std::shared_ptr<ui::ActionSheet> actionSheetWithTitle(const std::optional<std::string>& title,
                                                      const std::optional<std::string>& destructiveButtonTitle,
                                                      const std::vector<std::string>& otherButtonTitles,
                                                      const std::shared_ptr<ui::View>& showInView,
                                                      BlockAlerts::IndexBlock actionSheetDidDismissCompletion,
                                                      BlockAlerts::IndexBlock actionSheetWillDismissCompletion,
                                                      BlockAlerts::CancelBlock actionSheetDidCancelCompletion,
                                                      BlockAlerts::CancelBlock actionSheetWillCancelCompletion) {
  // The cancel button title is always "取消", whatever the caller passes; the destructive title is
  // passed on as given, nullopt included.
  auto sheet = ui::ActionSheet::make(title, sheetBlocksSlot.get(), std::string("取消"), destructiveButtonTitle);
  for (const auto& other : otherButtonTitles) sheet->addButtonWithTitle(other);
  storeBlocks(*sheet, std::move(actionSheetDidDismissCompletion), std::move(actionSheetWillDismissCompletion),
              std::move(actionSheetDidCancelCompletion), std::move(actionSheetWillCancelCompletion));
  // Shown only after the blocks are stored, in the view the caller passes.
  sheet->showInView(showInView);
  return sheet;
}

std::shared_ptr<ui::ActionSheet> actionSheetWithTitle(const std::optional<std::string>& title,
                                                      const std::vector<std::string>& otherButtonTitles,
                                                      const std::shared_ptr<ui::View>& showInView,
                                                      BlockAlerts::IndexBlock actionSheetDidDismissCompletion,
                                                      BlockAlerts::IndexBlock actionSheetWillDismissCompletion,
                                                      BlockAlerts::CancelBlock actionSheetDidCancelCompletion,
                                                      BlockAlerts::CancelBlock actionSheetWillCancelCompletion) {
  // Forwards with no destructive button, so the first other title reaches the dismiss blocks as 1
  // and the cancel button runs the cancel blocks.
  return actionSheetWithTitle(title, std::nullopt, otherButtonTitles, showInView,
                              std::move(actionSheetDidDismissCompletion), std::move(actionSheetWillDismissCompletion),
                              std::move(actionSheetDidCancelCompletion), std::move(actionSheetWillCancelCompletion));
}

}  // namespace UIActionSheetAdditions

namespace BlockAlerts {

// Each getter returns a copy of the stored block, so changing what it returns does not change the
// panel; each setter replaces the block, and a null one removes it.
IndexBlock didDismissCompletion(const ui::AlertPanel& panel) { return block<IndexBlock>(panel, kDidDismissKey); }
void setDidDismissCompletion(ui::AlertPanel& panel, IndexBlock value) {
  setBlock(panel, kDidDismissKey, std::move(value));
}
IndexBlock willDismissCompletion(const ui::AlertPanel& panel) { return block<IndexBlock>(panel, kWillDismissKey); }
void setWillDismissCompletion(ui::AlertPanel& panel, IndexBlock value) {
  setBlock(panel, kWillDismissKey, std::move(value));
}
CancelBlock didCancelCompletion(const ui::AlertPanel& panel) { return block<CancelBlock>(panel, kDidCancelKey); }
void setDidCancelCompletion(ui::AlertPanel& panel, CancelBlock value) {
  setBlock(panel, kDidCancelKey, std::move(value));
}
CancelBlock willCancelCompletion(const ui::AlertPanel& panel) { return block<CancelBlock>(panel, kWillCancelKey); }
void setWillCancelCompletion(ui::AlertPanel& panel, CancelBlock value) {
  setBlock(panel, kWillCancelKey, std::move(value));
}

}  // namespace BlockAlerts
