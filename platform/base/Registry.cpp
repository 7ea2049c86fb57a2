/*
 * Keeps a Windows-style registry in one text file and offers the Reg* calls and the profile
 * settings over it. The file is parsed into a tree of keys below four roots, shared by the whole
 * process behind one mutex. A handle stores a root, the key names and the granted access, never a
 * pointer into the tree, so it outlives a reload. Reading calls reload the tree only when the file
 * on disk differs from the one last read. Changing calls take a lock file, reread the store, apply
 * a callback to the fresh tree and write the whole file back. The profile functions hold no lock
 * themselves and go through the public Reg* calls.
 */
#include "platform/base/Registry.h"

#include "platform/base/AtomicFile.h"

#include "platform/base/Path.h"
#include "platform/base/WinError.h"

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <fcntl.h>
#include <functional>
#include <locale.h>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <wctype.h>

namespace platform {
namespace {

constexpr int kRootCount = 4;
// The order is fixed: index i belongs to the predefined handle 0x80000000 + i in ResolveHandle,
// and to roots_[i]. The names are also the first part of each key path in the file, so renaming
// one makes the keys saved under it unreadable.
const char* const kRootNames[kRootCount] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE",
                                            "HKEY_USERS"};
// Both limits count characters, not bytes.
constexpr size_t kMaxKeyNameLength = 255;
constexpr size_t kMaxValueNameLength = 16383;

// Case folding for key and value names, independent of the program's locale.
std::wstring Fold(std::wstring_view text)
{
  // The locale is created once and kept for the life of the process. When the system has no
  // C.UTF-8, the fallback below follows the program's current locale.
  static locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  std::wstring out(text);
  for (wchar_t& c : out)
    c = utf8 ? static_cast<wchar_t>(towupper_l(static_cast<wint_t>(c), utf8))
             : static_cast<wchar_t>(std::towupper(c));
  return out;
}

bool IsStringType(DWORD type)
{
  return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

// The data is kept as raw bytes exactly as the caller gave them, so a string's terminator is
// present only if the caller counted it in the size.
struct Value {
  std::wstring name;
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
};

struct Key {
  std::wstring name;
  // Kept in order of first writing, which is the order RegEnumValueW reports. Growing or erasing
  // moves the elements, so a Value pointer is good only until the next change.
  std::vector<Value> values;
  // By folded name, so enumeration is alphabetical without regard to case.
  std::map<std::wstring, std::unique_ptr<Key>> children;

  // Folds both sides and compares one by one. An empty name is an ordinary entry here: it is the
  // key's default value. The pointer returned points into `values`.
  Value* FindValue(std::wstring_view valueName)
  {
    const std::wstring folded = Fold(valueName);
    for (Value& v : values)
      if (Fold(v.name) == folded)
        return &v;
    return nullptr;
  }
  Key* Child(std::wstring_view childName)
  {
    auto it = children.find(Fold(childName));
    return it == children.end() ? nullptr : it->second.get();
  }
};

// A key as an open handle names it: a root and the folded names below it.
struct KeyPath {
  // An index into kRootNames and roots_.
  int root = 0;
  std::vector<std::wstring> names; // as given (folded on look-up)
};

// What a handle number stands for. The path is walked again on each use, so a key that was deleted
// in the meantime is noticed instead of leaving a dangling pointer.
struct OpenKey {
  KeyPath path;
  REGSAM access = 0;
};

// ---- text encoding of the store file ----

std::string Escape(const std::string& utf8)
{
  // The fields of a line are separated by blanks, so an empty text would vanish and shift the
  // fields after it; "-" holds its place. A text that really is "-" is therefore written as "%2D".
  if (utf8.empty())
    return "-";
  if (utf8 == "-")
    return "%2D";
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : utf8) {
    // Blanks, control characters, '%' and bytes outside ASCII are written as % and two hex digits,
    // so a field never holds a blank or a line end. "a b%" becomes "a%20b%25".
    if (c > 0x20 && c < 0x7F && c != '%') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

int HexDigit(char c)
{
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

// The reverse of Escape. False for a '%' without two hex digits after it; `out` then holds the
// part decoded so far and must not be used.
bool Unescape(const std::string& text, std::string& out)
{
  out.clear();
  if (text == "-")
    return true;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Both digits must exist: in "%41" the '%' is at 0 and 0 + 2 is still below the size 3, while
    // "%4" is refused.
    if (i + 2 >= text.size())
      return false;
    const int hi = HexDigit(text[i + 1]);
    const int lo = HexDigit(text[i + 2]);
    if (hi < 0 || lo < 0)
      return false;
    // "%41" gives 4 * 16 + 1 = 65, the letter A.
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return true;
}

std::string EscapeWide(const std::wstring& text)
{
  return Escape(PathToUtf8(text));
}

// False only for a broken escape, and `out` is then left as it was.
bool UnescapeWide(const std::string& text, std::wstring& out)
{
  std::string utf8;
  if (!Unescape(text, utf8))
    return false;
  out = PathFromUtf8(utf8);
  return true;
}

// String data is held as WCHAR units; it is written as text when it is whole units.
std::string EncodeData(const Value& v)
{
  std::ostringstream line;
  // Bytes that do not fill whole wchar_t units cannot become text without loss, so such string
  // data falls through to the hex form.
  if (IsStringType(v.type) && v.data.size() % sizeof(wchar_t) == 0) {
    std::wstring text(v.data.size() / sizeof(wchar_t), L'\0');
    std::memcpy(text.data(), v.data.data(), v.data.size());
    // Surrogates and numbers above 0x10FFFF have no valid UTF-8 form, and one such unit sends the
    // whole value to hex. The cast to unsigned makes a negative wchar_t a large number, so it is
    // refused too.
    bool plain = std::all_of(text.begin(), text.end(), [](wchar_t c) {
      return static_cast<std::uint32_t>(c) <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
    });
    if (plain)
      return "s " + Escape(PathToUtf8(text));
  }
  static const char hex[] = "0123456789abcdef";
  // The hex form: the bytes 0A FF become "x 0aff". No bytes at all become "x -", since the reader
  // needs a fourth field on the line.
  std::string out = "x ";
  for (BYTE b : v.data) {
    out += hex[b >> 4];
    out += hex[b & 15];
  }
  if (v.data.empty())
    out += '-';
  return out;
}

// `form` is the letter EncodeData wrote: "s" for escaped text, "x" for hex. Only v.data is set;
// the caller fills in the name and type. On false the data may be partly filled.
bool DecodeData(const std::string& form, const std::string& text, Value& v)
{
  v.data.clear();
  if (form == "s") {
    std::wstring wide;
    if (!UnescapeWide(text, wide))
      return false;
    v.data.resize(wide.size() * sizeof(wchar_t));
    std::memcpy(v.data.data(), wide.data(), v.data.size());
    return true;
  }
  if (form != "x")
    return false;
  if (text == "-")
    return true;
  // Two digits make a byte, so an odd count means a damaged line.
  if (text.size() % 2)
    return false;
  for (size_t i = 0; i < text.size(); i += 2) {
    const int hi = HexDigit(text[i]);
    const int lo = HexDigit(text[i + 1]);
    if (hi < 0 || lo < 0)
      return false;
    v.data.push_back(static_cast<BYTE>(hi * 16 + lo));
  }
  return true;
}

// Writes a key line, then the key's values, then the sub-keys by recursion. The values must come
// before the children, because the reader gives a "val" line to the latest "key" line. The path
// uses the names as first spelled, not the folded ones.
void WriteKey(std::ostringstream& out, const std::string& path, const Key& key)
{
  out << "key " << Escape(path) << '\n';
  for (const Value& v : key.values)
    out << "val " << EscapeWide(v.name) << ' ' << v.type << ' ' << EncodeData(v) << '\n';
  for (const auto& [folded, child] : key.children)
    WriteKey(out, path + "\\" + PathToUtf8(child->name), *child);
}

// Empty parts are dropped, so "\A\\B\" gives A and B, and an empty path gives no names, which
// stands for the starting key itself.
std::vector<std::wstring> SplitPath(std::wstring_view path)
{
  std::vector<std::wstring> names;
  std::wstring current;
  for (wchar_t c : path) {
    if (c == L'\\') {
      if (!current.empty())
        names.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty())
    names.push_back(current);
  return names;
}

// Tells whether the file on disk is still the one that was read: a replaced file shows in the
// inode, one rewritten in place in the size or the modification time.
struct FileId {
  dev_t dev = 0;
  ino_t ino = 0;
  // -1 cannot be the size of a real file and marks "no file was there".
  off_t size = -1;
  timespec mtime{};
  bool operator==(const FileId& o) const
  {
    return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
           mtime.tv_nsec == o.mtime.tv_nsec;
  }
};

FileId IdOf(const struct stat& st)
{
  FileId id;
  id.dev = st.st_dev;
  id.ino = st.st_ino;
  id.size = st.st_size;
  id.mtime = st.st_mtim;
  return id;
}

// ---- the store ----

class Store {
public:
  // Built on first use and destroyed at the orderly end of the process, when the destructor forces
  // the last change to disk.
  static Store& Instance()
  {
    static Store store;
    return store;
  }
  // At the process's end; a thread still inside a call keeps the store, and the kernel's
  // writeback takes the last change to disk then.
  ~Store()
  {
    std::unique_lock<std::mutex> guard(mutex, std::try_to_lock);
    if (guard.owns_lock())
      SyncLocked();
  }

  // Guards the tree, the handle table and the file state. It is not recursive, so code holding it
  // must not call a public Reg* function.
  std::mutex mutex;

  // Brings the in-memory keys up to date with the file (call with the mutex held).
  void RefreshLocked()
  {
    const std::string path = RegistryFilePath();
    struct stat st;
    // With no file and a recorded size of -1 the tree is already the empty store, so nothing is
    // reloaded. Any other recorded size means the file has gone since, and its keys must be
    // dropped.
    if (::stat(path.c_str(), &st) != 0) {
      if (!loaded_ || path != loadedPath_ || loadedId_.size != -1)
        Load(path);
      return;
    }
    // The path is compared as well because it is worked out from the environment on each call and
    // may have changed. Loading replaces the tree and invalidates earlier Key pointers.
    if (!loaded_ || path != loadedPath_ || !(IdOf(st) == loadedId_))
      Load(path);
  }

  // One locked read-modify-write. The change returns ERROR_SUCCESS to commit; `changed`
  // tells whether there is anything to write.
  LSTATUS Modify(const std::function<LSTATUS(bool& changed)>& change)
  {
    // Called with the mutex held: the mutex keeps out other threads, the lock file other
    // processes. A callback must find its keys anew inside, since Load rebuilds the tree, and must
    // return its errors before altering anything, because an error status does not undo what it
    // did in memory.
    const std::string path = RegistryFilePath();
    MakeParentFolder(path);
    // The lock is on a file beside the store, so it can be taken even before the store exists.
    const int lock = ::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock < 0)
      return ERROR_CANTWRITE;
    // A signal can interrupt the wait, which is then started again.
    while (::flock(lock, LOCK_EX) != 0 && errno == EINTR) {
    }
    // Reread under the lock without looking at the file's identity, so the change is applied to
    // what another process wrote last and does not overwrite it with an older tree.
    if (!Load(path)) {
      // A store that is there but cannot be read is not an empty one: no change is written over it.
      ::close(lock);
      return ERROR_CANTREAD;
    }
    bool changed = false;
    LSTATUS status = change(changed);
    if (status == ERROR_SUCCESS && changed && !Save(path)) {
      status = ERROR_CANTWRITE;
      // The tree already holds the change that could not be written; rereading the file takes it
      // out again, so later reads do not show it.
      Load(path);
    }
    ::close(lock); // releases the lock
    return status;
  }

  // Walks from the root down one name at a time, without regard to case. Null when the root index
  // is out of range or a name is missing; with no names it is the root itself. The pointer lasts
  // until the next Load.
  Key* Find(const KeyPath& path)
  {
    if (path.root < 0 || path.root >= kRootCount)
      return nullptr;
    Key* key = &roots_[path.root];
    for (const std::wstring& name : path.names) {
      key = key->Child(name);
      if (!key)
        return nullptr;
    }
    return key;
  }

  FILETIME LastWriteTime() const
  {
    // FILETIME counts 100-nanosecond ticks from 1601, and 11644473600 is the number of seconds
    // from then to 1970. One second adds 10000000 ticks, and 250 nanoseconds add 2. The time is
    // that of the store file, so all keys report the same one.
    const ULONGLONG ticks = (static_cast<ULONGLONG>(loadedId_.mtime.tv_sec) + 11644473600ull) * 10000000ull +
                            static_cast<ULONGLONG>(loadedId_.mtime.tv_nsec) / 100;
    FILETIME ft;
    ft.dwLowDateTime = static_cast<DWORD>(ticks);
    ft.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    return ft;
  }

  // Forces the last changes to disk (RegFlushKey, and the process's orderly end); a failure
  // keeps them due for the next flush.
  bool SyncLocked()
  {
    if (unsynced_.empty())
      return true;
    // A file removed since (a test's folder, a store moved away) has nothing left to force.
    if (!SyncCommittedFile(unsynced_) && GetLastError() != ERROR_FILE_NOT_FOUND &&
        GetLastError() != ERROR_PATH_NOT_FOUND)
      return false;
    unsynced_.clear();
    return true;
  }

  // Makes the next refresh or change read the file again. Open handles and a change still due for
  // flushing are kept.
  void Forget()
  {
    loaded_ = false;
    loadedPath_.clear();
  }

  // Open handles.
  HKEY AddHandle(const OpenKey& key)
  {
    const UINT_PTR value = nextHandle_;
    // Numbers only go up and are not reused after closing, so a stale handle stays unknown instead
    // of naming somebody else's key.
    nextHandle_ += 4;
    handles_[value] = key;
    return reinterpret_cast<HKEY>(value);
  }
  bool RemoveHandle(HKEY key) { return handles_.erase(reinterpret_cast<UINT_PTR>(key)) != 0; }
  // The pointer refers to the table entry, so it must not be kept past RemoveHandle.
  const OpenKey* Handle(HKEY key) const
  {
    auto it = handles_.find(reinterpret_cast<UINT_PTR>(key));
    return it == handles_.end() ? nullptr : &it->second;
  }

private:
  // Drops the whole tree, and with it each Key that a pointer may still refer to. The roots come
  // back empty but named.
  void Clear()
  {
    for (int i = 0; i < kRootCount; ++i) {
      roots_[i] = Key{};
      roots_[i].name = PathFromUtf8(kRootNames[i]);
    }
  }

  // Reads the file into the keys; false when it exists but cannot be read whole (the keys then
  // hold what could be read). A missing file is an empty store.
  bool Load(const std::string& path)
  {
    Clear();
    loaded_ = true;
    loadedPath_ = path;
    // Reset first, so a file that cannot be opened leaves the "no file" mark behind.
    loadedId_ = FileId{};
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
      return errno == ENOENT;
    struct stat st;
    // Taken from the open descriptor and not from the path, so the identity belongs to the file
    // whose bytes are read, even if another one takes its place meanwhile.
    if (::fstat(fd, &st) == 0)
      loadedId_ = IdOf(st);
    std::string text;
    char buffer[65536];
    bool whole = true;
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR)
        continue;
      // 0 is the end of the file; a negative count is a real error, and the text is then
      // incomplete.
      if (n <= 0) {
        whole = n == 0;
        break;
      }
      text.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    Parse(text);
    return whole;
  }

  void Parse(const std::string& text)
  {
    std::istringstream in(text);
    std::string line;
    Key* current = nullptr;
    // Lines with another tag, such as the header, are passed over. A key line that cannot be read
    // sets `current` to null, so the values after it are dropped rather than added to the key
    // before.
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      std::string tag;
      fields >> tag;
      if (tag == "key") {
        std::string escaped;
        fields >> escaped;
        current = ParseKeyPath(escaped);
      } else if (tag == "val" && current) {
        ParseValue(fields, *current);
      }
    }
  }

  Key* ParseKeyPath(const std::string& escaped)
  {
    std::wstring path;
    if (!UnescapeWide(escaped, path))
      return nullptr;
    std::vector<std::wstring> names = SplitPath(path);
    if (names.empty())
      return nullptr;
    // The first name must be one of the four roots, in any case of letters.
    int root = -1;
    for (int i = 0; i < kRootCount; ++i)
      if (Fold(names[0]) == Fold(PathFromUtf8(kRootNames[i])))
        root = i;
    if (root < 0)
      return nullptr;
    Key* key = &roots_[root];
    // Keys on the way that have no line of their own yet are created, so the order of the key
    // lines does not matter.
    for (size_t i = 1; i < names.size(); ++i)
      key = EnsureChild(*key, names[i]);
    return key;
  }

  static void ParseValue(std::istringstream& fields, Key& key)
  {
    std::string name, form, data;
    DWORD type = 0;
    // A line with a missing field or a type that is not a number is skipped, and the rest of the
    // file is still read.
    if (!(fields >> name >> type >> form >> data))
      return;
    Value v;
    v.type = type;
    if (!UnescapeWide(name, v.name) || !DecodeData(form, data, v))
      return;
    // When a name appears twice under a key, the later line wins and the value keeps its first
    // place in the order.
    if (Value* existing = key.FindValue(v.name))
      *existing = std::move(v);
    else
      key.values.push_back(std::move(v));
  }

public:
  // Gives the child, adding it when absent. An existing child keeps its first spelling: asking for
  // "FONTS" after "Fonts" returns the same key, still named "Fonts". The caller reports the
  // change; nothing is written here.
  static Key* EnsureChild(Key& parent, const std::wstring& name)
  {
    auto& slot = parent.children[Fold(name)];
    if (!slot) {
      slot = std::make_unique<Key>();
      slot->name = name;
    }
    return slot.get();
  }

private:
  static void MakeParentFolder(const std::string& path)
  {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0)
      return;
    std::string folder = path.substr(0, slash);
    // Makes each folder from the top down: for "/a/b/registry.dat" first "/a", then "/a/b".
    // Starting at 1 skips the leading slash. Results are ignored because the folders usually
    // exist; a real failure shows when the lock file cannot be opened.
    for (size_t i = 1; i <= folder.size(); ++i) {
      if (i == folder.size() || folder[i] == '/')
        ::mkdir(folder.substr(0, i).c_str(), 0700);
    }
  }

  // Writes the four roots and everything below them, so the tree must be freshly loaded. Modify
  // calls it with the lock file held.
  bool Save(const std::string& path)
  {
    std::ostringstream out;
    out << "VELMORA-REGISTRY 1\n";
    for (int i = 0; i < kRootCount; ++i)
      WriteKey(out, kRootNames[i], roots_[i]);
    const std::string text = out.str();
    AtomicFile file;
    if (!file.Open(path, 0600) || !file.Write(text) || !file.CommitLazily())
      return false;
    // One file's lazy change is remembered at a time: an earlier file's is forced first, so a
    // flush or the store's end never leaves it behind.
    if (unsynced_ != path)
      SyncLocked();
    unsynced_ = path;
    struct stat st;
    // Recording the identity of the file just written keeps the next refresh from rereading our
    // own change. If stat fails, the old identity stays and the next call simply reloads.
    if (::stat(path.c_str(), &st) == 0)
      loadedId_ = IdOf(st);
    return true;
  }

  Key roots_[kRootCount];
  bool loaded_ = false;
  std::string loadedPath_;
  // The state of the file the tree was read from or written to, compared in RefreshLocked.
  FileId loadedId_;
  // The file of the last change while that change may not be on disk yet.
  std::string unsynced_;
  std::unordered_map<UINT_PTR, OpenKey> handles_;
  UINT_PTR nextHandle_ = 0x20000;
};

// The open key behind a handle: a predefined root or a handle of the table.
bool ResolveHandle(Store& store, HKEY handle, OpenKey& out)
{
  const auto value = reinterpret_cast<UINT_PTR>(handle);
  for (int i = 0; i < kRootCount; ++i) {
    // The predefined handles are 32-bit numbers widened with their sign: where pointers have 64
    // bits, 0x80000001 becomes 0xFFFFFFFF80000001. Widening without the sign would not match the
    // constants callers pass.
    const auto rootValue =
        static_cast<UINT_PTR>(static_cast<LONG_PTR>(static_cast<LONG>(0x80000000u + static_cast<DWORD>(i))));
    if (value == rootValue) {
      out.path.root = i;
      out.path.names.clear();
      out.access = KEY_ALL_ACCESS;
      return true;
    }
  }
  const OpenKey* open = store.Handle(handle);
  if (!open)
    return false;
  // Copied, so the result does not depend on the table entry staying there.
  out = *open;
  return true;
}

// Resolves the handle and brings the store up to date; the key itself, or an error.
LSTATUS Begin(Store& store, HKEY handle, OpenKey& open, Key*& key)
{
  // Needs the store's mutex held. An unknown handle is told apart from a known one whose key is
  // gone: the first gives ERROR_INVALID_HANDLE, the second ERROR_KEY_DELETED.
  if (!ResolveHandle(store, handle, open))
    return ERROR_INVALID_HANDLE;
  store.RefreshLocked();
  key = store.Find(open.path);
  return key ? ERROR_SUCCESS : ERROR_KEY_DELETED;
}

bool ValidSubKey(const std::vector<std::wstring>& names)
{
  return std::all_of(names.begin(), names.end(),
                     [](const std::wstring& n) { return n.size() <= kMaxKeyNameLength; });
}

// A null or empty sub-key names the base key itself. The names are only appended; whether the key
// exists is for Find to say.
KeyPath Join(const KeyPath& base, LPCWSTR subKey)
{
  KeyPath path = base;
  if (subKey)
    for (std::wstring& name : SplitPath(subKey))
      path.names.push_back(std::move(name));
  return path;
}

// A null name and an empty one both mean the default value.
std::wstring NameOf(LPCWSTR valueName)
{
  return valueName ? std::wstring(valueName) : std::wstring();
}

// The store locked for one call, with the key behind a handle resolved and brought up to date.
// `status` is the call's error when the handle is unknown, the key deleted or `need` not granted.
struct KeyAccess {
  // `node` and `open` may be used only while this object lives, since it holds the mutex. `need` 0
  // asks for no particular right; otherwise one shared bit is enough.
  KeyAccess(HKEY handle, REGSAM need) : guard(store.mutex)
  {
    status = Begin(store, handle, open, node);
    if (status == ERROR_SUCCESS && need && !(open.access & need))
      status = ERROR_ACCESS_DENIED;
  }
  // Must stay declared before `guard`: members are initialised in this order, and the guard locks
  // the store's mutex.
  Store& store = Store::Instance();
  std::lock_guard<std::mutex> guard;
  OpenKey open;
  Key* node = nullptr;
  LSTATUS status = ERROR_SUCCESS;
};

// One locked change of the values of the key behind a handle opened with KEY_SET_VALUE.
LSTATUS ChangeValues(HKEY handle, const std::function<LSTATUS(Key& node, bool& changed)>& change)
{
  Store& store = Store::Instance();
  std::lock_guard<std::mutex> guard(store.mutex);
  OpenKey open;
  // No refresh is needed before the change, because Modify rereads the file. Handle and access are
  // checked first, so a refused call does not touch the disk.
  if (!ResolveHandle(store, handle, open))
    return ERROR_INVALID_HANDLE;
  if (!(open.access & KEY_SET_VALUE))
    return ERROR_ACCESS_DENIED;
  return store.Modify([&](bool& changed) -> LSTATUS {
    Key* node = store.Find(open.path);
    return node ? change(*node, changed) : ERROR_KEY_DELETED;
  });
}

// Copies value data to a caller's buffer; a short buffer gets ERROR_MORE_DATA and the size needed.
LSTATUS CopyData(const std::vector<BYTE>& bytes, LPBYTE data, LPDWORD size)
{
  // With null `data` this is a size query: it succeeds and gives the size. With 12 bytes to copy
  // and *size 8, nothing is copied, *size becomes 12 and ERROR_MORE_DATA is returned. A caller
  // passing `data` must pass `size` too.
  const auto needed = static_cast<DWORD>(bytes.size());
  if (data && *size < needed) {
    *size = needed;
    return ERROR_MORE_DATA;
  }
  if (data && needed)
    std::memcpy(data, bytes.data(), needed);
  if (size)
    *size = needed;
  return ERROR_SUCCESS;
}

// Copies a name with its terminator; `length` is the buffer's size in, the name's length out.
LSTATUS CopyName(const std::wstring& text, LPWSTR name, LPDWORD length)
{
  // "Font" needs a length of 5 on input and gets 4 back. When the buffer is too short, neither it
  // nor *length is changed.
  if (text.size() + 1 > *length)
    return ERROR_MORE_DATA;
  std::wmemcpy(name, text.c_str(), text.size() + 1);
  *length = static_cast<DWORD>(text.size());
  return ERROR_SUCCESS;
}

// Keys have no class: an empty class string and length.
void ClearClass(LPWSTR keyClass, LPDWORD classLength)
{
  if (keyClass && classLength && *classLength > 0)
    keyClass[0] = L'\0';
  if (classLength)
    *classLength = 0;
}

} // namespace

