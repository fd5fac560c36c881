/*
 * Turns control snapshots and display lists into JSON text and reads them back. The writers build
 * a JSON tree from small helpers and print it through Dump. The readers parse the text, check its
 * outermost type and then fetch typed fields, where a missing key or a wrong type throws and ends
 * as an empty optional. The key names are the contract between each writer and its reader, so a
 * key has to change on both sides at once. Nothing is shared between calls.
 */
#include "platform/emulated/toolkit/ui_json.h"

#include <nlohmann/json.hpp>

#include "platform/codepage.h"

namespace platform::emulated {

namespace {

using nlohmann::json;

std::string Utf8(std::u16string_view text) {
  return WideToMultiByte(text);
}

std::u16string Wide(const json& value) {
  return MultiByteToWide(value.get<std::string>());
}

// Four plain numbers in the order left, top, right, bottom, which RectOf reads by position.
json RectJson(const Rect& rect) {
  return json::array({rect.left, rect.top, rect.right, rect.bottom});
}

// Reads [0,0,240,320] as left 0, top 0, right 240, bottom 320. Both a shorter array and a value
// that is no array make at() throw, which the public readers catch; elements after the fourth are
// ignored.
Rect RectOf(const json& value) {
  return Rect{value.at(0).get<int>(), value.at(1).get<int>(), value.at(2).get<int>(),
              value.at(3).get<int>()};
}

// Prints on one line, as the indent of -1 asks. The replace handler puts U+FFFD in place of bytes
// that are not valid UTF-8; the library's default handler would throw here, and the writers have
// no catch for it.
std::string Dump(const json& value) {
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

json ItemJson(const ControlItemState& item) {
  json texts = json::array();
  for (const std::u16string& text : item.texts) {
    texts.push_back(Utf8(text));
  }
  return json{
      {"texts", texts},      {"selected", item.selected}, {"image", item.image},
      {"depth", item.depth}, {"expanded", item.expanded}, {"hasChildren", item.hasChildren}};
}

// Each key is required, since at() throws on a missing one; a single bad item thus makes
// SnapshotFromJson refuse the whole snapshot.
ControlItemState ItemOf(const json& value) {
  ControlItemState item;
  for (const json& text : value.at("texts")) {
    item.texts.push_back(Wide(text));
  }
  item.selected = value.at("selected").get<bool>();
  item.image = value.at("image").get<int>();
  item.depth = value.at("depth").get<int>();
  item.expanded = value.at("expanded").get<bool>();
  item.hasChildren = value.at("hasChildren").get<bool>();
  return item;
}

json PieceJson(const ImagePiece& piece) {
  return json{{"source", Utf8(piece.source)},
              {"rect", RectJson(piece.rect)},
              {"transparent", piece.transparent}};
}

json PiecesJson(const std::vector<TextPiece>& pieces) {
  json list = json::array();
  for (const TextPiece& piece : pieces) {
    list.push_back(json{{"text", Utf8(piece.text)},
                        {"left", piece.left},
                        {"right", piece.right},
                        {"field", piece.field},
                        {"current", piece.current}});
  }
  return list;
}

// Keeps the pieces in array order and requires all five keys of each, so a faulty piece fails the
// snapshot around it.
std::vector<TextPiece> PiecesOf(const json& value) {
  std::vector<TextPiece> pieces;
  for (const json& piece : value) {
    pieces.push_back({Wide(piece.at("text")), piece.at("left").get<int>(),
                      piece.at("right").get<int>(), piece.at("field").get<bool>(),
                      piece.at("current").get<bool>()});
  }
  return pieces;
}

// These words are what DisplayListFromJson compares against, so a new kind needs a name here, a
// case in both conversions and a branch in the reader. The return after the switch serves values
// outside the three enumerators.
const char* KindName(DisplayItem::Kind kind) {
  switch (kind) {
    case DisplayItem::Kind::Fill:
      return "fill";
    case DisplayItem::Kind::Text:
      return "text";
    case DisplayItem::Kind::Image:
      return "image";
  }
  return "fill";
}

}  // namespace

std::string SnapshotToJson(const ControlSnapshot& s) {
  json columns = json::array();
  for (const auto& [text, width] : s.columns) {
    columns.push_back(json{{"text", Utf8(text)}, {"width", width}});
  }
  json items = json::array();
  for (const ControlItemState& item : s.items) {
    items.push_back(ItemJson(item));
  }
  json images = json::array();
  for (const ImagePiece& piece : s.images) {
    images.push_back(PieceJson(piece));
  }
  // The library's default object type sorts its keys, so the printed order is alphabetical and not
  // the order written here. The popup key is written even when there is no popup, with null as its
  // value.
  return Dump(json{{"hwnd", static_cast<uint32_t>(s.hwnd)},
                   {"class", Utf8(s.className)},
                   {"text", Utf8(s.text)},
                   {"style", s.style},
                   {"rect", RectJson(s.screenRect)},
                   {"visible", s.visible},
                   {"enabled", s.enabled},
                   {"focused", s.focused},
                   {"textColour", s.textColour},
                   {"background", s.background},
                   {"check", s.check},
                   {"dropped", s.dropped},
                   {"modified", s.modified},
                   {"textLimit", s.textLimit},
                   {"selected", s.selected},
                   {"selectionMark", s.selectionMark},
                   {"editing", s.editing},
                   {"format", Utf8(s.format)},
                   {"columns", columns},
                   {"items", items},
                   {"topIndex", s.topIndex},
                   {"rowHeight", s.rowHeight},
                   {"headerHeight", s.headerHeight},
                   {"caret", s.caret},
                   {"anchor", s.anchor},
                   {"popup", s.popup ? RectJson(*s.popup) : json(nullptr)},
                   {"fieldHeight", s.fieldHeight},
                   {"pieces", PiecesJson(s.pieces)},
                   {"images", images}});
}

// Either the whole snapshot is read or none of it: fields already filled in are discarded when a
// later one fails.
std::optional<ControlSnapshot> SnapshotFromJson(std::string_view text) {
  // With exceptions turned off, malformed text gives a discarded value, which is no object either.
  // The one check below therefore covers broken text as well as valid JSON of another shape, such
  // as [] or 5.
  json value = json::parse(text, nullptr, false);
  if (!value.is_object()) {
    return std::nullopt;
  }
  try {
    ControlSnapshot s;
    s.hwnd = static_cast<Hwnd>(value.at("hwnd").get<uint32_t>());
    s.className = Wide(value.at("class"));
    s.text = Wide(value.at("text"));
    s.style = value.at("style").get<uint32_t>();
    s.screenRect = RectOf(value.at("rect"));
    s.visible = value.at("visible").get<bool>();
    s.enabled = value.at("enabled").get<bool>();
    s.focused = value.at("focused").get<bool>();
    s.textColour = value.at("textColour").get<ColorRef>();
    s.background = value.at("background").get<ColorRef>();
    s.check = value.at("check").get<int>();
    s.dropped = value.at("dropped").get<bool>();
    s.modified = value.at("modified").get<bool>();
    s.textLimit = value.at("textLimit").get<size_t>();
    s.selected = value.at("selected").get<int>();
    s.selectionMark = value.at("selectionMark").get<int>();
    s.editing = value.at("editing").get<int>();
    s.format = Wide(value.at("format"));
    for (const json& column : value.at("columns")) {
      s.columns.emplace_back(Wide(column.at("text")), column.at("width").get<int>());
    }
    for (const json& item : value.at("items")) {
      s.items.push_back(ItemOf(item));
    }
    s.topIndex = value.at("topIndex").get<int>();
    s.rowHeight = value.at("rowHeight").get<int>();
    s.headerHeight = value.at("headerHeight").get<int>();
    s.caret = value.at("caret").get<int>();
    s.anchor = value.at("anchor").get<int>();
    // Null stands for no popup and leaves the optional empty. The key itself must be there, or
    // at() throws.
    if (!value.at("popup").is_null()) {
      s.popup = RectOf(value.at("popup"));
    }
    // Kept by an older build of the toolkit: without them.
    s.fieldHeight = value.value("fieldHeight", 0);
    // A snapshot without this key is still accepted and keeps an empty list, whereas a key that is
    // present must hold well-formed pieces.
    if (value.contains("pieces")) {
      s.pieces = PiecesOf(value.at("pieces"));
    }
    for (const json& piece : value.at("images")) {
      s.images.push_back({Wide(piece.at("source")), RectOf(piece.at("rect")),
                          piece.at("transparent").get<ColorRef>()});
    }
    return s;
  } catch (const json::exception&) {
    return std::nullopt;
  }
}

// An entry carries its kind and rectangle plus just the fields that kind uses. A fill of colour
// 255, for example, becomes {"colour":255,"kind":"fill","rect":[0,0,10,10]}. Array order is list
// order.
std::string DisplayListToJson(const std::vector<DisplayItem>& items) {
  json list = json::array();
  for (const DisplayItem& item : items) {
    json entry{{"kind", KindName(item.kind)}, {"rect", RectJson(item.rect)}};
    switch (item.kind) {
      case DisplayItem::Kind::Fill:
        entry["colour"] = item.colour;
        break;
      case DisplayItem::Kind::Text:
        entry["colour"] = item.colour;
        entry["background"] = item.background;
        entry["format"] = item.format;
        entry["text"] = Utf8(item.text);
        break;
      case DisplayItem::Kind::Image:
        // For an image, item.text holds the name of the picture, while item.source is a rectangle.
        // The keys differ from the fields here: "image" is the name and "source" the rectangle.
        entry["image"] = Utf8(item.text);
        entry["source"] = RectJson(item.source);
        entry["transparent"] = item.transparent;
        break;
    }
    list.push_back(std::move(entry));
  }
  return Dump(list);
}

// An empty array gives an empty list, which callers can tell from the empty optional returned for
// unusable text.
std::optional<std::vector<DisplayItem>> DisplayListFromJson(std::string_view text) {
  json list = json::parse(text, nullptr, false);
  if (!list.is_array()) {
    return std::nullopt;
  }
  std::vector<DisplayItem> items;
  try {
    for (const json& entry : list) {
      // Fields that the entry's kind does not use stay as DisplayItem initialises them.
      DisplayItem item;
      std::string kind = entry.at("kind").get<std::string>();
      item.rect = RectOf(entry.at("rect"));
      if (kind == "fill") {
        item.kind = DisplayItem::Kind::Fill;
        item.colour = entry.at("colour").get<ColorRef>();
      } else if (kind == "text") {
        item.kind = DisplayItem::Kind::Text;
        item.colour = entry.at("colour").get<ColorRef>();
        item.background = entry.at("background").get<ColorRef>();
        item.format = entry.at("format").get<uint32_t>();
        item.text = Wide(entry.at("text"));
      } else if (kind == "image") {
        item.kind = DisplayItem::Kind::Image;
        item.text = Wide(entry.at("image"));
        item.source = RectOf(entry.at("source"));
        item.transparent = entry.at("transparent").get<ColorRef>();
      } else {
        // An unknown kind refuses the whole list, so a caller does not get a picture with items
        // silently left out.
        return std::nullopt;
      }
      items.push_back(std::move(item));
    }
  } catch (const json::exception&) {
    return std::nullopt;
  }
  return items;
}

}  // namespace platform::emulated
