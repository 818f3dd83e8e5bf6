/*
 * Describes how a danmaku item reads from JSON and writes to its archive. modelSchema registers
 * each property with its JSON key, a read rule that also accepts numbers sent as text, and a write
 * rule. itemsFromJSON builds items from an array through that schema. Colours travel as six hex
 * digits, and the author id decides whether an item belongs to the current account.
 */
#include "kestrel/media/data/barrage_item_model.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "kestrel/core/common/account_session.h"
#include "kestrel/core/helpers/collection_helpers.h"

namespace {

using NSDictionaryTVQUtilities::textOfValue;

using nlohmann::json;

// Accepts a JSON number, or a text that is entirely a number: "12.5" gives 12.5, while "12a" and
// "" give nothing.
std::optional<double> barrageNumber(const json& value) {
  if (value.is_number()) return value.get<double>();
  if (value.is_string()) {
    const auto& text = value.get_ref<const std::string&>();
    char* end = nullptr;
    double number = std::strtod(text.c_str(), &end);
    // end must reach the terminator, so any trailing character rejects the text.
    if (!text.empty() && end && *end == '\0') return number;
  }
  return std::nullopt;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A property of the item read by its own rule; the archive keeps the JSON form.
template <class Read>
void barrageProperty(SchemaBuilder<BarrageItemModel>& builder, const std::string& name, const std::string& key,
                     Read read, std::function<json(const BarrageItemModel&)> write) {
  // The read rule is passed twice: once where its bool result is kept, and once as a third reader
  // whose result is dropped.
  builder.custom(
      name, key,
      [read](JSONModel& model, const json& value) { return read(static_cast<BarrageItemModel&>(model), value); },
      [name, write](const JSONModel& model, json& archive) {
        // The archive is written under the property name, not the JSON key (for example "time",
        // not "t").
        archive[name] = write(static_cast<const BarrageItemModel&>(model));
      },
      [read](JSONModel& model, const json& entry) { read(static_cast<BarrageItemModel&>(model), entry); });
}

}  // namespace

const ModelSchema& BarrageItemModel::modelSchema() {
  using T = BarrageItemModel;
  static const ModelSchema schema = [] {
    SchemaBuilder<T> b("BarrageItemModel");
    // An item without a readable time is malformed and dropped.
    barrageProperty(b, "time", "t", [](T& m, const json& v) {
      auto n = barrageNumber(v);
      // NaN and infinities are rejected too, which drops the item.
      if (!n || !std::isfinite(*n)) return false;
      m.time = *n;
      return true;
    }, [](const T& m) { return json(m.time); });
    barrageProperty(b, "style", "mode", [](T& m, const json& v) {
      auto n = barrageNumber(v);
      // The fraction is cut ("4.9" gives 4). Values of magnitude 1e9 or more, and unreadable ones,
      // become 0, which keeps the int conversion in range.
      m.style = n && std::fabs(*n) < 1e9 ? static_cast<int>(*n) : 0;
      return true;
    }, [](const T& m) { return json(m.style); });
    barrageProperty(b, "content", "content", [](T& m, const json& v) {
      m.content = textOfValue(v).value_or("");
      return true;
    }, [](const T& m) { return json(m.content); });
    barrageProperty(b, "color", "fc", [](T& m, const json& v) {
      m.setColor(v);
      return true;
    }, [](const T& m) {
      // Maps a 0–1 channel to 0–255: 1.0 gives 255, and 0.5 gives lround(127.5) = 128, written as
      // "80".
      auto c = [](double v) { return static_cast<int>(std::lround(v * 255)); };
      char text[8];
      // Masking keeps each channel to two hex digits, so six digits plus the terminator fit in the
      // 8-byte buffer.
      std::snprintf(text, sizeof text, "%02x%02x%02x", c(m.color.r) & 0xff, c(m.color.g) & 0xff, c(m.color.b) & 0xff);
      return json(text);
    });
    barrageProperty(b, "fontsize", "fs", [](T& m, const json& v) {
      m.fontsize = barrageNumber(v).value_or(0);
      return true;
    }, [](const T& m) { return json(m.fontsize); });
    barrageProperty(b, "creatTime", "ct", [](T& m, const json& v) {
      m.creatTime = textOfValue(v).value_or("");
      return true;
    }, [](const T& m) { return json(m.creatTime); });
    barrageProperty(b, "poolMode", "pool", [](T& m, const json& v) {
      auto n = barrageNumber(v);
      // Beyond magnitude 1e15, or when unreadable, the pool reads 0.
      m.poolMode = n && std::fabs(*n) < 1e15 ? static_cast<long long>(*n) : 0;
      return true;
    }, [](const T& m) { return json(m.poolMode); });
    barrageProperty(b, "barrageId", "id", [](T& m, const json& v) {
      m.barrageId = textOfValue(v).value_or("");
      return true;
    }, [](const T& m) { return json(m.barrageId); });
    barrageProperty(b, "autherId", "uid", [](T& m, const json& v) {
      m.setAutherId(v);
      return true;
    }, [](const T& m) { return json(m.autherId); });
    // isMyOwnDanmaku has no JSON key; it is only archived, and setAutherId decides it.
    b.archivedOnly("isMyOwnDanmaku", &T::isMyOwnDanmaku);
    return b.build();
  }();
  return schema;
}

ui::Color BarrageItemModel::colorFromHexText(std::string text) {
  while (text.size() < 6) text.insert(text.begin(), '0');
  int parts[3];
  for (int i = 0; i < 3; ++i) {
    int high = hexDigit(text[2 * i]), low = hexDigit(text[2 * i + 1]);
    // A pair with any non-hex character gives 0 for that channel: "zz00ff" reads as 0, 0, 255.
    parts[i] = high < 0 || low < 0 ? 0 : high * 16 + low;
  }
  return ui::Color::rgb255(parts[0], parts[1], parts[2]);
}

void BarrageItemModel::setColor(const json& value) {
  // Numbers, null and any other non-text value give white.
  color = value.is_string() ? colorFromHexText(value.get<std::string>()) : ui::Color::white(1);
}

void BarrageItemModel::setAutherId(const json& value) {
  autherId = textOfValue(value).value_or("");
  // A non-text author (for example a number) leaves isMyOwnDanmaku as it was.
  if (!value.is_string()) return;
  auto account = AccountSession::currentAccountName();
  // With no current account, or an empty account name, the item is never the user's own.
  isMyOwnDanmaku = account && !account->empty() && *account == autherId;
}

void BarrageItemModel::setPassport_id(const json& value) {
  passport_id = textOfValue(value).value_or("");
  // A text passport id replaces autherId and recomputes isMyOwnDanmaku.
  if (value.is_string()) setAutherId(value);
}

std::vector<BarrageItemPtr> BarrageItemModel::itemsFromJSON(const json& array) {
  std::vector<BarrageItemPtr> items;
  // Anything but an array gives an empty list.
  if (!array.is_array()) return items;
  items.reserve(array.size());
  for (const auto& object : array) {
    if (!object.is_object()) continue;
    auto item = std::make_shared<BarrageItemModel>();
    // An item whose fill fails (for example, one without a readable time) is left out, and the
    // order of the rest is kept.
    if (item->fill(object)) items.push_back(std::move(item));
  }
  return items;
}