std::string RegistryFilePath()
{
  // Worked out anew on each call: the override first, then XDG_CONFIG_HOME if it is an absolute
  // path, then HOME, and /tmp last. A variable that is set but empty counts as not set.
  if (const char* over = std::getenv("VELMORA_REGISTRY_FILE"); over && *over)
    return over;
  std::string config;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/')
    config = xdg;
  else if (const char* home = std::getenv("HOME"); home && *home)
    config = std::string(home) + "/.config";
  else
    config = "/tmp";
  return config + "/velmora/registry.dat";
}

void RegistryReloadForTest()
{
  Store& store = Store::Instance();
  std::lock_guard<std::mutex> guard(store.mutex);
  store.Forget();
}

} // namespace platform

using platform::Store;

LSTATUS RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD, REGSAM access, PHKEY result)
{
  if (!result)
    return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  platform::KeyAccess base(key, 0);
  if (base.status != ERROR_SUCCESS)
    return base.status;
  // The requested access is kept with the new handle, and later calls test it there. A null
  // sub-key opens the same key again under a new handle.
  platform::OpenKey opened{platform::Join(base.open.path, subKey), access};
  if (!base.store.Find(opened.path))
    return ERROR_FILE_NOT_FOUND;
  *result = base.store.AddHandle(opened);
  return ERROR_SUCCESS;
}

