#include "dovrel/tests/support/FakeCanLibraries.h"

#include "platform/base/Module.h"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

std::string BuiltFile(const std::string& name)
{
  return std::string(FAKE_CAN_DIR) + "/" + name + ".so";
}

template <class Fn> Fn Proc(HMODULE module, const char* name)
{
  return platform::FunctionAs<Fn>(GetProcAddress(module, name));
}

} // namespace

const std::vector<std::string>& FakeCanLibraries::AllNames()
{
  static const std::vector<std::string> names{"vcinpl", "usbcan32", "canlib32", "Pcan_usb", "zazivad"};
  return names;
}

FakeCanLibraries::FakeCanLibraries(const std::vector<std::string>& names)
{
  char folder[] = "/tmp/velmora-fakecan-XXXXXX";
  if (::mkdtemp(folder))
    folder_ = folder;
  for (const std::string& name : names)
    Link(name, name);
  // Every library starts from a clean record, whether or not this test places it.
  for (const std::string& name : AllNames())
    if (auto reset = Proc<FakeCanResetFn>(Get(name).module, "fakeCanReset"))
      reset();
}

FakeCanLibraries::~FakeCanLibraries()
{
  for (auto& [name, library] : libraries_)
    FreeLibrary(library.module);
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

CString FakeCanLibraries::Folder() const
{
  return CString(folder_.c_str());
}

void FakeCanLibraries::Link(const std::string& builtName, const std::string& name)
{
  std::error_code ignored;
  std::filesystem::create_symlink(BuiltFile(builtName), folder_ + "/" + name + ".so", ignored);
}

FakeCanLibraries::Library& FakeCanLibraries::Get(const std::string& name)
{
  Library& library = libraries_[name];
  if (!library.module) {
    const std::string path = BuiltFile(name);
    library.module = LoadLibraryA(path.c_str());
    library.set = Proc<FakeCanSetFn>(library.module, "fakeCanSet");
    library.calls = Proc<FakeCanCallsFn>(library.module, "fakeCanCalls");
    library.queue = Proc<FakeCanQueueFn>(library.module, "fakeCanQueue");
  }
  return library;
}

std::string FakeCanLibraries::Calls(const std::string& name)
{
  Library& library = Get(name);
  if (!library.calls)
    return "(library not loaded)";
  std::string text(static_cast<size_t>(library.calls(nullptr, 0)) + 1, '\0');
  library.calls(text.data(), static_cast<int>(text.size()));
  text.pop_back();
  return text;
}

void FakeCanLibraries::Set(const std::string& name, const char* knob, long long value)
{
  if (Library& library = Get(name); library.set)
    library.set(knob, value);
}

void FakeCanLibraries::Queue(const std::string& name, const void* record, int size)
{
  if (Library& library = Get(name); library.queue)
    library.queue(record, size);
}
