/*
 * Presents the ELF objects of the process as Windows modules, each identified by the base address
 * of its mapping, and keeps the strings and resources that modules register at run time. A library
 * name is first checked against the system names, which all stand for this layer, then resolved to
 * a file and handed to dlopen; the way back from a handle to a file goes through the list of
 * loaded objects. The load counts, resources, registration order and resource handle live in one
 * `ModuleTable` guarded by one non-recursive mutex. Code therefore must not hold that mutex while
 * calling a function that locks it, nor around dlopen or dlclose, which run a library's own
 * constructors and destructors.
 */
#include "platform/base/Module.h"

#include "platform/base/Path.h"
#include "platform/base/Registry.h"
#include "platform/base/WinError.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <cwctype>
#include <dirent.h>
#include <dlfcn.h>
#include <link.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

namespace platform {
namespace {

// ---- loaded objects ----

struct LoadedObject {
  HMODULE base = nullptr;
  std::string path;
};

// Every object of the process with its base address and file (the program's file is
// /proc/self/exe's target).
std::vector<LoadedObject> LoadedObjects()
{
  std::vector<LoadedObject> objects;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) -> int {
        // The base is the load address plus the lowest PT_LOAD address rounded down to a page,
        // which matches the base dladdr reports. A program linked at a fixed address has load
        // address 0 and perhaps a lowest segment at 0x400000, so its base is 0x400000, not 0.
        ElfW(Addr) lowest = ~static_cast<ElfW(Addr)>(0);
        for (int i = 0; i < info->dlpi_phnum; ++i)
          if (info->dlpi_phdr[i].p_type == PT_LOAD)
            lowest = std::min(lowest, info->dlpi_phdr[i].p_vaddr & ~static_cast<ElfW(Addr)>(0xFFF));
        // An object without a loadable segment has no base and is skipped; returning 0 continues
        // the iteration, while another value would end it.
        if (lowest == ~static_cast<ElfW(Addr)>(0))
          return 0;
        LoadedObject object;
        object.base = reinterpret_cast<HMODULE>(info->dlpi_addr + lowest);
        object.path = info->dlpi_name ? info->dlpi_name : "";
        static_cast<std::vector<LoadedObject>*>(data)->push_back(object);
        return 0;
      },
      &objects);
  // The program comes first in the iteration and is reported with an empty name, so its path is
  // filled in here.
  if (!objects.empty() && objects.front().path.empty()) {
    char exe[PATH_MAX];
    // readlink writes no terminator, so the string is built from the returned length. On failure
    // the path stays empty and `PathOfModule` finds no file for the program.
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    objects.front().path = n > 0 ? std::string(exe, static_cast<size_t>(n)) : std::string();
  }
  return objects;
}

// Walks the current object list on each call, so an unloaded module yields an empty string. The
// path is resolved through symbolic links to make it comparable with the results of
// `ResolveLibrary`.
std::string PathOfModule(HMODULE module)
{
  for (const LoadedObject& o : LoadedObjects())
    if (o.base == module && !o.path.empty()) {
      char real[PATH_MAX];
      return ::realpath(o.path.c_str(), real) ? std::string(real) : o.path;
    }
  return {};
}