LSTATUS RegOpenKeyW(HKEY key, LPCWSTR subKey, PHKEY result)
{
  return RegOpenKeyExW(key, subKey, 0, KEY_ALL_ACCESS, result);
}

LSTATUS RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD, LPWSTR, DWORD, REGSAM access,
                        const SECURITY_ATTRIBUTES*, PHKEY result, LPDWORD disposition)
{
  if (!result || !subKey)
    return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  platform::KeyAccess base(key, 0);
  if (base.status != ERROR_SUCCESS)
    return base.status;
  Store& store = base.store;
  const platform::OpenKey& open = base.open;
  platform::OpenKey created{platform::Join(open.path, subKey), access};
  if (!platform::ValidSubKey(created.path.names))
    return ERROR_INVALID_PARAMETER;
  DWORD how = REG_OPENED_EXISTING_KEY;
  // An existing key is only opened, without taking the lock file or writing.
  if (!store.Find(created.path)) {
    if (!(open.access & KEY_CREATE_SUB_KEY))
      return ERROR_ACCESS_DENIED;
    LSTATUS status = store.Modify([&](bool& changed) -> LSTATUS {
      // Found again because Modify has just replaced the tree; the pointer in `base` is no longer
      // valid here.
      platform::Key* node = store.Find(open.path);
      if (!node)
        return ERROR_KEY_DELETED;
      // Starts below the key of the handle: with one name behind the handle and the sub-key "A\B",
      // it handles positions 1 and 2. If another process has created them in the meantime, nothing
      // is changed or written and the result is still "opened existing".
      for (size_t i = open.path.names.size(); i < created.path.names.size(); ++i) {
        if (!node->Child(created.path.names[i])) {
          changed = true;
          how = REG_CREATED_NEW_KEY;
        }
        node = Store::EnsureChild(*node, created.path.names[i]);
      }
      return ERROR_SUCCESS;
    });
    if (status != ERROR_SUCCESS)
      return status;
  }
  if (disposition)
    *disposition = how;
  *result = store.AddHandle(created);
  return ERROR_SUCCESS;
}

