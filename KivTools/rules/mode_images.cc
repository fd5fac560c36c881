/*
 * Draws small pictures on an in-memory canvas and encodes them as uncompressed PNG or 24-bit BMP
 * bytes. Mode images use 32-unit coordinates multiplied by a scale, so one set of shapes serves
 * both sizes, while the tree strip is drawn directly in pixels. A pixel keeps only the last colour
 * set, so backgrounds must be painted before the marks on them. The encoders read the finished
 * canvas and leave it unchanged.
 */
#include "KivTools/rules/mode_images.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

namespace kiv {

namespace {

using Colour = uint32_t;  // 0xRRGGBB
// The PNG has no alpha channel, so this colour alone marks the transparent area around a mode
// tile.
constexpr Colour kMagenta = 0xFF00FF;
constexpr Colour kWhite = 0xFFFFFF;
constexpr Colour kBlack = 0x000000;
// Mask colour of the tree strip; it has the same value in RGB and BGR order.
constexpr Colour kGreen = 0x00FF00;
constexpr Colour kYellow = 0xE8C040;
constexpr Colour kGrey = 0x808080;

class Canvas {
 public:
  Canvas(int width, int height, Colour fill)
      : m_width(width), m_height(height), m_pixels(width * height, fill) {}

  void Set(int x, int y, Colour colour) {
    if (x >= 0 && y >= 0 && x < m_width && y < m_height) {
      m_pixels[y * m_width + x] = colour;
    }
  }
  // Unlike Set, this does not check its range: the caller must keep x and y inside the canvas.
  Colour At(int x, int y) const { return m_pixels[y * m_width + x]; }
  int width() const { return m_width; }
  int height() const { return m_height; }

  // Right and bottom are exclusive: Fill(1, 3, 7, 5) covers x 1 to 6 and y 3 to 4. Set clips what
  // lies outside.
  void Fill(int left, int top, int right, int bottom, Colour colour) {
    for (int y = top; y < bottom; ++y) {
      for (int x = left; x < right; ++x) {
        Set(x, y, colour);
      }
    }
  }

  void Line(double x0, double y0, double x1, double y1, Colour colour, double scale) {
    // Dots end up less than a pixel apart on the longer axis, so the line has no gaps, and the + 1
    // prevents a division by zero when both ends coincide. From (6, 12) to (10, 12) at scale 2
    // there are 9 steps.
    int steps = static_cast<int>(std::max(std::abs(x1 - x0), std::abs(y1 - y0)) * scale) + 1;
    for (int i = 0; i <= steps; ++i) {
      double t = static_cast<double>(i) / steps;
      Dot(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, colour, scale);
    }
  }

  // An arc of a circle in 32-unit coordinates, angles in degrees.
  void Arc(double cx, double cy, double radius, double from, double to, Colour colour,
           double scale) {
    // Two degrees are fine enough for the radii used: at radius 9 and scale 2 a step is about 0.6
    // pixels. As y grows downwards, angles run clockwise.
    for (double angle = from; angle <= to; angle += 2) {
      double radians = angle * 3.14159265358979 / 180;
      Dot(cx + radius * std::cos(radians), cy + radius * std::sin(radians), colour, scale);
    }
  }

  void Dot(double x, double y, Colour colour, double scale) {
    // The dot grows right and down from its point, so strokes are 1 pixel thick at size 32 and 2
    // at size 64.
    int size = std::max(1, static_cast<int>(scale));
    int left = static_cast<int>(x * scale);
    int top = static_cast<int>(y * scale);
    Fill(left, top, left + size, top + size, colour);
  }