// "/opt/app/tool" gives "/opt/app"; a name without a slash gives ".".
std::string FolderOf(const std::string& path)
{
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// ---- names ----

const wchar_t* const kSystemLibraries[] = {
    L"kernel32", L"advapi32", L"user32",  L"gdi32",  L"shell32", L"version", L"ole32",  L"oleaut32",
    L"comctl32", L"comdlg32", L"shlwapi", L"ws2_32", L"winmm",   L"ntdll",   L"msvcrt", L"kernelbase"};

std::wstring Lower(std::wstring text)
{
  for (wchar_t& c : text)
    c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return text;
}

bool EndsWith(const std::wstring& text, const std::wstring& suffix)
{
  // The size test comes first because the unsigned subtraction would wrap for a text shorter than
  // the suffix.
  return text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The file part of a module name without a ".dll" extension (or trailing dot).
std::wstring StemOf(const std::wstring& file)
{
  // Only the comparison is lower-cased; the stem keeps its case, so "Foo.DLL" becomes "Foo" and
  // "foo." becomes "foo".
  std::wstring stem = file;
  if (EndsWith(Lower(stem), L".dll"))
    stem.resize(stem.size() - 4);
  else if (!stem.empty() && stem.back() == L'.')
    stem.pop_back();
  return stem;
}

// Compares the bare stem without case, so "KERNEL32.DLL" and "kernel32" both match. A name with a
// folder never does and is looked up on disk.
bool IsSystemLibrary(const std::wstring& name)
{
  if (name.find_first_of(L"\\/") != std::wstring::npos)
    return false;
  const std::wstring stem = Lower(StemOf(name));
  return std::any_of(std::begin(kSystemLibraries), std::end(kSystemLibraries),
                     [&](const wchar_t* s) { return stem == s; });
}

// The file names a module name may have on disk, in the order they are tried.
std::vector<std::wstring> CandidateFiles(const std::wstring& file)
{
  // "Plugin.dll" is tried as "libPlugin.so", "Plugin.so" and then "Plugin.dll". A name that is
  // already a shared object's, such as "libm.so.6", is used as it stands.
  const std::wstring lower = Lower(file);
  if (EndsWith(lower, L".so") || lower.find(L".so.") != std::wstring::npos)
    return {file};
  const std::wstring stem = StemOf(file);
  return {L"lib" + stem + L".so", stem + L".so", file};
}

// A file of the folder whose name equals `name` without regard to case.
std::string FindInFolder(const std::string& folder, const std::wstring& name)
{
  // The exact spelling is tried first, which saves reading the folder and gives it precedence over
  // names that differ only in case.
  const std::string exact = folder + "/" + PathToUtf8(name);
  struct stat st;
  if (::stat(exact.c_str(), &st) == 0 && S_ISREG(st.st_mode))
    return exact;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir)
    return {};
  std::string found;
  while (dirent* e = ::readdir(dir)) {
    if (NamesEqualNoCase(PathFromUtf8(e->d_name), name)) {
      const std::string path = folder + "/" + e->d_name;
      // stat follows symbolic links, so a link to a regular file counts, whereas a folder of the
      // same name is passed over and the scan goes on.
      if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        found = path;
        break;
      }
    }
  }
  ::closedir(dir);
  return found;
}

// Returns the folders to search and puts the bare file name in `file`. "plugins\a.dll" gives only
// the mapped "plugins" folder and "a.dll"; a name without a separator gives the program's folder
// and then this layer's, if that is a different one.
std::vector<std::string> SearchFolders(const std::wstring& name, std::wstring& file)
{
  const size_t sep = name.find_last_of(L"\\/");
  if (sep != std::wstring::npos) {
    file = name.substr(sep + 1);
    std::wstring folder = name.substr(0, sep);
    return {MapPath(folder.empty() ? std::wstring(L"/") : folder)};
  }
  file = name;
  std::vector<std::string> folders{FolderOf(PathOfModule(ProgramModule()))};
  const std::string platformFolder = FolderOf(PathOfModule(PlatformModule()));
  if (platformFolder != folders.front())
    folders.push_back(platformFolder);
  return folders;
}

// The shared object a module name stands for; empty when there is none.
std::string ResolveLibrary(const std::wstring& name)
{
  std::wstring file;
  // Folders form the outer loop, so even the last candidate name in the program's folder wins over
  // the first one in this layer's folder.
  for (const std::string& folder : SearchFolders(name, file))
    for (const std::wstring& candidate : CandidateFiles(file)) {
      std::string found = FindInFolder(folder, candidate);
      if (!found.empty()) {
        char real[PATH_MAX];
        return ::realpath(found.c_str(), real) ? std::string(real) : found;
      }
    }
  return {};
}

// ---- the module table ----

struct Resource {
  std::vector<BYTE> bytes;
};