LSTATUS RegCreateKeyW(HKEY key, LPCWSTR subKey, PHKEY result)
{
  return RegCreateKeyExW(key, subKey ? subKey : L"", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, result, nullptr);
}

LSTATUS RegCloseKey(HKEY key)
{
  Store& store = Store::Instance();
  std::lock_guard<std::mutex> guard(store.mutex);
  platform::OpenKey open;
  if (!platform::ResolveHandle(store, key, open))
    return ERROR_INVALID_HANDLE;
  // A predefined root is not in the table, so closing it removes nothing and still succeeds.
  store.RemoveHandle(key);
  return ERROR_SUCCESS;
}

LSTATUS RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD size)
{
  // Null data is accepted only with size 0, which stores an empty value.
  if (!data && size)
    return ERROR_NOACCESS;
  const std::wstring name = platform::NameOf(valueName);
  if (name.size() > platform::kMaxValueNameLength)
    return ERROR_INVALID_PARAMETER;
  return platform::ChangeValues(key, [&](platform::Key& node, bool& changed) -> LSTATUS {
    platform::Value* v = node.FindValue(name);
    if (!v) {
      node.values.push_back(platform::Value{name, type, {}});
      // The pointer is taken after push_back, which may have moved the elements.
      v = &node.values.back();
    }
    v->type = type;
    // An existing value is replaced as a whole, its type included, and the store is written even
    // when the new data is the same.
    v->data.assign(data, data + size);
    changed = true;
    return ERROR_SUCCESS;
  });
}

