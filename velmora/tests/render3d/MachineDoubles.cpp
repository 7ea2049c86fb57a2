/*
 * Sets up the scene the machine tests draw in and the files it loads. The scene takes its own
 * references to the engine device and scene manager and adds the content archive to the engine's
 * file system. A test can then write a changed copy of an archive file into its own folder, which
 * is moved ahead of the archive so the copy is found first. The temporary folder deletes itself
 * with its contents.
 */
#include "MachineDoubles.h"

#include <irrlicht/IFileArchive.h>
#include <irrlicht/IFileSystem.h>
#include <irrlicht/IReadFile.h>
#include <irrlicht/ISceneManager.h>
#include <irrlicht/IrrlichtDevice.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace render3dtest {

namespace {

int CountBelow(irr::scene::ISceneNode* node)
{
  // The node itself is not counted: a root with one child that has two children gives 3.
  int count = 0;
  for (irr::scene::ISceneNode* child : node->getChildren())
    count += 1 + CountBelow(child);
  return count;
}

} // namespace

MachineScene::MachineScene(HeadlessDevice& device, const std::filesystem::path& ownFiles)
    : m_ownFiles(ownFiles)
{
  m_device = device.Device();
  // These references are given back in the destructor, the scene manager's before the device's.
  m_device->grab();
  m_sceneManager = m_device->getSceneManager();
  m_sceneManager->grab();
  if (!m_device->getFileSystem()->addFileArchive(VELMORA_RENDER3D_ARCHIVE, true, true))
    ADD_FAILURE() << "the content archive " << VELMORA_RENDER3D_ARCHIVE << " does not open";
}

MachineScene::~MachineScene()
{
  m_sceneManager->drop();
  m_sceneManager = nullptr;
  m_device->drop();
  m_device = nullptr;
}

int MachineScene::NodeCount() const
{
  return CountBelow(m_sceneManager->getRootSceneNode());
}

void MachineScene::WriteVariant(const std::string& name, const std::string& from, const std::string& to) const
{
  ASSERT_FALSE(m_ownFiles.empty()) << "the scene was made without a folder of its own";
  irr::io::IFileSystem* files = m_device->getFileSystem();
  std::string text;
  {
    irr::io::IReadFile* in = files->createAndOpenFile(name.c_str());
    ASSERT_NE(in, nullptr) << name << " is not in the archive";
    text.resize(static_cast<std::size_t>(in->getSize()));
    in->read(text.data(), static_cast<irr::u32>(text.size()));
    in->drop();
  }
  std::size_t replaced = 0;
  // The search goes on behind the inserted text, so a replacement that contains the searched text
  // is not replaced again.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
    ++replaced;
  }
  ASSERT_GT(replaced, 0u) << "\"" << from << "\" is not in " << name;
  std::ofstream(m_ownFiles / name, std::ios::binary) << text;
  // The folder's file list is read when it is added: (re)add it, searched before the archive.
  const std::string folder = m_ownFiles.string() + "/";
  files->removeFileArchive(folder.c_str());
  ASSERT_TRUE(files->addFileArchive(folder.c_str(), true, true, irr::io::EFAT_FOLDER));
  // The folder was added last and moves by a relative amount: with 3 archives it goes from index 2
  // by -2 to index 0.
  files->moveFileArchive(files->getFileArchiveCount() - 1,
                         -static_cast<irr::s32>(files->getFileArchiveCount() - 1));
}

TempFolder::TempFolder()
{
  // mkdtemp fills in the six X characters in place, so it needs a writable string.
  std::string pattern = (std::filesystem::temp_directory_path() / "render3d-XXXXXX").string();
  if (!mkdtemp(pattern.data()))
    ADD_FAILURE() << "no temporary folder";
  m_path = pattern;
}

TempFolder::~TempFolder()
{
  std::error_code ec;
  // The error code keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(m_path, ec);
}

} // namespace render3dtest
