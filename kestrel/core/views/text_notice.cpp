#include "kestrel/core/views/text_notice.h"

#include "kestrel/core/common/failure_text.h"
#include "platform/base/reply_scope.h"
#include "platform/base/text.h"
#include "platform/ui/components/progress_hud.h"
#include "platform/ui/window/application.h"
#include "platform/ui/window/window.h"

namespace {
constexpr size_t kTextNoticeLabelCharacters = 16;
}  // namespace

void showTextNoticeOnKeyWindow(const std::string& text) { showTextNotice(ui::Application::shared()->keyWindow(), text); }

void showTextNotice(const std::shared_ptr<ui::View>& view, const std::string& said) {
  // A reply's notice shows only while its page is the one the player sees.
  if (!view || !base::ReplyScope::mayReachUser()) return;
  // A notice with no words to say reports a failure that had none of its own.
  const std::string text = failureText(said);
  auto hud = std::make_shared<ui::ProgressHUD>(view);
  view->addSubview(hud);
  hud->setUserInteractionEnabled(false);
  hud->setRemoveFromSuperViewOnHide(true);
  hud->setMode(ui::ProgressHUDMode::Text);
  const bool shortText = base::text::composedCharacterCount(text) < kTextNoticeLabelCharacters;
  if (shortText) {
    hud->setLabelText(text);
  } else {
    hud->setDetailsLabelText(text);
  }
  hud->show(true);
  hud->hide(true, shortText ? 2.0 : 3.0);
}