LSTATUS RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size)
{
  if (data && !size)
    return ERROR_INVALID_PARAMETER;
  platform::KeyAccess access(key, KEY_QUERY_VALUE);
  if (access.status != ERROR_SUCCESS)
    return access.status;
  const platform::Value* v = access.node->FindValue(platform::NameOf(valueName));
  if (!v)
    return ERROR_FILE_NOT_FOUND;
  // The type is given even when the buffer turns out too short, so a caller can read type and size
  // in one call.
  if (type)
    *type = v->type;
  return platform::CopyData(v->data, data, size);
}

LSTATUS RegDeleteValueW(HKEY key, LPCWSTR valueName)
{
  const std::wstring name = platform::NameOf(valueName);
  return platform::ChangeValues(key, [&](platform::Key& node, bool& changed) -> LSTATUS {
    const platform::Value* v = node.FindValue(name);
    if (!v)
      return ERROR_FILE_NOT_FOUND;
    // FindValue gives a pointer into the vector; its distance from the first element is the index
    // to erase.
    node.values.erase(node.values.begin() + (v - node.values.data()));
    changed = true;
    return ERROR_SUCCESS;
  });
}

namespace {

// Removes the key at `target` (not a root); with `recursive` false a key with sub-keys
// is refused as Windows refuses it.
LSTATUS DeleteKey(HKEY key, LPCWSTR subKey, bool recursive)
{
  Store& store = Store::Instance();
  std::lock_guard<std::mutex> guard(store.mutex);
  platform::OpenKey open;
  if (!platform::ResolveHandle(store, key, open))
    return ERROR_INVALID_HANDLE;
  const platform::KeyPath target = platform::Join(open.path, subKey);
  return store.Modify([&](bool& changed) -> LSTATUS {
    // Separates a handle whose own key is gone (ERROR_KEY_DELETED) from a sub-key that is not
    // there (ERROR_FILE_NOT_FOUND).
    if (!store.Find(open.path))
      return ERROR_KEY_DELETED;
    platform::Key* node = store.Find(target);
    if (!node)
      return ERROR_FILE_NOT_FOUND;
    // A tree deletion without a sub-key empties the key behind the handle but keeps the key
    // itself, which also makes it usable on a root. An already empty key leads to no write.
    if (recursive && !subKey) {
      changed = !node->values.empty() || !node->children.empty();
      node->values.clear();
      node->children.clear();
      return ERROR_SUCCESS;
    }
    // A root has no parent to be erased from, so it is refused.
    if (target.names.empty() || (!recursive && !node->children.empty()))
      return ERROR_ACCESS_DENIED;
    platform::KeyPath parentPath = target;
    parentPath.names.pop_back();
    platform::Key* parent = store.Find(parentPath);
    // The map owns its children, so this one erase frees the key and everything below it. The
    // parent is there because the target was just found through it.
    parent->children.erase(platform::Fold(target.names.back()));
    changed = true;
    return ERROR_SUCCESS;
  });
}

} // namespace

