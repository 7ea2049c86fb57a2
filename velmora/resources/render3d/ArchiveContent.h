// What the 3D content archive holds besides the machines' files: the sky box's six faces and the
// terrain's nine themes, each a small flat image of its own colour, so that a picture tells faces
// and themes apart. Shared by the tool that writes the archive and the tests that read it.
#pragma once

#include <array>
#include <cstdint>

namespace render3d_content {

struct FlatTexture {
  const char* name;
  std::uint32_t rgb; // 0x00RRGGBB
};

// Every channel is one of 0x00, 0x42, 0x84, 0xC6, 0xFF: values that a 16-bit texture format
// (five bits a channel) keeps exactly, so a texture reads back with its colour in any format.
inline constexpr std::array<FlatTexture, 6> kSkyTextures{{
    {"tex_cloudtop_up.tga", 0x4284FF},
    {"tex_cloudtop_dn.tga", 0x844242},
    {"tex_cloudtop_rt.tga", 0xFF4242},
    {"tex_cloudtop_lf.tga", 0x42FF42},
    {"tex_cloudtop_ft.tga", 0x4242FF},
    {"tex_cloudtop_bk.tga", 0xFFFF42},
}};

// In theme order (the theme index is the position).
inline constexpr std::array<FlatTexture, 9> kThemeTextures{{
    {"tex_grass_00.bmp", 0x42C642},
    {"tex_gravel_00.bmp", 0x848484},
    {"tex_sand_00.bmp", 0xC6C684},
    {"tex_bitumen_00.bmp", 0x424242},
    {"tex_rock_00.bmp", 0xC68442},
    {"tex_rock_01.bmp", 0x844200},
    {"tex_dirt_00.bmp", 0xC68400},
    {"tex_dirt_01.bmp", 0x420000},
    {"tex_snow_00.bmp", 0xFFFFFF},
}};

// The side of every flat texture, in texels.
inline constexpr int kTextureSide = 8;

} // namespace render3d_content
