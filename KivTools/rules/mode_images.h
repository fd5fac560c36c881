// The program's built-in pictures, drawn and encoded when the program first
// asks for its resources: the mode images (PNG, 117 to 130) and the strip
// of tree-view item images (BMP, 106).
#pragma once

#include <cstdint>
#include <vector>

namespace kiv {

inline constexpr int kFirstSmallModeImage = 117;  // 32 x 32, modes 1 to 7
inline constexpr int kFirstLargeModeImage = 124;  // 64 x 64, modes 1 to 7
inline constexpr int kTreeImages = 106;           // five 16 x 15 images

// mode 1 to 7; size 32 or 64.
std::vector<uint8_t> ModeImagePng(int mode, int size);
std::vector<uint8_t> TreeImagesBmp();

}  // namespace kiv
