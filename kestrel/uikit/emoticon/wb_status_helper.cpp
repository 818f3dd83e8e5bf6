#include "kestrel/uikit/emoticon/wb_status_helper.h"

#include <mutex>
#include <nlohmann/json.hpp>

#include "platform/base/files.h"
#include "platform/base/process_state.h"
#include "platform/base/sandbox.h"
#include "platform/ui/window/screen.h"

namespace {

struct SharedState {
  std::mutex mutex;
  std::shared_ptr<const WBStatusHelper::EmoticonDictionary> dictionary;
  std::map<std::string, ui::ImagePtr> images;  // "WeiboImageCache": by name or path, memory only
};

SharedState& shared() {
  static SharedState state;
  static const int hook = base::registerResetHook([] {
    std::lock_guard lock(state.mutex);
    state.dictionary.reset();
    state.images.clear();
  });
  (void)hook;
  return state;
}

ui::ImagePtr cached(const std::string& key) {
  auto& s = shared();
  std::lock_guard lock(s.mutex);
  auto it = s.images.find(key);
  return it == s.images.end() ? nullptr : it->second;
}

void store(const std::string& key, const ui::ImagePtr& image) {
  auto& s = shared();
  std::lock_guard lock(s.mutex);
  s.images[key] = image;
}

const base::Regex& compiled(const char* pattern) {
  // Only called with the fixed patterns below, which compile.
  return *new base::Regex(*base::Regex::compile(pattern).value);
}

std::optional<nlohmann::json> readJsonObject(const std::string& path) {
  auto text = base::files::read(path);
  if (!text) return std::nullopt;
  auto parsed = nlohmann::json::parse(*text, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object() || parsed.empty()) return std::nullopt;
  return parsed;
}

std::string stringMember(const nlohmann::json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The codes of the group described in `folder`, then those of every folder below it.
void collectEmoticons(const std::string& folder, WBStatusHelper::EmoticonDictionary& dictionary, int depth) {
  if (depth > 16) return;  // no bundle nests this deep; a link loop stops here
  auto group = readJsonObject(base::files::join(folder, "info.json"));
  if (!group) group = readJsonObject(base::files::join(folder, "info.plist"));
  if (group) {
    auto emoticons = group->find("emoticons");
    if (emoticons != group->end() && emoticons->is_array()) {
      for (const auto& emoticon : *emoticons) {
        if (!emoticon.is_object()) continue;
        std::string png = stringMember(emoticon, "png");
        if (png.empty()) continue;
        std::string path = base::files::join(folder, png);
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
  if (auto image = cached(name)) return image;
  std::string file = base::files::extension(name).empty() ? name + ".png" : name;
  ui::ImagePtr image;
  for (double scale : ui::Screen::main().preferredScales()) {
    image = ui::Image::withContentsOfFile(withScale(base::files::join(bundle(), file), scale));
    if (image) break;
  }
  if (image) store(name, image);
  return image;
}

ui::ImagePtr WBStatusHelper::imageWithPath(const std::string& path) {
  if (path.empty()) return nullptr;
  if (auto image = cached(path)) return image;
  ui::ImagePtr image;
  if (hasScaleSuffix(path)) {
    image = ui::Image::withContentsOfFile(path);
  } else {
    for (double scale : ui::Screen::main().preferredScales()) {
      if ((image = ui::Image::withContentsOfFile(withScale(path, scale)))) break;
    }
  }
  if (image) store(path, image);
  return image;
}

std::shared_ptr<const WBStatusHelper::EmoticonDictionary> WBStatusHelper::emoticonDic() {
  auto& s = shared();
  {
    std::lock_guard lock(s.mutex);
    if (s.dictionary) return s.dictionary;
  }
  auto dictionary = std::make_shared<EmoticonDictionary>();
  collectEmoticons(emoticonBundle(), *dictionary, 0);
  std::lock_guard lock(s.mutex);
  if (!s.dictionary) s.dictionary = std::move(dictionary);
  return s.dictionary;
}

const base::Regex& WBStatusHelper::regexAt() {
  static const base::Regex& regex = compiled("@[-_a-zA-Z0-9\u4E00-\u9FA5]+");
  return regex;
}

const base::Regex& WBStatusHelper::regexTopic() {
  static const base::Regex& regex = compiled("#[^@#]+?#");
  return regex;
}

const base::Regex& WBStatusHelper::regexEmoticon() {
  static const base::Regex& regex = compiled("\\[[^ \\[\\]]+?\\]");
  return regex;
}

const base::Regex& WBStatusHelper::regexUrl() {
  static const base::Regex& regex = compiled(
      "\\bhttps?://[a-zA-Z0-9\\-.]+(?::(\\d+))?(?:(?:/[a-zA-Z0-9\\-._?,'+\\&%$=~*!():@\\\\]*)+)?");
  return regex;
}
