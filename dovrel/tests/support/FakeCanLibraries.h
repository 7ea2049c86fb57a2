// The stand-in CAN adapter libraries (dovrel/tests/data/FakeCanLibrary.cpp) as a test uses
// them: a folder that holds the chosen ones under their file names, and each library's
// recorder, reached through the same loaded file the link uses.
#pragma once

#include "dovrel/tests/data/FakeCanLibrary.h"
#include "platform/base/String.h"

#include <map>
#include <string>
#include <vector>

class FakeCanLibraries {
public:
  // The five libraries by the file stem the link asks for.
  static const std::vector<std::string>& AllNames();

  // A new folder holding the named libraries (linked from where the build put them).
  explicit FakeCanLibraries(const std::vector<std::string>& names);
  ~FakeCanLibraries();
  FakeCanLibraries(const FakeCanLibraries&) = delete;
  FakeCanLibraries& operator=(const FakeCanLibraries&) = delete;

  CString Folder() const;
  // Places another file of the build under `name` in the folder.
  void Link(const std::string& builtName, const std::string& name);

  // The call record of a library (loaded here even when the folder does not hold it).
  std::string Calls(const std::string& name);
  void Set(const std::string& name, const char* knob, long long value);
  void Queue(const std::string& name, const void* record, int size);

private:
  struct Library {
    HMODULE module = nullptr;
    FakeCanSetFn set = nullptr;
    FakeCanCallsFn calls = nullptr;
    FakeCanQueueFn queue = nullptr;
  };
  Library& Get(const std::string& name);

  std::string folder_;
  std::map<std::string, Library> libraries_;
};