LSTATUS RegDeleteKeyW(HKEY key, LPCWSTR subKey)
{
  if (!subKey)
    return ERROR_INVALID_PARAMETER;
  return DeleteKey(key, subKey, false);
}

LSTATUS RegDeleteKeyExW(HKEY key, LPCWSTR subKey, REGSAM, DWORD)
{
  return RegDeleteKeyW(key, subKey);
}

LSTATUS RegDeleteTreeW(HKEY key, LPCWSTR subKey)
{
  return DeleteKey(key, subKey, true);
}

LSTATUS RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameLength, LPDWORD, LPWSTR keyClass,
                      LPDWORD classLength, PFILETIME lastWriteTime)
{
  if (!name || !nameLength)
    return ERROR_INVALID_PARAMETER;
  platform::KeyAccess access(key, KEY_ENUMERATE_SUB_KEYS);
  if (access.status != ERROR_SUCCESS)
    return access.status;
  const auto& children = access.node->children;
  if (index >= children.size())
    return ERROR_NO_MORE_ITEMS;
  // The index counts in the order of the folded names, and each call steps from the start of the
  // map. Deleting a key moves the later ones down by one, so a caller that deletes while
  // enumerating should ask for index 0 again or go backwards.
  if (LSTATUS status = platform::CopyName(std::next(children.begin(), index)->second->name, name, nameLength);
      status != ERROR_SUCCESS)
    return status;
  platform::ClearClass(keyClass, classLength);
  if (lastWriteTime)
    *lastWriteTime = access.store.LastWriteTime();
  return ERROR_SUCCESS;
}

