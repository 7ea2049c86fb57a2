// What the default and custom machine tests share: a scratch folder removed with its files, the
// bytes of a file, and the machine type a machine file names, made as the machine factory makes
// it (a "Custom Machine" file gives a custom machine, a type no creator knows the default
// machine) and then given the file's settings.
#pragma once

#include "pemrin/XMLMachineFile.h"
#include "rigvane/machine/CustomMachine.h"
#include "rigvane/machine/DefaultMachine.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>

namespace custommachinetest {

class ScratchFolder {
public:
  explicit ScratchFolder(const std::string& topic)
      : m_path(std::filesystem::temp_directory_path() / (topic + "_" + std::to_string(::getpid())))
  {
    std::filesystem::remove_all(m_path);
    std::filesystem::create_directories(m_path);
  }
  ~ScratchFolder() { std::filesystem::remove_all(m_path); }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  std::filesystem::path Path(const std::string& name) const { return m_path / name; }
  CString PathText(const std::string& name) const { return CString(Path(name).wstring().c_str()); }

private:
  std::filesystem::path m_path;
};

inline std::string FileBytes(const std::filesystem::path& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Reads a machine file and takes its first machine as the one the record operations address.
inline bool ReadMachineFile(const CString& path, CXMLMachineFile& file)
{
  XMLMachine header;
  return file.ReadFromFile(path) && file.ExtractHeader(header, 0);
}

// Machine classes with the settings of their file, as the factory hands them out.
template <class Custom = CCustomMachine, class Default = CDefaultMachine>
std::unique_ptr<CMachine> MachineFor(CXMLMachineFile& file)
{
  XMLMachine header;
  if (!file.ExtractHeader(header, 0))
    return nullptr;
  std::unique_ptr<CMachine> machine;
  if (header.Type == CCustomMachine::StaticIdentifier())
    machine = std::make_unique<Custom>(header.Name, file);
  else
    machine = std::make_unique<Default>(header.Name, file);
  machine->UpdateParametersFromXML(file);
  return machine;
}

} // namespace custommachinetest
