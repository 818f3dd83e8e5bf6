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
class AlertPanel;
class AlertView;
class View;
}  // namespace ui

namespace BlockAlerts {

// Gets the chosen button (see each category for the numbering).
using IndexBlock = std::function<void(long buttonIndex)>;
using CancelBlock = std::function<void()>;

// The blocks kept on an alert or an action sheet (a null block removes one).
IndexBlock didDismissCompletion(const ui::AlertPanel& panel);
void setDidDismissCompletion(ui::AlertPanel& panel, IndexBlock block);
IndexBlock willDismissCompletion(const ui::AlertPanel& panel);
void setWillDismissCompletion(ui::AlertPanel& panel, IndexBlock block);
CancelBlock didCancelCompletion(const ui::AlertPanel& panel);
void setDidCancelCompletion(ui::AlertPanel& panel, CancelBlock block);
CancelBlock willCancelCompletion(const ui::AlertPanel& panel);
void setWillCancelCompletion(ui::AlertPanel& panel, CancelBlock block);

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

inline constexpr auto alertViewDidDismissCompletion = &BlockAlerts::didDismissCompletion;
inline constexpr auto setAlertViewDidDismissCompletion = &BlockAlerts::setDidDismissCompletion;
inline constexpr auto alertViewWillDismissCompletion = &BlockAlerts::willDismissCompletion;
inline constexpr auto setAlertViewWillDismissCompletion = &BlockAlerts::setWillDismissCompletion;
inline constexpr auto alertViewDidCancelCompletion = &BlockAlerts::didCancelCompletion;
inline constexpr auto setAlertViewDidCancelCompletion = &BlockAlerts::setDidCancelCompletion;
inline constexpr auto alertViewWillCancelCompletion = &BlockAlerts::willCancelCompletion;
inline constexpr auto setAlertViewWillCancelCompletion = &BlockAlerts::setWillCancelCompletion;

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

inline constexpr auto actionSheetDidDismissCompletion = &BlockAlerts::didDismissCompletion;
inline constexpr auto setActionSheetDidDismissCompletion = &BlockAlerts::setDidDismissCompletion;
inline constexpr auto actionSheetWillDismissCompletion = &BlockAlerts::willDismissCompletion;
inline constexpr auto setActionSheetWillDismissCompletion = &BlockAlerts::setWillDismissCompletion;
inline constexpr auto actionSheetDidCancelCompletion = &BlockAlerts::didCancelCompletion;
inline constexpr auto setActionSheetDidCancelCompletion = &BlockAlerts::setDidCancelCompletion;
inline constexpr auto actionSheetWillCancelCompletion = &BlockAlerts::willCancelCompletion;
inline constexpr auto setActionSheetWillCancelCompletion = &BlockAlerts::setWillCancelCompletion;

}  // namespace UIActionSheetAdditions