LSTATUS RegEnumValueW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameLength, LPDWORD, LPDWORD type,
                      LPBYTE data, LPDWORD dataSize)
{
  if (!name || !nameLength || (data && !dataSize))
    return ERROR_INVALID_PARAMETER;
  platform::KeyAccess access(key, KEY_QUERY_VALUE);
  if (access.status != ERROR_SUCCESS)
    return access.status;
  if (index >= access.node->values.size())
    return ERROR_NO_MORE_ITEMS;
  const platform::Value& v = access.node->values[index];
  // Name and type are already written when the data buffer proves too short; the call then returns
  // ERROR_MORE_DATA with the size needed.
  if (LSTATUS status = platform::CopyName(v.name, name, nameLength); status != ERROR_SUCCESS)
    return status;
  if (type)
    *type = v.type;
  return platform::CopyData(v.data, data, dataSize);
}

LSTATUS RegQueryInfoKeyW(HKEY key, LPWSTR keyClass, LPDWORD classLength, LPDWORD, LPDWORD subKeys,
                         LPDWORD maxSubKeyLength, LPDWORD maxClassLength, LPDWORD values,
                         LPDWORD maxValueNameLength, LPDWORD maxValueLength, LPDWORD securityDescriptor,
                         PFILETIME lastWriteTime)
{
  platform::KeyAccess access(key, 0);
  if (access.status != ERROR_SUCCESS)
    return access.status;
  const platform::Key* node = access.node;
  platform::ClearClass(keyClass, classLength);
  // The greatest name lengths are in characters without the terminator, so a caller adds 1 for its
  // buffer; the greatest data size is in bytes.
  size_t maxKey = 0, maxName = 0, maxData = 0;
  for (const auto& [folded, child] : node->children)
    maxKey = std::max(maxKey, child->name.size());
  for (const platform::Value& v : node->values) {
    maxName = std::max(maxName, v.name.size());
    maxData = std::max(maxData, v.data.size());
  }
  if (subKeys)
    *subKeys = static_cast<DWORD>(node->children.size());
  if (maxSubKeyLength)
    *maxSubKeyLength = static_cast<DWORD>(maxKey);
  if (maxClassLength)
    *maxClassLength = 0;
  if (values)
    *values = static_cast<DWORD>(node->values.size());
  if (maxValueNameLength)
    *maxValueNameLength = static_cast<DWORD>(maxName);
  if (maxValueLength)
    *maxValueLength = static_cast<DWORD>(maxData);
  if (securityDescriptor)
    *securityDescriptor = 0;
  if (lastWriteTime)
    *lastWriteTime = access.store.LastWriteTime();
  return ERROR_SUCCESS;
}

