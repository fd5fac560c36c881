// GDI objects of the emulated device that other parts of the toolkit read.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/emulated/toolkit/control_snapshot.h"
#include "platform/gdi.h"

namespace platform::emulated {

std::optional<ColorRef> BrushColour(Hbrush brush);

// The size of an image file's picture from its first bytes; none for what
// is not a BMP, GIF, JPEG or PNG.
std::optional<BitmapSize> ImageFileSize(std::span<const uint8_t> bytes);

// The picture formats the device loads, told by their first bytes.
enum class ImageFormat { Bmp, Png, Gif, Jpeg };
std::optional<ImageFormat> ImageFileFormat(std::span<const uint8_t> bytes);

// The images of an image list, in order.
std::vector<ImagePiece> ImageListPieces(HImageList list);

}  // namespace platform::emulated
