/*
 * Loads pictures and emoticon data from the app's two resource bundles and keeps every result in
 * one process-wide SharedState, guarded by a single mutex and emptied by a reset hook. Picture
 * lookups check the name-or-path cache first, then try the screen's preferred scales on disk, and
 * store only hits. The emoticon dictionary and the group list are built lazily outside the lock
 * and published under it; the first build to finish is kept, so later callers share one object.
 * The four patterns each compile once, and the date and number texts depend only on their input
 * and the clock.
 */
#include "kestrel/uikit/emoticon/wb_status_helper.h"

#include <mutex>
#include <nlohmann/json.hpp>

#include "platform/base/clock.h"
#include "platform/base/date_format.h"
#include "platform/base/files.h"
#include "platform/base/process_state.h"
#include "platform/base/sandbox.h"
#include "platform/ui/window/screen.h"

namespace {

// All three members are covered by one mutex. The dictionary and groups are pointers to const, so
// a caller holding the dictionary's shared_ptr keeps its table after a reset drops the shared
// copy.
struct SharedState {
  std::mutex mutex;
  std::shared_ptr<const WBStatusHelper::EmoticonDictionary> dictionary;
  std::shared_ptr<const std::vector<WBEmoticonGroupPtr>> groups;
  std::map<std::string, ui::ImagePtr> images;  // "WeiboImageCache": by name or path, memory only
};

SharedState& shared() {
  static SharedState state;
  // The lambda is registered only once, when the static is first initialised. It clears all three
  // caches under the lock, so the next lookups read the bundles again.
  static const int hook = base::registerResetHook([] {
    std::lock_guard lock(state.mutex);
    state.dictionary.reset();
    state.groups.reset();
    state.images.clear();
  });
  (void)hook;
  return state;
}

// Returns null on a miss; the pointer is copied out while the lock is held.
ui::ImagePtr cached(const std::string& key) {
  auto& s = shared();
  std::lock_guard lock(s.mutex);
  auto it = s.images.find(key);
  return it == s.images.end() ? nullptr : it->second;
}

void storeImage(const std::string& key, const ui::ImagePtr& image) {
  auto& s = shared();
  std::lock_guard lock(s.mutex);
  // Overwrites any entry already under the key, so when two callers load the same picture at once,
  // the later store is the one kept.
  s.images[key] = image;
}

// The Regex is allocated and never freed, so the returned reference stays valid for the whole life
// of the process.
const base::Regex& compiled(const char* pattern) {
  // Only called with the fixed patterns below, which compile.
  return *new base::Regex(*base::Regex::compile(pattern).value);
}

// Empty when the file can't be read, isn't JSON, or isn't a non-empty object. Parsing with
// exceptions off yields a discarded value instead of throwing.
std::optional<nlohmann::json> readJsonObject(const std::string& path) {
  auto text = base::files::read(path);
  if (!text) return std::nullopt;
  auto parsed = nlohmann::json::parse(*text, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object() || parsed.empty()) return std::nullopt;
  return parsed;
}

// Gives "" when the key is missing or holds a non-string (e.g. {"png": 3}); callers treat "" as
// absent.
std::string stringMember(const nlohmann::json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The codes of the group described in `folder`, then those of every folder below it.
void collectEmoticons(const std::string& folder, WBStatusHelper::EmoticonDictionary& dictionary, int depth) {
  // Depth is 0 at the bundle root, so folders down to 16 levels below it are still read and the
  // 17th is not.
  if (depth > 16) return;  // no bundle nests this deep; a link loop stops here
  auto group = readJsonObject(base::files::join(folder, "info.json"));
  // info.plist is tried only when info.json is missing or not a non-empty object. It is parsed as
  // JSON as well, so an XML or binary plist contributes nothing.
  if (!group) group = readJsonObject(base::files::join(folder, "info.plist"));
  if (group) {
    auto emoticons = group->find("emoticons");
    if (emoticons != group->end() && emoticons->is_array()) {
      for (const auto& emoticon : *emoticons) {
        if (!emoticon.is_object()) continue;
        std::string png = stringMember(emoticon, "png");
        if (png.empty()) continue;
        std::string path = base::files::join(folder, png);
        // Both codes map to the same file. A code met again in a later folder replaces the earlier
        // path, and because a folder is read before its subfolders, a child folder's codes
        // override its parent's.
        if (auto chs = stringMember(emoticon, "chs"); !chs.empty()) dictionary[chs] = path;
        if (auto cht = stringMember(emoticon, "cht"); !cht.empty()) dictionary[cht] = path;
      }
    }
  }
  for (const auto& name : base::files::list(folder)) {
    if (name.empty()) continue;
    std::string child = base::files::join(folder, name);
    if (base::files::isDirectory(child)) collectEmoticons(child, dictionary, depth + 1);
  }
}

// The groups of the package list, each completed from its folder's description, then the
// emoticons of "additional/<id>/info.json" put in front of the group with that id.
std::vector<WBEmoticonGroupPtr> loadGroups(const std::string& bundle) {
  std::vector<WBEmoticonGroupPtr> groups;
  auto list = readJsonObject(base::files::join(bundle, "emoticons.plist"));
  // No package list means no groups at all; the folder descriptions are never scanned here.
  if (!list) return groups;
  auto packages = list->find("packages");
  if (packages == list->end()) return groups;
  std::map<std::string, WBEmoticonGroupPtr> byID;
  for (auto& group : WBEmoticonGroup::modelArrayWithJSON(*packages)) {
    // The id names a folder of the bundle: one path component.
    const std::string id = group->groupID;
    // Rejecting ".", ".." and names with '/' keeps each join exactly one level under the bundle.
    if (id.empty() || id == "." || id == ".." || id.find('/') != std::string::npos) continue;
    // A group whose folder has no readable info.plist keeps only what the package entry gave it.
    if (auto info = readJsonObject(base::files::join(base::files::join(bundle, id), "info.plist")))
      group->setValuesFromJSON(*info);
    // Groups still without emoticons are dropped here, and since they never enter byID,
    // "additional" cannot add to them either.
    if (group->emoticons.empty()) continue;
    // emplace keeps the first group with a given id. A later duplicate is still listed in groups
    // but never receives additional emoticons.
    byID.emplace(group->groupID, group);
    groups.push_back(std::move(group));
  }
  std::string additional = base::files::join(bundle, "additional");
  // Only folders whose name matches a kept id are read, so each group gains at most one extra
  // list.
  for (const auto& name : base::files::list(additional)) {
    auto it = byID.find(name);
    if (it == byID.end()) continue;
    auto json = readJsonObject(base::files::join(base::files::join(additional, name), "info.json"));
    auto extra = json ? WBEmoticonGroup::modelWithJSON(*json) : nullptr;
    if (!extra || extra->emoticons.empty()) continue;
    auto& target = it->second->emoticons;
    // The extra emoticons go in front of the group's own, keeping their order.
    target.insert(target.begin(), extra->emoticons.begin(), extra->emoticons.end());
    // Called again because the list changed after the group was completed.
    it->second->linkEmoticons();
  }
  return groups;
}

bool hasScaleSuffix(const std::string& path) {
  std::string name = base::files::lastComponent(path);
  std::string ext = base::files::extension(name);
  std::string stem = ext.empty() ? name : name.substr(0, name.size() - ext.size() - 1);
  return stem.size() > 3 && stem[stem.size() - 3] == '@' && stem.back() == 'x';
}

std::string withScale(const std::string& path, double scale) {
  std::string ext = base::files::extension(path);
  std::string stem = ext.empty() ? path : path.substr(0, path.size() - ext.size() - 1);
  std::string suffix = scale > 1 ? "@" + std::to_string(static_cast<int>(scale)) + "x" : "";
  return stem + suffix + (ext.empty() ? "" : "." + ext);
}

}  // namespace

std::string WBStatusHelper::bundle() { return base::files::join(base::Sandbox::resourcesDirectory(), "ResourceWeibo.bundle"); }

std::string WBStatusHelper::emoticonBundle() {
  return base::files::join(base::Sandbox::resourcesDirectory(), "EmoticonWeibo.bundle");
}

ui::ImagePtr WBStatusHelper::imageNamed(const std::string& name) {
  if (name.empty()) return nullptr;
  // The cache key is the name as passed, so "a" and "a.png" are cached separately.
  if (auto image = cached(name)) return image;
  std::string file = base::files::extension(name).empty() ? name + ".png" : name;
  ui::ImagePtr image;
  // Scales are tried in the screen's order, and the first file that loads wins.
  for (double scale : ui::Screen::main().preferredScales()) {
    image = ui::Image::withContentsOfFile(withScale(base::files::join(bundle(), file), scale));
    if (image) break;
  }
  // Misses are not cached, so a missing picture is looked up on disk on every call.
  if (image) storeImage(name, image);
  return image;
}

ui::ImagePtr WBStatusHelper::imageWithPath(const std::string& path) {
  if (path.empty()) return nullptr;
  if (auto image = cached(path)) return image;
  ui::ImagePtr image;
  if (hasScaleSuffix(path)) {
    // A path that already names a scale is loaded exactly as given; no other scale is tried.
    image = ui::Image::withContentsOfFile(path);
  } else {
    for (double scale : ui::Screen::main().preferredScales()) {
      if ((image = ui::Image::withContentsOfFile(withScale(path, scale)))) break;
    }
  }
  if (image) storeImage(path, image);
  return image;
}

std::shared_ptr<const WBStatusHelper::EmoticonDictionary> WBStatusHelper::emoticonDic() {
  auto& s = shared();
  {
    std::lock_guard lock(s.mutex);
    if (s.dictionary) return s.dictionary;
  }
  // The scan runs without the lock, so it doesn't block picture lookups. Two callers may both
  // scan, and the first to store wins while the other's table is discarded.
  auto dictionary = std::make_shared<EmoticonDictionary>();
  collectEmoticons(emoticonBundle(), *dictionary, 0);
  std::lock_guard lock(s.mutex);
  if (!s.dictionary) s.dictionary = std::move(dictionary);
  return s.dictionary;
}

const base::Regex& WBStatusHelper::regexAt() {
  // Matches '@' followed by letters, digits, '-', '_' or characters in U+4E00–U+9FA5.
  static const base::Regex& regex = compiled("@[-_a-zA-Z0-9\u4E00-\u9FA5]+");
  return regex;
}

const base::Regex& WBStatusHelper::regexTopic() {
  // Matches text between two '#' that contains no '@' or '#'; in "#a##b#" it finds "#a#" and
  // "#b#".
  static const base::Regex& regex = compiled("#[^@#]+?#");
  return regex;
}

const base::Regex& WBStatusHelper::regexEmoticon() {
  // Matches a bracketed code with no spaces or brackets inside, such as "[abc]"; an empty "[]" is
  // not matched.
  static const base::Regex& regex = compiled("\\[[^ \\[\\]]+?\\]");
  return regex;
}

const base::Regex& WBStatusHelper::regexUrl() {
  // Matches http or https, a host made of letters, digits, '-' and '.', an optional port captured
  // as group 1, then any path segments.
  static const base::Regex& regex = compiled(
      "\\bhttps?://[a-zA-Z0-9\\-.]+(?::(\\d+))?(?:(?:/[a-zA-Z0-9\\-._?,'+\\&%$=~*!():@\\\\]*)+)?");
  return regex;
}

const std::vector<WBEmoticonGroupPtr>& WBStatusHelper::emoticonGroups() {
  auto& s = shared();
  {
    std::lock_guard lock(s.mutex);
    // Returns a reference into the shared vector, built on the first call.
    if (s.groups) return *s.groups;
  }
  auto groups = std::make_shared<const std::vector<WBEmoticonGroupPtr>>(loadGroups(emoticonBundle()));
  std::lock_guard lock(s.mutex);
  if (!s.groups) s.groups = std::move(groups);
  return *s.groups;
}

std::string WBStatusHelper::stringWithTimelineDate(std::optional<double> date) {
  if (!date) return {};
  static base::DateFormatter fullDate("yy-M-dd"), time("HH:mm"), monthDay("M-d");
  double now = base::Clock::now();
  double delta = now - *date;
  // A time more than ten minutes ahead gets the full date. Anything up to ten minutes either side
  // of now counts as just now.
  if (delta < -600) return fullDate.format(*date);
  if (delta < 600) return "刚刚";
  // Whole minutes, truncated: a delta of 1799 s gives "29分钟前".
  if (delta < 3600) return std::to_string(static_cast<long long>(delta / 60)) + "分钟前";
  double today = base::calendar::startOfDay(now);
  // Still today: whole hours, so a delta of 7300 s gives "2小时前".
  if (*date >= today) return std::to_string(static_cast<long long>(delta / 3600)) + "小时前";
  // startOfDay(today - 1) is the start of the previous day, one second before today began.
  if (*date >= base::calendar::startOfDay(today - 1)) return "昨天 " + time.format(*date);
  if (base::calendar::components(*date).year == base::calendar::components(now).year) return monthDay.format(*date);
  return fullDate.format(*date);
}

std::string WBStatusHelper::shortedNumberDesc(unsigned long long number) {
  // Truncates and never rounds: 12345 gives "1万", 9999999 gives "999万", and 25000000 gives "2千万".
  if (number < 10000) return std::to_string(number);
  if (number < 10000000) return std::to_string(number / 10000) + "万";
  return std::to_string(number / 10000000) + "千万";
}
