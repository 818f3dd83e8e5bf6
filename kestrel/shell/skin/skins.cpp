/*
 * Keeps the current skin name both in the user defaults and in the shared current-skin state.
 * setupSkin restores it at launch, the festival check may overwrite it, and changeSkin applies a
 * user's choice and notifies skinned views.
 */
#include "kestrel/shell/skin/skins.h"

#include "kestrel/core/skin/current_skin.h"
#include "kestrel/core/skin/skin_views.h"
#include "platform/base/clock.h"
#include "platform/base/date_format.h"
#include "platform/base/notification_center.h"
#include "platform/base/user_defaults.h"

namespace TVQSkins {

namespace {
// Separate flags, so having had the spring skin does not stop the valentine one.
constexpr const char* kSpringFlag = "TVQ_CHECK_SKIN";
constexpr const char* kValentineFlag = "TVQ_CHECK_SKIN_Valentine";
// The tab picture every skin must have for the skin to be usable.
constexpr const char* kProbePicture = "tabbar_square_nor";
}  // namespace

const std::vector<Skin>& allSkins() {
  static const std::vector<Skin> skins = {
      {"normal_skin", "萌猫", "skin1"},
      {"doutuan_skin", "豆团君", "skin0"},
      {"shuangtingsan_skin", "听雪门", "skin2"},
      {"spring_skin", "猴年春节", "skin3"},
      {"valentine_skin", "情人节", "skin4"},
  };
  return skins;
}

void setupSkin() {
  auto defaults = base::UserDefaults::standard();
  auto stored = defaults->stringForKey(kChangeSkinNotificationKey);
  if (!stored) {
    stored = kNormalSkinName;
    defaults->setString(kChangeSkinNotificationKey, *stored);
  }
  setCurrentSkinName(*stored);
  // Only this run falls back; the stored name is left for the next launch.
  if (!UIViewAdditions::skinImageWithImageName(kProbePicture)) setCurrentSkinName(kNormalSkinName);
}

void checkThenChangeSkinIfNeeded() {
  // Calendar years ("yyyy"): a week-based year ("YYYY") misreads days near the new year.
  base::DateFormatter format("yyyy-MM-dd");
  auto day = [&format](const char* text) { return format.parse(text); };
  auto start = day("2016-02-01"), valentine = day("2016-02-14"), end = day("2016-02-15");
  // A date that fails to parse ends the check with no change.
  if (!start || !valentine || !end) return;
  double now = base::Clock::now();
  // Strict bounds: the instant 1 February 00:00 is outside, and since the end is 15 February
  // 00:00, all of 14 February is inside.
  if (!(now > *start && now < *end)) return;
  bool isValentine = now > *valentine;
  const char* skin = isValentine ? "valentine_skin" : "spring_skin";
  const char* flag = isValentine ? kValentineFlag : kSpringFlag;
  auto defaults = base::UserDefaults::standard();
  // Once the flag is set, this check never overrides a later manual choice.
  if (defaults->boolForKey(flag)) return;
  setCurrentSkinName(skin);
  defaults->setString(kChangeSkinNotificationKey, skin);
  defaults->setBool(flag, true);
}

void changeSkin(const std::string& name) {
  setCurrentSkinName(name);
  base::UserDefaults::standard()->setString(kChangeSkinNotificationKey, name);
  // Posted after storing, so an observer that reads the defaults gets the new name.
  base::NotificationCenter::defaultCenter().post(kChangeSkinNotificationKey);
}

}  // namespace TVQSkins