 private:
  int m_width;
  int m_height;
  std::vector<Colour> m_pixels;
};

// Digits 5 to 7 in a 3 x 5 grid.
constexpr std::array<std::string_view, 3> kDigits = {"111100110001110", "111100111101111",
                                                     "111001001001001"};

void DrawSpeaker(Canvas& canvas, double s) {
  canvas.Line(6, 12, 10, 12, kBlack, s);
  canvas.Line(6, 20, 10, 20, kBlack, s);
  canvas.Line(6, 12, 6, 20, kBlack, s);
  canvas.Line(10, 12, 15, 7, kBlack, s);
  canvas.Line(10, 20, 15, 25, kBlack, s);
  canvas.Line(15, 7, 15, 25, kBlack, s);
}

void DrawMode(Canvas& canvas, int mode, double s) {
  DrawSpeaker(canvas, s);
  switch (mode) {
    case 1:
      canvas.Line(5, 26, 26, 5, kBlack, s);
      break;
    case 2:
      for (double y : {10.0, 16.0, 22.0}) {
        canvas.Arc(21, y, 1.5, 0, 360, kBlack, s);
      }
      break;
    case 3:
      canvas.Arc(15, 16, 5, -50, 50, kBlack, s);
      canvas.Arc(15, 16, 9, -50, 50, kBlack, s);
      break;
    case 4:
      canvas.Arc(20, 22, 1.5, 0, 360, kBlack, s);
      canvas.Line(21.5, 22, 21.5, 10, kBlack, s);
      canvas.Arc(25, 20, 1.5, 0, 360, kBlack, s);
      canvas.Line(26.5, 20, 26.5, 8, kBlack, s);
      canvas.Line(21.5, 10, 26.5, 8, kBlack, s);
      break;
    default: {
      // The clamp keeps the index inside the table for a mode outside 1 to 7 as well: 9 would draw
      // a 7.
      std::string_view digit = kDigits[std::clamp(mode, 5, 7) - 5];
      for (int i = 0; i < 15; ++i) {
        if (digit[i] == '1') {
          // A grid cell is 2 units high and is filled by four lines half a unit apart. Cell 7 is
          // column 1, row 2, so it starts at x 21, y 15.
          for (double dy = 0; dy < 2; dy += 0.5) {
            canvas.Line(19 + 2 * (i % 3), 11 + 2 * (i / 3) + dy, 20.5 + 2 * (i % 3),
                        11 + 2 * (i / 3) + dy, kBlack, s);
          }
        }
      }
    }
  }
}

void PutBe(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    out.push_back(static_cast<uint8_t>(value >> shift));
  }
}

void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) {
    out.push_back(static_cast<uint8_t>(value >> (8 * i)));
  }
}

uint32_t Crc32(const uint8_t* data, size_t size) {
  uint32_t crc = 0xFFFFFFFF;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int bit = 0; bit < 8; ++bit) {
      // The bracket is all ones when the low bit is set and 0 otherwise, which applies the
      // polynomial without a branch.
      crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
    }
  }
  return ~crc;
}

void PutChunk(std::vector<uint8_t>& out, std::string_view type, const std::vector<uint8_t>& data) {
  PutBe(out, static_cast<uint32_t>(data.size()));
  // Taken after the length is written, because a PNG chunk's CRC covers the type and data but not
  // the length.
  size_t start = out.size();
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data.begin(), data.end());
  PutBe(out, Crc32(out.data() + start, out.size() - start));
}

// A zlib stream of stored blocks: no compression needed for pictures this small.
std::vector<uint8_t> Stored(const std::vector<uint8_t>& raw) {
  std::vector<uint8_t> out = {0x78, 0x01};
  size_t at = 0;
  // A stored block holds at most 65535 bytes, and the last one carries the flag 1. The loop tests
  // at its end so that empty input still gets a final block.
  do {
    size_t count = std::min<size_t>(raw.size() - at, 65535);
    out.push_back(at + count == raw.size() ? 1 : 0);
    PutLe(out, static_cast<uint32_t>(count), 2);
    PutLe(out, static_cast<uint32_t>(~count & 0xFFFF), 2);
    out.insert(out.end(), raw.begin() + at, raw.begin() + at + count);
    at += count;
  } while (at < raw.size());
  // The Adler-32 checksum of the raw bytes, which must close a zlib stream with its high byte
  // first.
  uint32_t a = 1;
  uint32_t b = 0;
  for (uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  PutBe(out, (b << 16) | a);
  return out;
}

std::vector<uint8_t> EncodePng(const Canvas& canvas) {
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  PutBe(header, canvas.width());
  PutBe(header, canvas.height());
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB
  PutChunk(out, "IHDR", header);
  std::vector<uint8_t> raw;
  for (int y = 0; y < canvas.height(); ++y) {
    // Filter type 0 before each row: the pixels follow unchanged, and a 32-pixel row takes 1 + 96
    // = 97 bytes.
    raw.push_back(0);
    for (int x = 0; x < canvas.width(); ++x) {
      Colour colour = canvas.At(x, y);
      raw.insert(raw.end(), {static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 8),
                             static_cast<uint8_t>(colour)});
    }
  }
  PutChunk(out, "IDAT", Stored(raw));
  PutChunk(out, "IEND", {});
  return out;
}

