// Device contexts, brushes, images and image lists of the emulated device:
// handles into one table per process. Painting records a display list.
#include "platform/gdi.h"

#include <cstdlib>
#include <map>
#include <mutex>
#include <variant>

#include "platform/emulated/storage/device_db.h"
#include "platform/emulated/toolkit/gdi_state.h"
#include "platform/emulated/toolkit/toolkit.h"
#include "platform/emulated/toolkit/ui_store.h"
#include "platform/file.h"
#include "platform/shell_ui.h"

namespace platform {

namespace {

using emulated::ScreenDpi;

// State behind one Hdc. Window DCs, memory DCs and paint DCs share this type; what tells a paint
// DC apart is the painting flag, which BeginPaint alone sets.
struct DcObject {
  Hwnd hwnd = Hwnd::None;
  ColorRef background = 0xFFFFFF;
  ColorRef text = 0x000000;
  // Held by handle, not owned. If the bitmap is deleted while selected, the handle stays here but
  // Lookup no longer finds it, and TransparentBlt then returns false.
  Hbitmap selected = Hbitmap::None;
  // EndPaint accepts only a DC with this set, so a DC from GetDC or CreateCompatibleDC cannot
  // replace a window's stored display list.
  bool painting = false;
  // Kept in drawing order, so later items lie over earlier ones. EndPaint moves them out; for
  // other DCs they vanish with the DC.
  std::vector<DisplayItem> items;
};

struct BrushObject {
  ColorRef colour = 0;
};

struct BitmapObject {
  // The height may be negative for a top-down BMP; code that needs a distance takes its absolute
  // value, as ImageListAddMasked does.
  BitmapSize size;
  // Where the picture comes from, as "file:" plus a path or "res:" plus a number. No pixels are
  // kept. Display items and image list pieces copy this text, so they outlive the bitmap.
  std::u16string source;
};

struct ImageListObject {
  int width = 0;
  int height = 0;
  std::vector<emulated::ImagePiece> images;
};

// One mutex guards the counter and all the maps. It is not recursive: NewDc, NewBitmap, Record and
// emulated::BrushColour take it themselves, so calling one of them with the lock held would
// deadlock.
struct GdiTable {
  std::mutex mutex;
  // One counter serves all kinds of object, so a number given to a brush is never found among the
  // bitmaps. It starts at 1, which leaves 0 as a handle that no lookup finds.
  uint64_t next = 1;
  std::map<uint64_t, DcObject> dcs;
  std::map<uint64_t, BrushObject> brushes;
  std::map<uint64_t, BitmapObject> bitmaps;
  std::map<uint64_t, ImageListObject> imageLists;
};

// Built on first use, which the language makes thread-safe, and never destroyed, so handles can
// still be released by destructors that run at process exit.
GdiTable& Table() {
  static GdiTable* table = new GdiTable;
  return *table;
}

// The caller must hold the table's mutex and drop the pointer before unlocking: inserting
// elsewhere in the map leaves it valid, but another thread may erase the entry.
template <class Map, class Handle>
auto* Lookup(Map& map, Handle handle) {
  auto it = map.find(static_cast<uint64_t>(handle));
  return it == map.end() ? nullptr : &it->second;
}

Hdc NewDc(DcObject dc) {
  GdiTable& table = Table();
  std::lock_guard lock(table.mutex);
  uint64_t id = table.next++;
  table.dcs[id] = std::move(dc);
  return static_cast<Hdc>(id);
}

Hbitmap NewBitmap(BitmapObject bitmap) {
  GdiTable& table = Table();
  std::lock_guard lock(table.mutex);
  uint64_t id = table.next++;
  table.bitmaps[id] = std::move(bitmap);
  return static_cast<Hbitmap>(id);
}

// Appends to the DC's list under the lock. An unknown or already deleted DC drops the item
// silently, so a caller that must report this has to check the handle first.
void Record(Hdc dc, DisplayItem item) {
  GdiTable& table = Table();
  std::lock_guard lock(table.mutex);
  if (DcObject* object = Lookup(table.dcs, dc)) {
    object->items.push_back(std::move(item));
  }
}

int Width(const Rect& rect) {
  return rect.right - rect.left;
}

int Height(const Rect& rect) {
  return rect.bottom - rect.top;
}

// Reads the size from the file header and forgets the bytes; a bitmap handle therefore exists only
// for files whose format and size could be told.
Hbitmap BitmapFromBytes(std::span<const uint8_t> bytes, std::u16string source) {
  std::optional<BitmapSize> size = emulated::ImageFileSize(bytes);
  return size ? NewBitmap(BitmapObject{*size, std::move(source)}) : Hbitmap::None;
}

// Least significant byte first: the bytes 40 01 (hex) give 0x40 + 0x100 = 320. The caller checks
// that at + count lies within the bytes, and count is at most 4.
uint32_t ReadLe(std::span<const uint8_t> bytes, size_t at, size_t count) {
  uint32_t value = 0;
  for (size_t i = 0; i < count; ++i) {
    value |= static_cast<uint32_t>(bytes[at + i]) << (8 * i);
  }
  return value;
}

// Most significant byte first: 01 40 (hex) gives 320. The same preconditions hold as for ReadLe.
uint32_t ReadBe(std::span<const uint8_t> bytes, size_t at, size_t count) {
  uint32_t value = 0;
  for (size_t i = 0; i < count; ++i) {
    value = (value << 8) | bytes[at + i];
  }
  return value;
}

// Walks the segments from marker to marker until a frame header gives the size. Bytes that are not
// at a marker, or data that ends first, yield no size.
std::optional<BitmapSize> JpegSize(std::span<const uint8_t> bytes) {
  // Skips the two-byte start marker FF D8 that ImageFileFormat has already matched.
  size_t at = 2;
  // The furthest byte read below is at + 8, so this bound keeps every read in range.
  while (at + 9 < bytes.size()) {
    if (bytes[at] != 0xFF) {
      return std::nullopt;
    }
    uint8_t marker = bytes[at + 1];
    uint32_t length = ReadBe(bytes, at + 2, 2);
    // C4, C8 and CC lie inside the range of frame markers but do not start a frame, so a size read
    // from them would be nonsense.
    bool startOfFrame =
        marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (startOfFrame) {
      // After the marker come two bytes of length and one of sample precision, then the height at
      // offset 5 and the width at offset 7: height first, unlike BitmapSize.
      return BitmapSize{static_cast<int>(ReadBe(bytes, at + 7, 2)),
                        static_cast<int>(ReadBe(bytes, at + 5, 2))};
    }
    // The length counts its own two bytes, so a smaller value is malformed.
    if (length < 2) {
      return std::nullopt;
    }
    // The marker is not part of the length: a segment at 2 with length 16 is followed by one at 2
    // + 2 + 16 = 20.
    at += 2 + length;
  }
  return std::nullopt;
}

}  // namespace

namespace emulated {

// Returns the colour by value, so it stays usable once the lock is gone and the brush deleted. A
// deleted or unknown brush gives no value, which callers can tell from black.
std::optional<ColorRef> BrushColour(Hbrush brush) {
  GdiTable& table = Table();
  std::lock_guard lock(table.mutex);
  BrushObject* object = Lookup(table.brushes, brush);
  return object ? std::optional(object->colour) : std::nullopt;
}

// Compares as unsigned bytes: where char is signed, 0x89 and 0xFF are negative and would never
// equal the file's bytes. Input shorter than a signature simply does not match it.
std::optional<ImageFormat> ImageFileFormat(std::span<const uint8_t> bytes) {
  auto starts = [&](std::string_view magic) {
    return bytes.size() >= magic.size() &&
           std::equal(magic.begin(), magic.end(), bytes.begin(),
                      [](char a, uint8_t b) { return static_cast<uint8_t>(a) == b; });
  };
  if (starts("BM")) {
    return ImageFormat::Bmp;
  }
  if (starts("\x89PNG\r\n\x1a\n")) {
    return ImageFormat::Png;
  }
  if (starts("GIF87a") || starts("GIF89a")) {
    return ImageFormat::Gif;
  }
  if (starts("\xFF\xD8")) {
    return ImageFormat::Jpeg;
  }
  return std::nullopt;
}

// Each format has its own minimum length, just enough for the fields read: for BMP the height ends
// at 22 + 4 = 26. A shorter file gives no size.
std::optional<BitmapSize> ImageFileSize(std::span<const uint8_t> bytes) {
  std::optional<ImageFormat> format = ImageFileFormat(bytes);
  std::optional<BitmapSize> size;
  if (format == ImageFormat::Bmp && bytes.size() >= 26) {
    // A negative height stands for a top-down image; its sign is kept.
    size = BitmapSize{static_cast<int>(ReadLe(bytes, 18, 4)),
                      static_cast<int>(static_cast<int32_t>(ReadLe(bytes, 22, 4)))};
  } else if (format == ImageFormat::Png && bytes.size() >= 24) {
    // The 8-byte signature and the first chunk's length and type, 4 bytes each, put the width at
    // offset 16.
    size =
        BitmapSize{static_cast<int>(ReadBe(bytes, 16, 4)), static_cast<int>(ReadBe(bytes, 20, 4))};
  } else if (format == ImageFormat::Gif && bytes.size() >= 10) {
    // This is the size of the whole GIF canvas, which follows the six signature bytes, not that of
    // a single frame.
    size = BitmapSize{static_cast<int>(ReadLe(bytes, 6, 2)), static_cast<int>(ReadLe(bytes, 8, 2))};
  } else if (format == ImageFormat::Jpeg) {
    size = JpegSize(bytes);
  }
  // Only a zero height is refused, because a negative one is legal for BMP. A width too large for
  // int turns negative and is refused here too.
  if (size && (size->width <= 0 || size->height == 0)) {
    return std::nullopt;
  }
  return size;
}

}  // namespace emulated

// Each call makes a new entry, which stays in the table until ReleaseDC or DeleteDC.
Hdc GetDC(Hwnd hwnd) {
  DcObject dc;
  dc.hwnd = hwnd;
  return NewDc(std::move(dc));
}

bool ReleaseDC(Hwnd, Hdc dc) {
  return DeleteDC(dc);
}

int GetDeviceCaps(Hdc, int index) {
  switch (index) {
    case HORZRES:
      return GetSystemMetrics(SM_CXSCREEN);
    case VERTRES:
      return GetSystemMetrics(SM_CYSCREEN);
    case LOGPIXELSX:
    case LOGPIXELSY:
      return ScreenDpi();
    default:
      return 0;
  }
}

// Returns the previous colour so that the caller can restore it. Text already recorded keeps its
// colours, since DrawText copies them into the item.
ColorRef SetBkColor(Hdc dc, ColorRef colour) {
  GdiTable& table = Table();
  std::lock_guard lock(table.mutex);
  DcObject* object = Lookup(table.dcs, dc);
  if (object == nullptr) {
    return 0;
  }
  return std::exchange(object->background, colour);
}

ColorRef SetTextColor(Hdc dc, ColorRef colour) {
  GdiTable& table = Table();
  std::lock_guard lock(table.mutex);
  DcObject* object = Lookup(table.dcs, dc);
  if (object == nullptr) {
    return 0;
  }
  return std::exchange(object->text, colour);
}

ColorRef GetBkColor(Hdc dc) {
  GdiTable& table = Table();
  std::lock_guard lock(table.mutex);
  DcObject* object = Lookup(table.dcs, dc);
  return object ? object->background : 0xFFFFFF;
}

ColorRef GetTextColor(Hdc dc) {
  GdiTable& table = Table();
  std::lock_guard lock(table.mutex);
  DcObject* object = Lookup(table.dcs, dc);
  return object ? object->text : 0;
}

Hbrush CreateSolidBrush(ColorRef colour) {
  GdiTable& table = Table();
  std::lock_guard lock(table.mutex);
  uint64_t id = table.next++;
  table.brushes[id] = BrushObject{colour};
  return static_cast<Hbrush>(id);
}

// True only the first time for a given handle. Fills recorded with the brush hold its colour, so
// it may be deleted straight after FillRect.
bool DeleteObject(Hbrush brush) {
  GdiTable& table = Table();
  std::lock_guard lock(table.mutex);
  return table.brushes.erase(static_cast<uint64_t>(brush)) == 1;
}

bool DeleteObject(Hbitmap bitmap) {
  GdiTable& table = Table();
  std::lock_guard lock(table.mutex);
  return table.bitmaps.erase(static_cast<uint64_t>(bitmap)) == 1;
}

// Counts brushes and bitmaps only; DCs and image lists are left out.
size_t LiveGdiObjects() {
  GdiTable& table = Table();
  std::lock_guard lock(table.mutex);
  return table.brushes.size() + table.bitmaps.size();
}

// Opens a DC whose list starts with the window's background. Each call must be paired with
// EndPaint, which stores the list and frees the DC.
PaintStruct BeginPaint(Hwnd hwnd) {
  std::optional<Erase> erase = emulated::TakeInvalid(hwnd);
  PaintStruct paint;
  DcObject dc;
  dc.hwnd = hwnd;
  dc.painting = true;
  // The DC must be in the table before WM_CTLCOLORDLG is sent, because the handler receives it and
  // may set colours on it. No lock is held during the send, so the handler can call GDI functions.
  paint.dc = NewDc(std::move(dc));
  // Without a recorded answer from TakeInvalid the background counts as needing an erase.
  paint.erase = erase.value_or(Erase::Yes) == Erase::Yes;
  paint.paint = GetClientRect(hwnd);
  // The background comes first, in the colour the window asks for.
  LResult brush =
      SendMessage(hwnd, WM_CTLCOLORDLG, static_cast<WParam>(paint.dc), static_cast<LParam>(hwnd));
  // A handler that returns 0 or a brush that no longer exists leaves the background white.
  ColorRef colour = emulated::BrushColour(static_cast<Hbrush>(brush)).value_or(0xFFFFFF);
  DisplayItem fill;
  fill.rect = paint.paint;
  fill.colour = colour;
  Record(paint.dc, std::move(fill));
  return paint;
}

// Finishes only a paint DC that belongs to this window. Otherwise it returns with the table
// untouched, so a second call with the same PaintStruct does nothing.
void EndPaint(Hwnd hwnd, const PaintStruct& paint) {
  std::vector<DisplayItem> items;
  {
    GdiTable& table = Table();
    std::lock_guard lock(table.mutex);
    DcObject* object = Lookup(table.dcs, paint.dc);
    if (object == nullptr || !object->painting || object->hwnd != hwnd) {
      return;
    }
    // The list is moved out and the DC erased under one lock, but stored after unlocking, so that
    // the store does not hold up GDI calls on other threads.
    items = std::move(object->items);
    table.dcs.erase(static_cast<uint64_t>(paint.dc));
  }
  emulated::StoreDisplayList(hwnd, std::move(items));
}

// Resolves the brush to its colour now, not at display time. A dead brush records nothing and
// returns false.
bool FillRect(Hdc dc, Rect rect, Hbrush brush) {
  std::optional<ColorRef> colour = emulated::BrushColour(brush);
  if (!colour) {
    return false;
  }
  DisplayItem item;
  item.kind = DisplayItem::Kind::Fill;
  item.rect = rect;
  item.colour = *colour;
  Record(dc, std::move(item));
  return true;
}

// Captures the DC's colours as they are at this moment, so later SetTextColor or SetBkColor calls
// affect only later text. The format is passed on unread.
bool DrawText(Hdc dc, std::u16string_view text, Rect rect, uint32_t format) {
  DisplayItem item;
  item.kind = DisplayItem::Kind::Text;
  item.rect = rect;
  item.colour = GetTextColor(dc);
  item.background = GetBkColor(dc);
  item.text = std::u16string(text);
  item.format = format;
  Record(dc, std::move(item));
  return true;
}

Hbitmap SHLoadImageFile(std::u16string_view devicePath) {
  std::optional<std::vector<uint8_t>> bytes = ReadFileBytes(devicePath);
  if (!bytes) {
    return Hbitmap::None;
  }
  return BitmapFromBytes(*bytes, u"file:" + std::u16string(devicePath));
}

Hbitmap SHLoadImageResource(const ResourceModule& module, int id) {
  auto it = module.images.find(id);
  if (it == module.images.end()) {
    return Hbitmap::None;
  }
  std::string number = std::to_string(id);
  // For id 101 the source is "res:101". The digits are ASCII, so widening each char is exact.
  std::u16string source = u"res:" + std::u16string(number.begin(), number.end());
  Hbitmap bitmap = BitmapFromBytes(it->second, source);
  if (bitmap != Hbitmap::None) {
    // Other processes (the web screen) cannot read this program's resources.
    emulated::StoreImageBytes(source, it->second);
  }
  return bitmap;
}

Hbitmap LoadBitmap(const ResourceModule& module, int id) {
  return SHLoadImageResource(module, id);
}

BitmapSize GetBitmapSize(Hbitmap bitmap) {
  GdiTable& table = Table();
  std::lock_guard lock(table.mutex);
  BitmapObject* object = Lookup(table.bitmaps, bitmap);
  return object ? object->size : BitmapSize{};
}

Hdc CreateCompatibleDC(Hdc) {
  return NewDc(DcObject());
}

bool DeleteDC(Hdc dc) {
  GdiTable& table = Table();
  std::lock_guard lock(table.mutex);
  return table.dcs.erase(static_cast<uint64_t>(dc)) == 1;
}

// Returns the earlier selection so that the caller can put it back. The new handle is not checked
// here; TransparentBlt looks it up when it draws.
Hbitmap SelectObject(Hdc dc, Hbitmap bitmap) {
  GdiTable& table = Table();
  std::lock_guard lock(table.mutex);
  DcObject* object = Lookup(table.dcs, dc);
  return object ? std::exchange(object->selected, bitmap) : Hbitmap::None;
}

// Records which picture to show and where, as a source text and two rectangles; no pixels are
// copied. It fails if either DC is unknown or the source DC has no live bitmap selected.
bool TransparentBlt(Hdc dest, Rect destRect, Hdc source, Rect sourceRect, ColorRef transparent) {
  DisplayItem item;
  {
    // This scope must end before Record, which takes the same mutex.
    GdiTable& table = Table();
    std::lock_guard lock(table.mutex);
    DcObject* from = Lookup(table.dcs, source);
    BitmapObject* bitmap = from ? Lookup(table.bitmaps, from->selected) : nullptr;
    if (bitmap == nullptr || Lookup(table.dcs, dest) == nullptr) {
      return false;
    }
    item.text = bitmap->source;
  }
  item.kind = DisplayItem::Kind::Image;
  item.rect = destRect;
  item.source = sourceRect;
  item.transparent = transparent;
  Record(dest, std::move(item));
  return Width(destRect) > 0 && Height(destRect) > 0;
}

// The initial count is only checked for a negative value: the new list starts empty whatever it
// says. The flags and the last argument are ignored.
HImageList ImageListCreate(int width, int height, uint32_t, int initial, int) {
  if (width <= 0 || height <= 0 || initial < 0) {
    return HImageList::None;
  }
  GdiTable& table = Table();
  std::lock_guard lock(table.mutex);
  uint64_t id = table.next++;
  table.imageLists[id] = ImageListObject{width, height, {}};
  return static_cast<HImageList>(id);
}

// Cuts a strip into pieces of the list's width and returns the index of the first. With width 16,
// a strip 50 wide gives pieces at 0, 16 and 32; the last 2 pixels are dropped. If the list held 5
// images, the result is 5.
int ImageListAddMasked(HImageList list, Hbitmap bitmap, ColorRef mask) {
  GdiTable& table = Table();
  std::lock_guard lock(table.mutex);
  ImageListObject* images = Lookup(table.imageLists, list);
  BitmapObject* picture = Lookup(table.bitmaps, bitmap);
  // A strip narrower than one image would add nothing, and the returned index would then point at
  // no image.
  if (images == nullptr || picture == nullptr || picture->size.width < images->width) {
    return -1;
  }
  int first = static_cast<int>(images->images.size());
  // A top-down BMP has a negative height, which would turn the piece's rectangle upside down.
  int height = std::abs(picture->size.height);
  for (int x = 0; x + images->width <= picture->size.width; x += images->width) {
    images->images.push_back({picture->source, Rect{x, 0, x + images->width, height}, mask});
  }
  return first;
}

int ImageListGetImageCount(HImageList list) {
  GdiTable& table = Table();
  std::lock_guard lock(table.mutex);
  ImageListObject* images = Lookup(table.imageLists, list);
  return images ? static_cast<int>(images->images.size()) : 0;
}

bool ImageListDestroy(HImageList list) {
  GdiTable& table = Table();
  std::lock_guard lock(table.mutex);
  return table.imageLists.erase(static_cast<uint64_t>(list)) == 1;
}

namespace emulated {

// Hands out a copy, so the caller can walk it without the lock while the list changes or is
// destroyed.
std::vector<ImagePiece> ImageListPieces(HImageList list) {
  GdiTable& table = Table();
  std::lock_guard lock(table.mutex);
  ImageListObject* images = Lookup(table.imageLists, list);
  return images ? images->images : std::vector<ImagePiece>{};
}

}  // namespace emulated

// Reads the store, not the DC table: items recorded since BeginPaint do not show here until
// EndPaint has stored them.
std::vector<DisplayItem> GetDisplayList(Hwnd hwnd) {
  return emulated::LoadDisplayList(hwnd);
}

}  // namespace platform
