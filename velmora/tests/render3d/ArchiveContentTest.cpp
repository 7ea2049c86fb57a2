// The 3D content archive as the engine reads it: it opens in the engine's file system, every sky
// and theme texture loads from it with its own flat colour, and the tool that packs it gives the
// same bytes for the same content (fixed times, files in name order).
#include "velmora/resources/render3d/ArchiveContent.h"
#include "HeadlessDevice.h"
#include "SceneTestSupport.h"

#include "testsupport/TempFolder.h"

#include <irrlicht/IFileArchive.h>
#include <irrlicht/IFileList.h>
#include <irrlicht/IFileSystem.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

namespace {

using render3dtest::HeadlessDevice;

std::vector<render3d_content::FlatTexture> AllTextures()
{
  std::vector<render3d_content::FlatTexture> all(render3d_content::kSkyTextures.begin(),
                                                 render3d_content::kSkyTextures.end());
  all.insert(all.end(), render3d_content::kThemeTextures.begin(), render3d_content::kThemeTextures.end());
  return all;
}

TEST(ArchiveContent, OpensInTheEngineAndEveryTextureHasItsColour)
{
  HeadlessDevice dev(64, 64);
  auto* files = dev.Device()->getFileSystem();
  ASSERT_TRUE(files->addFileArchive(VELMORA_RENDER3D_ARCHIVE, true, true)) << VELMORA_RENDER3D_ARCHIVE;

  const auto all = AllTextures();
  std::vector<irr::u32> seen;
  for (const auto& expected : all) {
    SCOPED_TRACE(expected.name);
    irr::video::ITexture* texture = dev.Driver()->getTexture(expected.name);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getOriginalSize(),
              irr::core::dimension2du(render3d_content::kTextureSide, render3d_content::kTextureSide));
    EXPECT_EQ(render3dtest::FirstTexel(texture) & 0x00FFFFFFu, expected.rgb);
    seen.push_back(expected.rgb);
  }
  // Faces and themes tell each other apart by colour alone.
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());
}

TEST(ArchiveContent, ListsTheTexturesFirstInTheirFixedOrder)
{
  HeadlessDevice dev(64, 64);
  auto* files = dev.Device()->getFileSystem();
  irr::io::IFileArchive* archive = nullptr;
  ASSERT_TRUE(files->addFileArchive(VELMORA_RENDER3D_ARCHIVE, true, true, irr::io::EFAT_ZIP, "", &archive));
  ASSERT_NE(archive, nullptr);
  const irr::io::IFileList* list = archive->getFileList();
  const auto all = AllTextures();
  ASSERT_GE(list->getFileCount(), all.size());
  // The engine's list is sorted by name; the entries' own order is their index in the archive.
  for (irr::u32 i = 0; i < list->getFileCount(); ++i) {
    const irr::u32 index = list->getID(i);
    if (index < all.size()) {
      EXPECT_EQ(std::string(list->getFileName(i).c_str()), all[index].name);
    }
  }
}

std::string ReadBytes(const std::filesystem::path& path)
{
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::filesystem::path& path, const std::string& text)
{
  std::ofstream(path, std::ios::binary) << text;
}

TEST(ArchiveContent, ToolGivesTheSameBytesForTheSameContent)
{
  testsupport::TempFolder folder("render3d-archive");
  ASSERT_FALSE(folder.Path().empty());
  const auto content = folder.Path() / "content";
  std::filesystem::create_directory(content);
  // Written out of name order, at different times: neither shows in the archive.
  WriteFile(content / "zeta.irr", "<irr_scene/>");
  WriteFile(content / "alpha.obj", "v 0 0 0\n");
  const auto first = folder.Path() / "first.dat";
  const auto second = folder.Path() / "second.dat";
  ASSERT_EQ(render3dtest::RunArchiveTool({first.string(), content.string()}), 0);
  std::filesystem::last_write_time(content / "alpha.obj",
                                   std::filesystem::last_write_time(content / "alpha.obj") -
                                       std::chrono::hours(30));
  ASSERT_EQ(render3dtest::RunArchiveTool({second.string(), content.string()}), 0);
  const std::string bytes = ReadBytes(first);
  EXPECT_EQ(bytes, ReadBytes(second));
  EXPECT_LT(bytes.find("alpha.obj"), bytes.find("zeta.irr"));

  HeadlessDevice dev(64, 64);
  auto* files = dev.Device()->getFileSystem();
  ASSERT_TRUE(files->addFileArchive(first.string().c_str(), true, true));
  irr::io::IReadFile* read = files->createAndOpenFile("zeta.irr");
  ASSERT_NE(read, nullptr);
  std::string text(static_cast<size_t>(read->getSize()), '\0');
  read->read(text.data(), static_cast<irr::u32>(text.size()));
  read->drop();
  EXPECT_EQ(text, "<irr_scene/>");
}

TEST(ArchiveContent, ToolRefusesTwoEntriesOfOneName)
{
  testsupport::TempFolder folder("render3d-archive");
  ASSERT_FALSE(folder.Path().empty());
  const auto content = folder.Path() / "content";
  std::filesystem::create_directory(content);
  WriteFile(content / "tex_sand_00.bmp", "not the theme");
  const auto out = folder.Path() / "out.dat";
  EXPECT_NE(render3dtest::RunArchiveTool({out.string(), content.string()}), 0);
  EXPECT_FALSE(std::filesystem::exists(out));
}

} // namespace