std::vector<uint8_t> EncodeBmp(const Canvas& canvas) {
  // BMP rows are padded to a multiple of 4 bytes: 80 pixels need exactly 240, while 3 pixels would
  // need 9 and take 12.
  int rowBytes = (canvas.width() * 3 + 3) / 4 * 4;
  uint32_t pixelBytes = static_cast<uint32_t>(rowBytes * canvas.height());
  std::vector<uint8_t> out = {'B', 'M'};
  PutLe(out, 54 + pixelBytes, 4);
  PutLe(out, 0, 4);
  // Pixels start after the 14-byte file header and the 40-byte info header.
  PutLe(out, 54, 4);
  PutLe(out, 40, 4);
  PutLe(out, canvas.width(), 4);
  PutLe(out, canvas.height(), 4);  // bottom-up
  PutLe(out, 1, 2);
  PutLe(out, 24, 2);
  PutLe(out, 0, 4);
  PutLe(out, pixelBytes, 4);
  PutLe(out, 2835, 4);
  PutLe(out, 2835, 4);
  PutLe(out, 0, 4);
  PutLe(out, 0, 4);
  for (int y = canvas.height() - 1; y >= 0; --y) {
    for (int x = 0; x < canvas.width(); ++x) {
      Colour colour = canvas.At(x, y);
      out.insert(out.end(), {static_cast<uint8_t>(colour), static_cast<uint8_t>(colour >> 8),
                             static_cast<uint8_t>(colour >> 16)});
    }
    out.resize(out.size() + rowBytes - canvas.width() * 3, 0);
  }
  return out;
}

void DrawFolder(Canvas& canvas, int left, bool open) {
  canvas.Fill(left + 1, 3, left + 7, 5, kYellow);
  canvas.Fill(left + 1, 5, left + 15, 13, kYellow);
  if (open) {
    canvas.Fill(left + 3, 8, left + 15, 13, kWhite);
  }
  canvas.Fill(left + 1, 13, left + 15, 14, kBlack);
}

void DrawPage(Canvas& canvas, int left, Colour mark) {
  canvas.Fill(left + 3, 1, left + 13, 14, kWhite);
  canvas.Fill(left + 3, 14, left + 13, 15, kBlack);
  canvas.Fill(left + 5, 4, left + 11, 6, mark);
  canvas.Fill(left + 5, 8, left + 11, 9, kGrey);
}

}  // namespace

std::vector<uint8_t> ModeImagePng(int mode, int size) {
  Canvas canvas(size, size, kMagenta);
  double scale = size / 32.0;
  int corner = static_cast<int>(4 * scale);
  int inset = static_cast<int>(scale);
  canvas.Fill(inset + corner, inset, size - inset - corner, size - inset, kWhite);
  canvas.Fill(inset, inset + corner, size - inset, size - inset - corner, kWhite);
  // Rounds the corners by testing one and mirroring it to the other three. At size 32 the radius
  // is 4: the outermost pixel centre is 4.95 away and stays magenta, the next one on the diagonal
  // is 3.54 away and turns white.
  for (int dy = 0; dy < corner; ++dy) {
    for (int dx = 0; dx < corner; ++dx) {
      if (std::hypot(corner - dx - 0.5, corner - dy - 0.5) <= corner) {
        for (auto [x, y] :
             {std::pair{inset + dx, inset + dy}, std::pair{size - inset - 1 - dx, inset + dy},
              std::pair{inset + dx, size - inset - 1 - dy},
              std::pair{size - inset - 1 - dx, size - inset - 1 - dy}}) {
          canvas.Set(x, y, kWhite);
        }
      }
    }
  }
  DrawMode(canvas, mode, scale);
  return EncodePng(canvas);
}

std::vector<uint8_t> TreeImagesBmp() {
  Canvas canvas(80, 15, kGreen);
  DrawFolder(canvas, 0, true);
  DrawFolder(canvas, 16, false);
  DrawPage(canvas, 32, 0x2060C0);
  // The cell at 48 stays plain background, so this page has image index 4.
  DrawPage(canvas, 64, kGrey);
  return EncodeBmp(canvas);
}

}  // namespace kiv