// A resource type or name: a number or an upper-cased text.
struct ResourceId {
  // Either `number` is set and `text` is empty, or `text` is set and `number` is 0; comparing both
  // fields keeps numbered and named ids apart in the map.
  WORD number = 0;
  std::wstring text;
  bool operator<(const ResourceId& o) const { return std::tie(number, text) < std::tie(o.number, o.text); }
  bool operator==(const ResourceId& o) const { return number == o.number && text == o.text; }
};

ResourceId IdOf(LPCWSTR value)
{
  ResourceId id;
  // This test must come first: a numeric id is a small integer stored in the pointer and must not
  // be dereferenced.
  if (IS_INTRESOURCE(value)) {
    id.number = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(value));
  } else if (value[0] == L'#') {
    // "#12" becomes the number 12 and so finds the same resource as the integer id 12.
    id.number = static_cast<WORD>(std::wcstoul(value + 1, nullptr, 10));
  } else {
    id.text = value;
    // Registration and lookup both go through this upper-casing, so "Logo" and "LOGO" are one id.
    for (wchar_t& c : id.text)
      c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
  }
  return id;
}

struct ModuleResources {
  std::map<UINT, std::wstring> strings;
  // The address of each `Resource` is handed out as its HRSRC, so the object must stay in place
  // for as long as it is registered.
  std::map<std::pair<ResourceId, ResourceId>, std::unique_ptr<Resource>> resources;
};

// The methods do not lock; callers hold `mutex` while they use them or touch the fields.
class ModuleTable {
public:
  static ModuleTable& Instance()
  {
    // Created on first use, so a static constructor may register resources whatever the
    // initialization order.
    static ModuleTable table;
    return table;
  }

  std::mutex mutex;
  // dlopen handles of LoadLibrary calls not yet freed, per module.
  std::map<HMODULE, std::vector<void*>> loaded;
  // Resources per module, and the order in which modules registered them.
  std::map<HMODULE, ModuleResources> resources;
  std::vector<HMODULE> registrationOrder;
  // Null means that none was set, and the program's module serves instead.
  HINSTANCE resourceHandle = nullptr;

  ModuleResources& ResourcesOf(HMODULE module)
  {
    // The check must precede `operator[]`, which creates the entry. This way each module enters
    // `registrationOrder` once, when its first strings or resources arrive.
    if (!resources.count(module))
      registrationOrder.push_back(module);
    return resources[module];
  }

  // Lists the resource handle, the program and then the registered modules, without repeats. With
  // B as resource handle, program P and registration order A, P, B, the result is B, P, A.
  std::vector<HINSTANCE> SearchOrderLocked() const
  {
    std::vector<HINSTANCE> order;
    const auto add = [&](HINSTANCE m) {
      if (m && std::find(order.begin(), order.end(), m) == order.end())
        order.push_back(m);
    };
    add(resourceHandle);
    add(ProgramModule());
    for (HMODULE m : registrationOrder)
      add(m);
    return order;
  }
};

HMODULE Actual(HMODULE module)
{
  return module ? module : ProgramModule();
}

// Functions of the layer that the system's code looks up by name in a system library.
struct Export {
  const char* name;
  FARPROC address;
};
// `GetProcAddress` consults this table for names that dlsym does not find in this layer. The cast
// through `void (*)()` is the form GCC accepts without a function type warning.
const Export kExports[] = {
    {"RegDeleteKeyExW", reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&RegDeleteKeyExW))},
    {"RegDeleteKeyW", reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&RegDeleteKeyW))},
    {"RegDeleteTreeW", reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&RegDeleteTreeW))},
};

FARPROC Lookup(void* handle, LPCSTR name)
{
  dlerror();
  return reinterpret_cast<FARPROC>(dlsym(handle, name));
}

} // namespace

// Gives the base of the loaded object that contains the address, or null when the address belongs
// to none.
HMODULE ModuleOfAddress(const void* address)
{
  Dl_info info{};
  if (!address || !dladdr(address, &info) || !info.dli_fbase)
    return nullptr;
  return static_cast<HMODULE>(info.dli_fbase);
}