LSTATUS RegFlushKey(HKEY key)
{
  Store& store = Store::Instance();
  std::lock_guard<std::mutex> guard(store.mutex);
  platform::OpenKey open;
  if (!platform::ResolveHandle(store, key, open))
    return ERROR_INVALID_HANDLE;
  // The handle is only checked: what is flushed is the last change of the store file, whichever
  // key it belonged to.
  return store.SyncLocked() ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

// ---- the framework's profile settings ----

namespace platform {
namespace {

std::wstring SectionPath(const std::wstring& registryKey, const std::wstring& appName,
                         const std::wstring& section)
{
  return L"Software\\" + registryKey + L"\\" + appName + L"\\" + section;
}

// Reads a value of the section (the key is not created); false when absent.
bool ReadProfileValue(const std::wstring& path, const std::wstring& entry, DWORD& type,
                      std::vector<BYTE>& data)
{
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
    return false;
  DWORD size = 0;
  // The first call asks for the size only, the second fetches the data. The mutex is free between
  // them, so the value may change; the last resize cuts the buffer when it became shorter.
  LSTATUS status = RegQueryValueExW(key, entry.c_str(), nullptr, &type, nullptr, &size);
  if (status == ERROR_SUCCESS) {
    data.resize(size);
    status = RegQueryValueExW(key, entry.c_str(), nullptr, &type, data.data(), &size);
    data.resize(size);
  }
  RegCloseKey(key);
  return status == ERROR_SUCCESS;
}

bool WriteProfileValue(const std::wstring& path, const std::wstring& entry, DWORD type, const BYTE* data,
                       DWORD size)
{
  HKEY key = nullptr;
  // Creates the section's key with the missing keys above it, so a first write needs no
  // preparation.
  if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_WRITE | KEY_READ, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return false;
  const LSTATUS status = RegSetValueExW(key, entry.c_str(), 0, type, data, size);
  RegCloseKey(key);
  return status == ERROR_SUCCESS;
}

// Deletes a sub-key or a value (by `remove`) of an existing key of the user's settings.
bool DeleteProfileItem(const std::wstring& path, LPCWSTR item, LSTATUS (*remove)(HKEY, LPCWSTR))
{
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
    return false;
  const LSTATUS status = remove(key, item);
  RegCloseKey(key);
  return status == ERROR_SUCCESS;
}

} // namespace

UINT ProfileGetInt(const std::wstring& registryKey, const std::wstring& appName, const std::wstring& section,
                   const std::wstring& entry, int defaultValue)
{
  DWORD type = 0;
  std::vector<BYTE> data;
  // A value of another type or size counts as absent, so the copy below reads exactly one DWORD. A
  // default of -1 comes back as 0xFFFFFFFF.
  if (!ReadProfileValue(SectionPath(registryKey, appName, section), entry, type, data) || type != REG_DWORD ||
      data.size() != sizeof(DWORD))
    return static_cast<UINT>(defaultValue);
  DWORD value = 0;
  std::memcpy(&value, data.data(), sizeof value);
  return value;
}

std::wstring ProfileGetString(const std::wstring& registryKey, const std::wstring& appName,
                              const std::wstring& section, const std::wstring& entry,
                              const std::wstring& defaultValue)
{
  DWORD type = 0;
  std::vector<BYTE> data;
  if (!ReadProfileValue(SectionPath(registryKey, appName, section), entry, type, data) || type != REG_SZ)
    return defaultValue;
  // Bytes beyond the last whole character are ignored: where wchar_t has 4 bytes, 10 bytes give 2
  // characters. The text then ends at its first terminator, if it has one, so stored data without
  // a terminator is read correctly too.
  std::wstring text(data.size() / sizeof(wchar_t), L'\0');
  std::memcpy(text.data(), data.data(), text.size() * sizeof(wchar_t));
  const size_t end = text.find(L'\0');
  if (end != std::wstring::npos)
    text.resize(end);
  return text;
}

bool ProfileGetBinary(const std::wstring& registryKey, const std::wstring& appName,
                      const std::wstring& section, const std::wstring& entry, std::vector<BYTE>& data)
{
  DWORD type = 0;
  std::vector<BYTE> read;
  // The caller's `data` is left as it was when the value is absent or not binary.
  if (!ReadProfileValue(SectionPath(registryKey, appName, section), entry, type, read) || type != REG_BINARY)
    return false;
  data = std::move(read);
  return true;
}

bool ProfileWriteInt(const std::wstring& registryKey, const std::wstring& appName,
                     const std::wstring& section, const std::wstring& entry, int value)
{
  const auto dword = static_cast<DWORD>(value);
  return WriteProfileValue(SectionPath(registryKey, appName, section), entry, REG_DWORD,
                           reinterpret_cast<const BYTE*>(&dword), sizeof dword);
}

bool ProfileWriteString(const std::wstring& registryKey, const std::wstring& appName,
                        const std::wstring& section, LPCWSTR entry, LPCWSTR value)
{
  const std::wstring path = SectionPath(registryKey, appName, section);
  // A null entry deletes the whole section, a null value only that entry. The section is removed
  // with RegDeleteKeyW, so one that has sub-keys is refused and the result is false.
  if (!entry)
    return DeleteProfileItem(L"Software\\" + registryKey + L"\\" + appName, section.c_str(), RegDeleteKeyW);
  if (!value)
    return DeleteProfileItem(path, entry, RegDeleteValueW);
  // The size is in bytes and includes the terminator: "abc" takes 16 bytes where wchar_t has 4.
  const auto bytes = static_cast<DWORD>((std::wcslen(value) + 1) * sizeof(wchar_t));
  return WriteProfileValue(path, entry, REG_SZ, reinterpret_cast<const BYTE*>(value), bytes);
}

bool ProfileWriteBinary(const std::wstring& registryKey, const std::wstring& appName,
                        const std::wstring& section, const std::wstring& entry, const BYTE* data, UINT size)
{
  return WriteProfileValue(SectionPath(registryKey, appName, section), entry, REG_BINARY, data, size);
}

} // namespace platform
