#pragma once
// Alerts and action sheets that report the chosen button to blocks instead of a delegate
// (UIAlertViewAdditions, UIActionSheetAdditions). The blocks are kept on the panel; nil
// blocks are skipped. Main thread.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class ActionSheet;
class AlertView;
class View;
}  // namespace ui

namespace BlockAlerts {

// Gets the chosen button (see each category for the numbering).
using IndexBlock = std::function<void(long buttonIndex)>;
using CancelBlock = std::function<void()>;

}  // namespace BlockAlerts

namespace UIAlertViewAdditions {

// Shows an alert with the title, message, cancel button and other buttons in order. A tap
// on the cancel button runs will-cancel, then did-cancel once the alert is gone; a tap on
// another button runs will-dismiss and then did-dismiss with the button's position among
// the other titles (0 for the first).
std::shared_ptr<ui::AlertView> showAlertViewWithTitle(const std::optional<std::string>& title,
                                                      const std::optional<std::string>& message,
                                                      const std::optional<std::string>& cancelButtonTitle,
                                                      const std::vector<std::string>& otherButtonTitles,
                                                      BlockAlerts::IndexBlock alertViewDidDismissCompletion,
                                                      BlockAlerts::IndexBlock alertViewWillDismissCompletion,
                                                      BlockAlerts::CancelBlock alertViewDidCancelCompletion,
                                                      BlockAlerts::CancelBlock alertViewWillCancelCompletion);

BlockAlerts::IndexBlock alertViewDidDismissCompletion(const ui::AlertView& alert);
void setAlertViewDidDismissCompletion(ui::AlertView& alert, BlockAlerts::IndexBlock block);
BlockAlerts::IndexBlock alertViewWillDismissCompletion(const ui::AlertView& alert);
void setAlertViewWillDismissCompletion(ui::AlertView& alert, BlockAlerts::IndexBlock block);
BlockAlerts::CancelBlock alertViewDidCancelCompletion(const ui::AlertView& alert);
void setAlertViewDidCancelCompletion(ui::AlertView& alert, BlockAlerts::CancelBlock block);
BlockAlerts::CancelBlock alertViewWillCancelCompletion(const ui::AlertView& alert);
void setAlertViewWillCancelCompletion(ui::AlertView& alert, BlockAlerts::CancelBlock block);

}  // namespace UIAlertViewAdditions

namespace UIActionSheetAdditions {

// Shows a sheet with the title, the cancel button "取消", the destructive button (when
// given) and the other buttons in order, over the target's window. The dismiss blocks get
// the button's number in the sheet counted with the cancel button first: 0 cancel, then
// the destructive button, then the other buttons (so 1 is the first other title of a sheet
// without a destructive button). The cancel button runs the cancel blocks instead.
std::shared_ptr<ui::ActionSheet> actionSheetWithTitle(const std::optional<std::string>& title,
                                                      const std::optional<std::string>& destructiveButtonTitle,
                                                      const std::vector<std::string>& otherButtonTitles,
                                                      const std::shared_ptr<ui::View>& showInView,
                                                      BlockAlerts::IndexBlock actionSheetDidDismissCompletion,
                                                      BlockAlerts::IndexBlock actionSheetWillDismissCompletion,
                                                      BlockAlerts::CancelBlock actionSheetDidCancelCompletion,
                                                      BlockAlerts::CancelBlock actionSheetWillCancelCompletion);
// The same without a destructive button.
std::shared_ptr<ui::ActionSheet> actionSheetWithTitle(const std::optional<std::string>& title,
                                                      const std::vector<std::string>& otherButtonTitles,
                                                      const std::shared_ptr<ui::View>& showInView,
                                                      BlockAlerts::IndexBlock actionSheetDidDismissCompletion,
                                                      BlockAlerts::IndexBlock actionSheetWillDismissCompletion,
                                                      BlockAlerts::CancelBlock actionSheetDidCancelCompletion,
                                                      BlockAlerts::CancelBlock actionSheetWillCancelCompletion);

BlockAlerts::IndexBlock actionSheetDidDismissCompletion(const ui::ActionSheet& sheet);
void setActionSheetDidDismissCompletion(ui::ActionSheet& sheet, BlockAlerts::IndexBlock block);
BlockAlerts::IndexBlock actionSheetWillDismissCompletion(const ui::ActionSheet& sheet);
void setActionSheetWillDismissCompletion(ui::ActionSheet& sheet, BlockAlerts::IndexBlock block);
BlockAlerts::CancelBlock actionSheetDidCancelCompletion(const ui::ActionSheet& sheet);
void setActionSheetDidCancelCompletion(ui::ActionSheet& sheet, BlockAlerts::CancelBlock block);
BlockAlerts::CancelBlock actionSheetWillCancelCompletion(const ui::ActionSheet& sheet);
void setActionSheetWillCancelCompletion(ui::ActionSheet& sheet, BlockAlerts::CancelBlock block);

}  // namespace UIActionSheetAdditions