HMODULE ProgramModule()
{
  // Computed once; the program stays mapped at the same base for the life of the process.
  static const HMODULE program = [] {
    std::vector<LoadedObject> objects = LoadedObjects();
    return objects.empty() ? nullptr : objects.front().base;
  }();
  return program;
}

HMODULE PlatformModule()
{
  // Takes the object that contains this layer's own code. If the layer is linked into the program
  // itself, this equals `ProgramModule`.
  static const HMODULE platform = ModuleOfAddress(reinterpret_cast<const void*>(&ProgramModule));
  return platform;
}

void RegisterModuleStrings(HINSTANCE module, const std::map<UINT, std::wstring>& strings)
{
  ModuleTable& table = ModuleTable::Instance();
  std::lock_guard<std::mutex> guard(table.mutex);
  ModuleResources& target = table.ResourcesOf(Actual(module));
  // Merges into what the module already has: a repeated id gets the new text and other ids stay.
  for (const auto& [id, text] : strings)
    target.strings[id] = text;
}

void RegisterModuleResource(HINSTANCE module, LPCWSTR type, LPCWSTR name, std::vector<BYTE> bytes)
{
  // `IdOf` would read a null pointer as the number 0, so null is turned away before it.
  if (!type || !name)
    return;
  ModuleTable& table = ModuleTable::Instance();
  std::lock_guard<std::mutex> guard(table.mutex);
  auto& slot = table.ResourcesOf(Actual(module)).resources[{IdOf(type), IdOf(name)}];
  // Registering an id again reuses its `Resource`, so an HRSRC found earlier stays valid and shows
  // the new bytes. Data pointers taken from `LoadResource` before that do not survive the
  // replacement.
  if (!slot)
    slot = std::make_unique<Resource>();
  slot->bytes = std::move(bytes);
}

void UnregisterModuleResources(HINSTANCE module)
{
  ModuleTable& table = ModuleTable::Instance();
  std::lock_guard<std::mutex> guard(table.mutex);
  // Destroys the module's `Resource` objects, so its HRSRC values and data pointers end here. The
  // order list is trimmed as well, to keep it in step with the map.
  table.resources.erase(module);
  auto& order = table.registrationOrder;
  order.erase(std::remove(order.begin(), order.end(), module), order.end());
  if (table.resourceHandle == module)
    table.resourceHandle = nullptr;
}

// The first module in search order that has the id wins; `text` is left unchanged when none has
// it.
bool FindString(UINT id, std::wstring& text)
{
  ModuleTable& table = ModuleTable::Instance();
  std::lock_guard<std::mutex> guard(table.mutex);
  for (HINSTANCE module : table.SearchOrderLocked()) {
    auto res = table.resources.find(module);
    if (res == table.resources.end())
      continue;
    auto it = res->second.strings.find(id);
    if (it != res->second.strings.end()) {
      text = it->second;
      return true;
    }
  }
  return false;
}

// Returns a copy, so the caller can walk it without the lock while other threads register modules.
std::vector<HINSTANCE> ResourceSearchOrder()
{
  ModuleTable& table = ModuleTable::Instance();
  std::lock_guard<std::mutex> guard(table.mutex);
  return table.SearchOrderLocked();
}

} // namespace platform

using platform::ModuleTable;

// ---- libraries ----

HMODULE LoadLibraryExW(LPCWSTR fileName, HANDLE, DWORD)
{
  if (!fileName || !*fileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // System names need no file and are not counted in `loaded`; `FreeLibrary` accepts this module
  // without an entry.
  if (platform::IsSystemLibrary(fileName))
    return platform::PlatformModule();
  const std::string path = platform::ResolveLibrary(fileName);
  if (path.empty()) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  // The mutex is not held here, because the library's static constructors may register resources
  // and would deadlock. RTLD_NOW makes an unresolved function fail the load instead of a later
  // call.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    // dlopen gives no error code, so the message text separates a missing file, which may also be
    // a dependency of the library, from one that cannot be loaded.
    SetLastError(why && std::strstr(why, "No such file") ? ERROR_MOD_NOT_FOUND : ERROR_BAD_EXE_FORMAT);
    return nullptr;
  }
  link_map* map = nullptr;
  HMODULE module = nullptr;
  // `l_ld` points to the dynamic section inside the object's mapping, so looking up that address
  // gives the module's base.
  if (dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map)
    module = platform::ModuleOfAddress(map->l_ld);
  if (!module) {
    dlclose(handle);
    SetLastError(ERROR_BAD_EXE_FORMAT);
    return nullptr;
  }
  ModuleTable& table = ModuleTable::Instance();
  std::lock_guard<std::mutex> guard(table.mutex);
  // One entry per successful call acts as the load count: after three loads, three `FreeLibrary`
  // calls are needed to empty the list.
  table.loaded[module].push_back(handle);
  return module;
}

HMODULE LoadLibraryW(LPCWSTR fileName)
{
  return LoadLibraryExW(fileName, nullptr, 0);
}

HMODULE LoadLibraryA(LPCSTR fileName)
{
  if (!fileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Narrow names are taken as UTF-8.
  return LoadLibraryW(platform::PathFromUtf8(fileName).c_str());
}

BOOL FreeLibrary(HMODULE module)
{
  if (!module) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // These two were not necessarily loaded through `LoadLibraryExW`, so freeing them succeeds
  // without effect.
  if (module == platform::PlatformModule() || module == platform::ProgramModule())
    return TRUE;
  // The entry is removed under the lock, but dlclose runs after its release, since the library's
  // destructors may call `UnregisterModuleResources`.
  void* handle = nullptr;
  bool last = false;
  {
    ModuleTable& table = ModuleTable::Instance();
    std::lock_guard<std::mutex> guard(table.mutex);
    auto it = table.loaded.find(module);
    if (it == table.loaded.end()) {
      SetLastError(ERROR_MOD_NOT_FOUND);
      return FALSE;
    }
    handle = it->second.back();
    it->second.pop_back();
    if (it->second.empty()) {
      table.loaded.erase(it);
      last = true;
    }
  }
  // The path has to be fetched before dlclose; afterwards an unloaded object is no longer in the
  // list.
  const std::string path = last ? platform::PathOfModule(module) : std::string();
  dlclose(handle);
  if (last && !path.empty()) {
    // Forget the module's resources when it really left the process.
    void* still = dlopen(path.c_str(), RTLD_NOLOAD | RTLD_LAZY);
    // RTLD_NOLOAD yields a handle only if the object is still resident, for example as a
    // dependency of another one. That handle adds a reference, which must be given back.
    if (still)
      dlclose(still);
    else
      platform::UnregisterModuleResources(module);
  }
  return TRUE;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR procName)
{
  // Lookup by ordinal is not supported; such a value is a number in the pointer and is refused
  // before it could be read as a string.
  if (!procName || IS_INTRESOURCE(procName)) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  const HMODULE target = module ? module : platform::ProgramModule();
  const std::string path = platform::PathOfModule(target);
  if (path.empty()) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  // For the program, the null name opens the global scope, which also covers the libraries it was
  // linked with. Other modules are reopened without loading, and the reference gained is dropped
  // right after the lookup.
  void* handle = target == platform::ProgramModule() ? dlopen(nullptr, RTLD_LAZY)
                                                     : dlopen(path.c_str(), RTLD_NOLOAD | RTLD_LAZY);
  FARPROC proc = handle ? platform::Lookup(handle, procName) : nullptr;
  if (handle)
    dlclose(handle);
  if (!proc && target == platform::PlatformModule())
    for (const platform::Export& e : platform::kExports)
      if (std::strcmp(e.name, procName) == 0)
        proc = e.address;
  if (!proc)
    SetLastError(ERROR_PROC_NOT_FOUND);
  return proc;
}

// Finds a module that is already loaded, without loading it or adding to its count.
HMODULE GetModuleHandleW(LPCWSTR moduleName)
{
  if (!moduleName)
    return platform::ProgramModule();
  const std::wstring name = moduleName;
  if (platform::IsSystemLibrary(name))
    return platform::PlatformModule();
  const std::string resolved = platform::ResolveLibrary(name);
  std::wstring file;
  platform::SearchFolders(name, file);
  const std::vector<std::wstring> candidates = platform::CandidateFiles(file);
  for (const platform::LoadedObject& o : platform::LoadedObjects()) {
    char real[PATH_MAX];
    const std::string path = ::realpath(o.path.c_str(), real) ? std::string(real) : o.path;
    // `resolved` is the file that `LoadLibraryExW` would open, so equal real paths mean the same
    // module.
    if (!resolved.empty() && path == resolved)
      return o.base;
    // Without a slash, `rfind` returns npos and npos + 1 is 0, so the whole path is taken as the
    // name.
    const std::wstring base = platform::PathFromUtf8(path.substr(path.rfind('/') + 1));
    // A bare name also matches by file name, so "foo" finds a loaded "libfoo.so" from whatever
    // folder. A name with a folder must match by path.
    if (name.find_first_of(L"\\/") == std::wstring::npos)
      for (const std::wstring& c : candidates)
        if (platform::NamesEqualNoCase(base, c))
          return o.base;
  }
  SetLastError(ERROR_MOD_NOT_FOUND);
  return nullptr;
}

HMODULE GetModuleHandleA(LPCSTR moduleName)
{
  return moduleName ? GetModuleHandleW(platform::PathFromUtf8(moduleName).c_str())
                    : platform::ProgramModule();
}

DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size)
{
  const std::string path = platform::PathOfModule(module ? module : platform::ProgramModule());
  if (path.empty()) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  const std::wstring wide = platform::PathFromUtf8(path);
  if (!fileName || size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  // Strictly less, because the terminator needs a place: 9 characters fit a buffer of 10, and 9 is
  // returned.
  if (wide.size() < size) {
    std::wmemcpy(fileName, wide.c_str(), wide.size() + 1);
    return static_cast<DWORD>(wide.size());
  }
  // With 12 characters and a size of 10, 9 are copied and terminated, and the result is 10. A
  // result equal to `size` thus signals truncation.
  std::wmemcpy(fileName, wide.c_str(), size - 1);
  fileName[size - 1] = L'\0';
  SetLastError(ERROR_INSUFFICIENT_BUFFER);
  return size;
}

// The same contract as the wide version, with UTF-8 text and sizes counted in bytes.
DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size)
{
  const std::string path = platform::PathOfModule(module ? module : platform::ProgramModule());
  if (path.empty()) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  if (!fileName || size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  if (path.size() < size) {
    std::memcpy(fileName, path.c_str(), path.size() + 1);
    return static_cast<DWORD>(path.size());
  }
  std::memcpy(fileName, path.c_str(), size - 1);
  fileName[size - 1] = '\0';
  SetLastError(ERROR_INSUFFICIENT_BUFFER);
  return size;
}

// ---- resources ----

int LoadStringW(HINSTANCE module, UINT id, LPWSTR buffer, int bufferMax)
{
  if (!buffer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  ModuleTable& table = ModuleTable::Instance();
  std::lock_guard<std::mutex> guard(table.mutex);
  auto res = table.resources.find(platform::Actual(module));
  const std::wstring* text = nullptr;
  if (res != table.resources.end()) {
    auto it = res->second.strings.find(id);
    if (it != res->second.strings.end())
      text = &it->second;
  }
  // With a size of 0, `buffer` is not a text buffer but the address of a pointer, which receives
  // the stored string itself; the result is its full length.
  if (bufferMax == 0) {
    // The strings are never moved while registered, so the pointer stays valid.
    *reinterpret_cast<LPCWSTR*>(buffer) = text ? text->c_str() : nullptr;
    if (!text)
      SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return text ? static_cast<int>(text->size()) : 0;
  }
  // A negative size writes nothing, while a positive one leaves an empty string behind on failure.
  if (!text || bufferMax < 0) {
    if (bufferMax > 0)
      buffer[0] = L'\0';
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return 0;
  }
  // Reserves one place for the terminator: "Program" with a size of 5 is cut to "Prog" and returns
  // 4, without an error.
  const size_t count = std::min(text->size(), static_cast<size_t>(bufferMax - 1));
  std::wmemcpy(buffer, text->c_str(), count);
  buffer[count] = L'\0';
  return static_cast<int>(count);
}

// The language is ignored. The result is the address of the registered `Resource`, valid until the
// module's resources are unregistered.
HRSRC FindResourceExW(HMODULE module, LPCWSTR type, LPCWSTR name, WORD)
{
  if (!type || !name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  ModuleTable& table = ModuleTable::Instance();
  std::lock_guard<std::mutex> guard(table.mutex);
  auto res = table.resources.find(platform::Actual(module));
  if (res == table.resources.end() || res->second.resources.empty()) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
  }
  const platform::ResourceId typeId = platform::IdOf(type);
  auto it = res->second.resources.find({typeId, platform::IdOf(name)});
  if (it == res->second.resources.end()) {
    // Tells the two failures apart: a type under which the module has some entry means the name is
    // missing, otherwise the type itself is unknown.
    const bool typeKnown = std::any_of(res->second.resources.begin(), res->second.resources.end(),
                                       [&](const auto& entry) { return entry.first.first == typeId; });
    SetLastError(typeKnown ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<HRSRC>(it->second.get());
}

HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type)
{
  // Name and type trade places here: this function takes the name first, `FindResourceExW` the
  // type.
  return FindResourceExW(module, type, name, 0);
}

HGLOBAL LoadResource(HMODULE, HRSRC resource)
{
  if (!resource) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // An empty vector may have a null data pointer, so a resource of size 0 gets the address of this
  // byte; null is left to mean failure.
  static BYTE empty = 0;
  auto* r = reinterpret_cast<platform::Resource*>(resource);
  return r->bytes.empty() ? static_cast<HGLOBAL>(&empty) : static_cast<HGLOBAL>(r->bytes.data());
}

LPVOID LockResource(HGLOBAL resourceData)
{
  // `LoadResource` already returns the address of the bytes, so there is nothing to convert or
  // unlock.
  return resourceData;
}

DWORD SizeofResource(HMODULE, HRSRC resource)
{
  if (!resource) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  // An empty resource also gives 0, but without setting an error.
  return static_cast<DWORD>(reinterpret_cast<platform::Resource*>(resource)->bytes.size());
}

BOOL FreeResource(HGLOBAL)
{
  // FALSE is the success result of this call on Windows; the bytes stay with the module table.
  return FALSE;
}

// ---- the framework's module handles ----

HINSTANCE AfxGetInstanceHandle()
{
  return platform::ProgramModule();
}

HINSTANCE AfxGetResourceHandle()
{
  ModuleTable& table = ModuleTable::Instance();
  std::lock_guard<std::mutex> guard(table.mutex);
  return table.resourceHandle ? table.resourceHandle : platform::ProgramModule();
}

void AfxSetResourceHandle(HINSTANCE module)
{
  ModuleTable& table = ModuleTable::Instance();
  std::lock_guard<std::mutex> guard(table.mutex);
  // The module becomes the first one searched by `FindString` and `AfxFindResourceHandle`; null
  // restores the program as default.
  table.resourceHandle = module;
}

HINSTANCE AfxFindResourceHandle(LPCWSTR name, LPCWSTR type)
{
  for (HINSTANCE module : platform::ResourceSearchOrder()) {
    ModuleTable& table = ModuleTable::Instance();
    // Locked anew for each module, because `ResourceSearchOrder` and `AfxGetResourceHandle` take
    // the same mutex themselves. A module may be unregistered between the steps, hence the fresh
    // lookup.
    std::lock_guard<std::mutex> guard(table.mutex);
    auto res = table.resources.find(module);
    if (res != table.resources.end() && name && type &&
        res->second.resources.count({platform::IdOf(type), platform::IdOf(name)}))
      return module;
  }
  // Also reached when name or type is null, so a result does not prove that the module has the
  // resource.
  return AfxGetResourceHandle();
}
