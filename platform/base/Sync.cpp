#include "platform/base/Sync.h"
#include "platform/base/Thread.h"
#include "platform/base/Utf8.h"
#include "platform/base/WaitLock.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <linux/futex.h>
#include <map>
#include <mutex>
#include <new>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

enum class Kind : std::uint32_t { Event = 1, Mutex = 2, Semaphore = 3 };

// The state of one object. Unnamed objects keep it in process memory; named ones in their
// shared block (so the layout is fixed-size and pointer-free).
struct ObjectState {
  std::uint32_t kind;
  // event
  std::uint32_t manualReset;
  std::uint32_t signalled;
  std::uint32_t waiters;     // threads inside a wait on the event
  std::uint32_t tickets;     // auto-reset pulses not yet taken
  std::uint64_t pulseGen;    // bumped by every pulse
  std::uint64_t manualPulse; // generation of the last manual-reset pulse
  std::uint64_t ticketGen;   // generation of the last auto-reset pulse
  // mutex
  std::int32_t ownerPid;
  std::int32_t ownerTid;
  std::uint64_t ownerStart;
  std::uint32_t recursion;
  std::uint32_t abandoned;
  // semaphore
  std::int32_t count;
  std::int32_t maximum;
};

constexpr std::uint32_t kMagic = 0x564B4F31; // "VKO1"
constexpr int kMaxProcesses = 64;

struct ProcessSlot {
  std::int32_t pid;
  std::uint32_t token;
  std::uint64_t start;
};

// The shared-memory block of a named object.
struct SharedBlock {
  std::uint32_t magic; // set last by the creator
  std::uint32_t dead;  // the name was removed; openers must start again
  std::uint32_t futex; // bumped on every state change; single waiters sleep on it
  std::uint32_t reserved;
  pthread_mutex_t lock; // robust and process-shared
  ProcessSlot slots[kMaxProcesses];
  ObjectState state;
};

// A waiter's view of one event: the pulse generation when it started waiting.
struct WaitEntry {
  std::uint64_t gen = 0;
};

// The start time of a running process; 0 when there is none or it has ended (a zombie, whose
// threads are all gone although its parent has not collected it yet).
std::uint64_t StartTimeOf(pid_t pid)
{
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
  FILE* f = std::fopen(path, "re");
  if (!f)
    return 0;
  char buf[1024];
  const std::size_t n = std::fread(buf, 1, sizeof buf - 1, f);
  std::fclose(f);
  buf[n] = 0;
  // Field 22 (start time) counts from after the command name, which ends at the last ')'.
  const char* p = std::strrchr(buf, ')');
  if (!p || p[1] != ' ' || p[2] == 'Z' || p[2] == 'X')
    return 0;
  int field = 2;
  for (++p; *p && field < 22; ++p)
    if (*p == ' ')
      ++field;
  return std::strtoull(p, nullptr, 10);
}

std::uint64_t OwnStartTime()
{
  static const std::uint64_t start = StartTimeOf(getpid());
  return start;
}

bool ProcessAlive(std::int32_t pid, std::uint64_t start)
{
  if (kill(pid, 0) != 0 && errno == ESRCH)
    return false;
  return StartTimeOf(pid) == start;
}

// Every process that has a named object open holds a shared lock on the object's shared-memory
// file, which the kernel drops when the process dies. Taken with the block's lock held, the
// exclusive lock succeeds only when no other process holds the object: the caller then is its
// only holder. The shared lock is given back in place of the exclusive one before returning.
bool OnlyHolder(int fd)
{
  const bool only = flock(fd, LOCK_EX | LOCK_NB) == 0;
  if (only)
    flock(fd, LOCK_SH);
  return only;
}

void LockBlock(SharedBlock* b)
{
  if (pthread_mutex_lock(&b->lock) == EOWNERDEAD)
    pthread_mutex_consistent(&b->lock); // a process died holding it; the fields are whole words
}

void FutexWake(std::uint32_t* word)
{
  syscall(SYS_futex, word, FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0);
}

void FutexWait(std::uint32_t* word, std::uint32_t seen, std::chrono::nanoseconds rel)
{
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(rel.count() / 1000000000);
  ts.tv_nsec = static_cast<long>(rel.count() % 1000000000);
  syscall(SYS_futex, word, FUTEX_WAIT, seen, &ts, nullptr, 0);
}

std::uint32_t NextToken()
{
  static std::atomic<std::uint32_t> next{1};
  return next++;
}

class SyncObject;

// Mutexes owned by the calling thread; they are abandoned when the thread ends.
struct OwnedMutexes {
  std::vector<std::weak_ptr<SyncObject>> list;
  ~OwnedMutexes();
  void AbandonAll();
};
thread_local OwnedMutexes t_owned;

class SyncObject final : public KernelObject, public std::enable_shared_from_this<SyncObject> {
public:
  explicit SyncObject(const ObjectState& init) : m_local(init), m_state(&m_local) {}
  ~SyncObject() override;

  bool IsWaitable() const override { return true; }
  bool IsSignalledLocked() const override
  {
    Guard g(*this);
    return CanTake(WaitEntry{m_state->pulseGen});
  }
  void OnWaitSatisfiedLocked() override
  {
    Guard g(*this);
    WaitEntry e{m_state->pulseGen};
    Take(e);
  }

  Kind GetKind() const { return static_cast<Kind>(m_state->kind); }
  bool Named() const { return m_block != nullptr; }
  const std::string& ShmName() const { return m_shmName; }
  ObjectState& State() { return *m_state; }
  SharedBlock* Block() const { return m_block; }

  // Takes the shared block's lock (named objects); no-op for unnamed ones.
  void LockShared() const
  {
    if (m_block)
      LockBlock(m_block);
  }
  void UnlockShared() const
  {
    if (m_block)
      pthread_mutex_unlock(&m_block->lock);
  }
  struct Guard {
    explicit Guard(const SyncObject& o) : obj(o) { obj.LockShared(); }
    ~Guard() { obj.UnlockShared(); }
    const SyncObject& obj;
  };

  // After a state change (shared lock held): wakes waiters of other processes.
  void ChangedShared()
  {
    if (m_block) {
      __atomic_add_fetch(&m_block->futex, 1, __ATOMIC_SEQ_CST);
      FutexWake(&m_block->futex);
    }
  }

  // The following run with the shared lock held (and the wait lock for in-process state).
  void Refresh();
  bool CanTake(const WaitEntry& e) const;
  bool Take(WaitEntry& e); // true when an abandoned mutex was taken
  void Enter(WaitEntry& e);
  void PassPulses(WaitEntry& e) const;
  void Leave();
  bool OwnedByCaller() const;
  void AbandonIfOwnedByCaller();

  bool Attach(const std::string& shmName, const ObjectState* init, Kind kind, bool& existed, DWORD& error);

private:
  bool AttachOnce(const std::string& shmName, const ObjectState* init, Kind kind, bool& existed, DWORD& error,
                  bool& retry);
  void Detach();

  ObjectState m_local;
  ObjectState* m_state;
  SharedBlock* m_block = nullptr;
  int m_fd = -1; // the block's file, kept open for the shared lock that marks this holder
  std::string m_shmName;
  std::uint32_t m_token = NextToken();
};

// ---- per-kind rules ----

bool SyncObject::OwnedByCaller() const
{
  return m_state->ownerPid == getpid() &&
         m_state->ownerTid == static_cast<std::int32_t>(GetCurrentThreadId());
}

void SyncObject::Refresh()
{
  ObjectState& s = *m_state;
  if (GetKind() != Kind::Mutex || s.ownerPid == 0 || s.ownerPid == getpid())
    return;
  if (!ProcessAlive(s.ownerPid, s.ownerStart)) {
    s.ownerPid = s.ownerTid = 0;
    s.recursion = 0;
    s.abandoned = 1;
    ChangedShared();
  }
}

bool SyncObject::CanTake(const WaitEntry& e) const
{
  const ObjectState& s = *m_state;
  switch (GetKind()) {
  case Kind::Event:
    if (s.signalled)
      return true;
    if (s.manualReset)
      return e.gen < s.manualPulse;
    return s.tickets > 0 && e.gen < s.ticketGen;
  case Kind::Mutex:
    return s.ownerPid == 0 || OwnedByCaller();
  case Kind::Semaphore:
    return s.count > 0;
  }
  return false;
}

bool SyncObject::Take(WaitEntry& e)
{
  ObjectState& s = *m_state;
  switch (GetKind()) {
  case Kind::Event:
    if (s.signalled) {
      if (!s.manualReset)
        s.signalled = 0;
    } else if (!s.manualReset && s.tickets > 0 && e.gen < s.ticketGen) {
      --s.tickets;
    }
    e.gen = s.pulseGen; // a taken pulse is not taken again by the same wait
    return false;
  case Kind::Mutex: {
    if (OwnedByCaller()) {
      ++s.recursion;
      return false;
    }
    s.ownerPid = getpid();
    s.ownerTid = static_cast<std::int32_t>(GetCurrentThreadId());
    s.ownerStart = OwnStartTime();
    s.recursion = 1;
    t_owned.list.push_back(weak_from_this());
    const bool abandoned = s.abandoned != 0;
    s.abandoned = 0;
    return abandoned;
  }
  case Kind::Semaphore:
    --s.count;
    return false;
  }
  return false;
}

void SyncObject::Enter(WaitEntry& e)
{
  if (GetKind() != Kind::Event)
    return;
  e.gen = m_state->pulseGen;
  ++m_state->waiters;
}

// A wait that the event's pulses so far did not complete no longer counts them: a pulse
// releases only the waits it can release when it comes.
void SyncObject::PassPulses(WaitEntry& e) const
{
  if (GetKind() == Kind::Event)
    e.gen = m_state->pulseGen;
}

void SyncObject::Leave()
{
  if (GetKind() != Kind::Event)
    return;
  ObjectState& s = *m_state;
  if (s.waiters > 0)
    --s.waiters;
  // Pulses are for the waiters of the moment: never more than there are waiters left.
  s.tickets = std::min(s.tickets, s.waiters);
}

void SyncObject::AbandonIfOwnedByCaller()
{
  std::lock_guard<std::mutex> lock(WaitLock());
  Guard g(*this);
  if (!OwnedByCaller())
    return;
  m_state->ownerPid = m_state->ownerTid = 0;
  m_state->recursion = 0;
  m_state->abandoned = 1;
  ChangedShared();
  NotifyWaitersLocked();
}

OwnedMutexes::~OwnedMutexes()
{
  AbandonAll();
}

void OwnedMutexes::AbandonAll()
{
  std::vector<std::weak_ptr<SyncObject>> owned;
  owned.swap(list);
  for (auto& weak : owned)
    if (auto m = weak.lock())
      m->AbandonIfOwnedByCaller();
}

void ForgetOwned(SyncObject* m)
{
  auto& l = t_owned.list;
  l.erase(std::remove_if(l.begin(), l.end(),
                         [m](const std::weak_ptr<SyncObject>& w) {
                           auto p = w.lock();
                           return !p || p.get() == m;
                         }),
          l.end());
}

// ---- named objects ----

struct Registry {
  std::mutex lock;
  std::map<std::string, std::weak_ptr<SyncObject>> objects;
};

Registry& Names()
{
  // Never destroyed: objects may be released during static destruction.
  static Registry* registry = new Registry;
  return *registry;
}

void InitBlock(SharedBlock* b, const ObjectState& init)
{
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED);
  pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST);
  pthread_mutex_init(&b->lock, &attr);
  pthread_mutexattr_destroy(&attr);
  b->state = init;
  __atomic_store_n(&b->magic, kMagic, __ATOMIC_RELEASE);
}

// Waits up to about a second for a condition that another process is completing.
template <class Pred> bool AwaitShort(Pred pred)
{
  for (int i = 0; i < 1000; ++i) {
    if (pred())
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return pred();
}

void ClearSlots(SharedBlock* b)
{
  for (ProcessSlot& s : b->slots)
    s = ProcessSlot{};
}

void PruneSlots(SharedBlock* b)
{
  for (ProcessSlot& s : b->slots)
    if (s.pid != 0 && s.pid != getpid() && !ProcessAlive(s.pid, s.start))
      s = ProcessSlot{};
}

SharedBlock* MapBlock(int fd, bool created)
{
  if (created) {
    if (ftruncate(fd, sizeof(SharedBlock)) != 0)
      return nullptr;
  } else {
    auto sized = [fd] {
      struct stat st {};
      return fstat(fd, &st) == 0 && st.st_size >= static_cast<off_t>(sizeof(SharedBlock));
    };
    if (!AwaitShort(sized))
      return nullptr;
  }
  void* p = mmap(nullptr, sizeof(SharedBlock), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  return p == MAP_FAILED ? nullptr : static_cast<SharedBlock*>(p);
}

bool SyncObject::AttachOnce(const std::string& shmName, const ObjectState* init, Kind kind, bool& existed,
                            DWORD& error, bool& retry)
{
  const std::string path = "/" + shmName;
  retry = false;
  bool created = false;
  int fd = -1;
  if (init) {
    fd = shm_open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    created = fd >= 0;
    if (fd < 0 && errno != EEXIST) {
      error = ErrorFromErrno(errno);
      return false;
    }
  }
  if (fd < 0) {
    fd = shm_open(path.c_str(), O_RDWR | O_CLOEXEC, 0);
    if (fd < 0) {
      retry = errno == ENOENT && init;
      error = errno == ENOENT ? ERROR_FILE_NOT_FOUND : ErrorFromErrno(errno);
      return false;
    }
  }
  // The creator marks itself a holder before the block is ready, so that no opener finds the
  // new object without one.
  if (created)
    flock(fd, LOCK_SH);
  SharedBlock* b = MapBlock(fd, created);
  if (b && created)
    InitBlock(b, *init);
  if (!b || !AwaitShort([b] { return __atomic_load_n(&b->magic, __ATOMIC_ACQUIRE) == kMagic; })) {
    // A creator that died half-way: remove its name and start again.
    if (b)
      munmap(b, sizeof(SharedBlock));
    close(fd);
    shm_unlink(path.c_str());
    retry = true;
    error = ERROR_FILE_NOT_FOUND;
    return false;
  }
  LockBlock(b);
  auto fail = [&](DWORD code, bool again) {
    pthread_mutex_unlock(&b->lock);
    munmap(b, sizeof(SharedBlock));
    close(fd);
    error = code;
    retry = again;
    return false;
  };
  if (b->dead)
    return fail(ERROR_FILE_NOT_FOUND, true);
  existed = !created && !OnlyHolder(fd);
  if (existed) {
    PruneSlots(b);
  } else if (!created) {
    // Left behind by processes that have all ended: the object is gone.
    ClearSlots(b);
    if (!init) {
      b->dead = 1;
      shm_unlink(path.c_str());
      return fail(ERROR_FILE_NOT_FOUND, false);
    }
    b->state = *init;
  }
  if (static_cast<Kind>(b->state.kind) != kind)
    return fail(ERROR_INVALID_HANDLE, false);
  ProcessSlot* slot =
      std::find_if(std::begin(b->slots), std::end(b->slots), [](const ProcessSlot& s) { return s.pid == 0; });
  if (slot == std::end(b->slots))
    return fail(ERROR_NOT_ENOUGH_QUOTA, false);
  *slot = ProcessSlot{getpid(), m_token, OwnStartTime()};
  flock(fd, LOCK_SH);
  pthread_mutex_unlock(&b->lock);
  m_block = b;
  m_fd = fd;
  m_state = &b->state;
  m_shmName = shmName;
  return true;
}

bool SyncObject::Attach(const std::string& shmName, const ObjectState* init, Kind kind, bool& existed,
                        DWORD& error)
{
  for (int attempt = 0; attempt < 20; ++attempt) {
    bool retry = false;
    if (AttachOnce(shmName, init, kind, existed, error, retry))
      return true;
    if (!retry)
      return false;
  }
  return false;
}

void SyncObject::Detach()
{
  if (!m_block)
    return;
  LockBlock(m_block);
  for (ProcessSlot& s : m_block->slots)
    if (s.pid == getpid() && s.token == m_token)
      s = ProcessSlot{};
  PruneSlots(m_block);
  if (OnlyHolder(m_fd)) {
    m_block->dead = 1;
    shm_unlink(("/" + m_shmName).c_str());
  }
  pthread_mutex_unlock(&m_block->lock);
  munmap(m_block, sizeof(SharedBlock));
  close(m_fd);
  m_fd = -1;
  m_block = nullptr;
  m_state = &m_local;
}

// The registry entry of a named object is left to expire: look-ups only use live entries,
// and erasing it here could deadlock when a look-up holding the registry lock drops the last
// reference.
SyncObject::~SyncObject()
{
  Detach();
}

// ---- names ----

std::string Utf8(LPCWSTR text)
{
  return ToUtf8(text, std::wcslen(text));
}

std::wstring Widen(LPCSTR text)
{
  std::wstring out;
  for (; *text; ++text)
    out += static_cast<wchar_t>(static_cast<unsigned char>(*text));
  return out;
}

std::string ShmNameFromUtf8(std::string name)
{
  for (const char* prefix : {"Global\\", "Local\\"})
    if (name.rfind(prefix, 0) == 0)
      name.erase(0, std::strlen(prefix));
  // Letters, digits, '-' and '.' stay; every other byte becomes _XX, so names stay distinct.
  std::string escaped;
  for (unsigned char c : name) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.') {
      escaped += static_cast<char>(c);
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "_%02X", c);
      escaped += hex;
    }
  }
  std::string result = SharedNamePrefix();
  if (escaped.size() > 200) {
    // Too long for a file name: a 64-bit FNV-1a hash of the full name stands for it.
    std::uint64_t h = 1469598103934665603ULL;
    for (unsigned char c : name)
      h = (h ^ c) * 1099511628211ULL;
    char hex[20];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    escaped = escaped.substr(0, 150) + "-" + hex;
  }
  return result + escaped;
}

// ---- creation ----

HANDLE Publish(const std::shared_ptr<SyncObject>& object, DWORD lastError)
{
  HANDLE h = RegisterHandle(object);
  SetLastError(lastError);
  return h;
}

HANDLE CreateObject(const ObjectState& init, LPCWSTR name, bool initialOwner)
{
  if (!name || !*name) {
    auto object = std::make_shared<SyncObject>(init);
    if (initialOwner) {
      std::lock_guard<std::mutex> lock(WaitLock());
      WaitEntry e;
      object->Take(e);
    }
    return Publish(object, ERROR_SUCCESS);
  }
  const std::string shm = SharedObjectName(name);
  const Kind kind = static_cast<Kind>(init.kind);
  Registry& r = Names();
  std::lock_guard<std::mutex> lock(r.lock);
  auto it = r.objects.find(shm);
  if (it != r.objects.end()) {
    if (auto existing = it->second.lock()) {
      if (existing->GetKind() != kind) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
      }
      return Publish(existing, ERROR_ALREADY_EXISTS);
    }
  }
  ObjectState first = init;
  if (initialOwner) {
    first.ownerPid = getpid();
    first.ownerTid = static_cast<std::int32_t>(GetCurrentThreadId());
    first.ownerStart = OwnStartTime();
    first.recursion = 1;
  }
  auto object = std::make_shared<SyncObject>(init);
  bool existed = false;
  DWORD error = ERROR_SUCCESS;
  if (!object->Attach(shm, &first, kind, existed, error)) {
    SetLastError(error);
    return nullptr;
  }
  r.objects[shm] = object;
  if (!existed && initialOwner)
    t_owned.list.push_back(object);
  return Publish(object, existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
}

HANDLE OpenObject(Kind kind, LPCWSTR name)
{
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const std::string shm = SharedObjectName(name);
  Registry& r = Names();
  std::lock_guard<std::mutex> lock(r.lock);
  auto it = r.objects.find(shm);
  std::shared_ptr<SyncObject> object = it != r.objects.end() ? it->second.lock() : nullptr;
  if (!object) {
    object = std::make_shared<SyncObject>(ObjectState{});
    bool existed = false;
    DWORD error = ERROR_SUCCESS;
    if (!object->Attach(shm, nullptr, kind, existed, error)) {
      SetLastError(error);
      return nullptr;
    }
    r.objects[shm] = object;
  }
  if (object->GetKind() != kind) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return Publish(object, ERROR_SUCCESS);
}

std::shared_ptr<SyncObject> Lookup(HANDLE h, Kind kind)
{
  auto object = LookupHandleAs<SyncObject>(h);
  if (!object || object->GetKind() != kind) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return object;
}

// Runs a state change under the wait lock and the object's shared lock, then wakes waiters.
template <class Change> BOOL Modify(HANDLE h, Kind kind, Change change)
{
  auto object = Lookup(h, kind);
  if (!object)
    return FALSE;
  std::lock_guard<std::mutex> lock(WaitLock());
  SyncObject::Guard g(*object);
  object->Refresh();
  if (!change(object->State(), *object))
    return FALSE;
  object->ChangedShared();
  NotifyWaitersLocked();
  return TRUE;
}

// ---- waiting ----

constexpr auto kNamedPoll = std::chrono::milliseconds(5);
constexpr auto kMutexPoll = std::chrono::milliseconds(50);

class WaitSet {
public:
  WaitSet(std::vector<std::shared_ptr<KernelObject>> objects) : m_objects(std::move(objects))
  {
    m_sync.resize(m_objects.size());
    m_entries.resize(m_objects.size());
    for (std::size_t i = 0; i < m_objects.size(); ++i) {
      m_sync[i] = dynamic_cast<SyncObject*>(m_objects[i].get());
      if (m_sync[i] && m_sync[i]->Named())
        m_named.push_back(m_sync[i]);
    }
    std::sort(m_named.begin(), m_named.end(),
              [](SyncObject* a, SyncObject* b) { return a->ShmName() < b->ShmName(); });
    m_named.erase(std::unique(m_named.begin(), m_named.end()), m_named.end());
  }

  bool AnyNamed() const { return !m_named.empty(); }
  bool AnyNamedMutex() const
  {
    return std::any_of(m_named.begin(), m_named.end(),
                       [](SyncObject* o) { return o->GetKind() == Kind::Mutex; });
  }

  // With the named locks held: each named object's change word and its value now.
  std::vector<futex_waitv> NamedChangeWords() const
  {
    std::vector<futex_waitv> words;
    for (SyncObject* o : m_named) {
      std::uint32_t* word = &o->Block()->futex;
      words.push_back(futex_waitv{__atomic_load_n(word, __ATOMIC_SEQ_CST),
                                  reinterpret_cast<std::uintptr_t>(word), FUTEX_32, 0});
    }
    return words;
  }

  void LockNamed()
  {
    for (SyncObject* o : m_named)
      o->LockShared();
  }
  void UnlockNamed()
  {
    for (auto it = m_named.rbegin(); it != m_named.rend(); ++it)
      (*it)->UnlockShared();
  }

  void Enter()
  {
    for (std::size_t i = 0; i < m_sync.size(); ++i)
      if (m_sync[i])
        m_sync[i]->Enter(m_entries[i]);
  }
  void Leave()
  {
    for (SyncObject* o : m_sync)
      if (o)
        o->Leave();
  }

  // With every lock held: takes what the wait asks for. WAIT_TIMEOUT when not yet possible.
  DWORD TryTake(bool all)
  {
    for (SyncObject* o : m_named)
      o->Refresh();
    if (!all) {
      for (std::size_t i = 0; i < m_objects.size(); ++i)
        if (Signalled(i))
          return (TakeAt(i) ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + static_cast<DWORD>(i);
      return WAIT_TIMEOUT;
    }
    for (std::size_t i = 0; i < m_objects.size(); ++i) {
      if (!Signalled(i)) {
        // A pulse of one of the events was for this moment: it is not kept until the others are ready.
        for (std::size_t j = 0; j < m_objects.size(); ++j)
          if (m_sync[j])
            m_sync[j]->PassPulses(m_entries[j]);
        return WAIT_TIMEOUT;
      }
    }
    DWORD result = WAIT_OBJECT_0;
    for (std::size_t i = 0; i < m_objects.size(); ++i)
      if (TakeAt(i) && result == WAIT_OBJECT_0)
        result = WAIT_ABANDONED_0 + static_cast<DWORD>(i);
    return result;
  }

  SyncObject* SingleNamed() const
  {
    return m_objects.size() == 1 && m_named.size() == 1 ? m_named[0] : nullptr;
  }

private:
  bool Signalled(std::size_t i) const
  {
    return m_sync[i] ? m_sync[i]->CanTake(m_entries[i]) : m_objects[i]->IsSignalledLocked();
  }
  bool TakeAt(std::size_t i)
  {
    if (m_sync[i])
      return m_sync[i]->Take(m_entries[i]);
    m_objects[i]->OnWaitSatisfiedLocked();
    return false;
  }

  std::vector<std::shared_ptr<KernelObject>> m_objects;
  std::vector<SyncObject*> m_sync;
  std::vector<WaitEntry> m_entries;
  std::vector<SyncObject*> m_named;
};

struct Deadline {
  explicit Deadline(DWORD ms) : infinite(ms == INFINITE), at(Clock::now() + std::chrono::milliseconds(ms)) {}
  bool Passed() const { return !infinite && Clock::now() >= at; }
  // The time to sleep: what is left, at most `slice`.
  Clock::duration Slice(Clock::duration slice) const
  {
    if (infinite)
      return slice;
    return std::clamp<Clock::duration>(at - Clock::now(), Clock::duration::zero(), slice);
  }
  bool infinite;
  Clock::time_point at;
};

// One named object alone: sleeps on its futex, without the in-process wait lock.
DWORD WaitSingleNamed(WaitSet& set, SyncObject& object, const Deadline& deadline)
{
  const auto slice = object.GetKind() == Kind::Mutex ? Clock::duration(kMutexPoll)
                                                     : Clock::duration(std::chrono::seconds(1));
  object.LockShared();
  set.Enter();
  DWORD result = WAIT_TIMEOUT;
  for (;;) {
    result = set.TryTake(false);
    if (result != WAIT_TIMEOUT || deadline.Passed())
      break;
    const std::uint32_t seen = __atomic_load_n(&object.Block()->futex, __ATOMIC_SEQ_CST);
    object.UnlockShared();
    FutexWait(&object.Block()->futex, seen, deadline.Slice(slice));
    object.LockShared();
  }
  set.Leave();
  object.UnlockShared();
  return result;
}

// With the wait lock held: sleeps until an in-process waitable or one of the named objects
// (`named`, read while their locks were held) changes, or `slice` or the deadline passes, in one
// futex wait over all their change words, so a mixed wait does not wake to look. False, without
// sleeping, where the kernel cannot wait on several words.
bool SleepOnChanges(std::vector<futex_waitv> named, std::unique_lock<std::mutex>& lock,
                    const Deadline& deadline, Clock::duration slice)
{
  std::uint32_t* local = LocalChangeWord();
  named.push_back(futex_waitv{__atomic_load_n(local, __ATOMIC_SEQ_CST),
                              reinterpret_cast<std::uintptr_t>(local), FUTEX_32 | FUTEX_PRIVATE_FLAG, 0});
  // The time-out is absolute on the monotonic clock, which the steady clock reads.
  const auto until = std::chrono::duration_cast<std::chrono::nanoseconds>(
      (Clock::now() + deadline.Slice(slice)).time_since_epoch());
  const timespec at{static_cast<time_t>(until.count() / 1000000000),
                    static_cast<long>(until.count() % 1000000000)};
  CountChangeSleeperLocked(1);
  lock.unlock();
#ifdef SYS_futex_waitv
  const long r =
      syscall(SYS_futex_waitv, named.data(), static_cast<unsigned>(named.size()), 0u, &at, CLOCK_MONOTONIC);
  const int error = r < 0 ? errno : 0;
#else
  const int error = ENOSYS;
#endif
  lock.lock();
  CountChangeSleeperLocked(-1);
  return error != ENOSYS && error != EINVAL;
}

DWORD WaitLocalOrMixed(WaitSet& set, bool all, const Deadline& deadline)
{
  std::unique_lock<std::mutex> lock(WaitLock());
  set.LockNamed();
  set.Enter();
  DWORD result = WAIT_TIMEOUT;
  for (;;) {
    result = set.TryTake(all);
    if (result != WAIT_TIMEOUT || deadline.Passed())
      break;
    std::vector<futex_waitv> named;
    if (set.AnyNamed())
      named = set.NamedChangeWords();
    set.UnlockNamed();
    if (set.AnyNamed()) {
      // A named mutex whose owner dies changes no word: look again now and then, as a single wait does.
      const Clock::duration slice =
          set.AnyNamedMutex() ? Clock::duration(kMutexPoll) : std::chrono::seconds(1);
      if (!SleepOnChanges(std::move(named), lock, deadline, slice))
        WaitCondition().wait_for(lock, deadline.Slice(kNamedPoll));
    } else if (deadline.infinite)
      WaitCondition().wait(lock);
    else
      WaitCondition().wait_until(lock, deadline.at);
    set.LockNamed();
  }
  set.Leave();
  set.UnlockNamed();
  return result;
}

DWORD Fail(DWORD error)
{
  SetLastError(error);
  return WAIT_FAILED;
}

} // namespace

void AbandonMutexesOfCallingThread()
{
  t_owned.AbandonAll();
}

DWORD EventWaiterCount(HANDLE event)
{
  auto object = LookupHandleAs<SyncObject>(event);
  if (!object || object->GetKind() != Kind::Event)
    return 0;
  std::lock_guard<std::mutex> lock(WaitLock());
  SyncObject::Guard g(*object);
  return object->State().waiters;
}

void NotifyStateChangedLocked()
{
  NotifyWaitersLocked();
}

std::string SessionSuffix()
{
  std::string suffix;
  if (const char* session = std::getenv("VELMORA_SESSION"); session && *session) {
    suffix += '-';
    for (const char* c = session; *c; ++c)
      if (std::isalnum(static_cast<unsigned char>(*c)) || *c == '-' || *c == '.')
        suffix += *c;
  }
  return suffix;
}

std::string SharedNamePrefix()
{
  return "velmora-" + std::to_string(getuid()) + SessionSuffix() + "-";
}

std::string SharedObjectName(LPCWSTR name)
{
  return ShmNameFromUtf8(Utf8(name));
}

DWORD WaitForObjects(DWORD count, const HANDLE* handles, bool all, DWORD milliseconds)
{
  if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !handles)
    return Fail(ERROR_INVALID_PARAMETER);
  std::vector<std::shared_ptr<KernelObject>> objects;
  for (DWORD i = 0; i < count; ++i) {
    auto object = LookupHandle(handles[i]);
    if (!object || !object->IsWaitable())
      return Fail(ERROR_INVALID_HANDLE);
    if (all && std::find(objects.begin(), objects.end(), object) != objects.end())
      return Fail(ERROR_INVALID_PARAMETER);
    objects.push_back(std::move(object));
  }
  const Deadline deadline(milliseconds);
  WaitSet set(std::move(objects));
  if (SyncObject* single = set.SingleNamed())
    return WaitSingleNamed(set, *single, deadline);
  return WaitLocalOrMixed(set, all, deadline);
}

} // namespace platform

using platform::Kind;
using platform::ObjectState;

// ---------------------------------------------------------------------------------------------
// Events
// ---------------------------------------------------------------------------------------------

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCWSTR name)
{
  ObjectState init{};
  init.kind = static_cast<std::uint32_t>(Kind::Event);
  init.manualReset = manualReset ? 1 : 0;
  init.signalled = initialState ? 1 : 0;
  return platform::CreateObject(init, name, false);
}

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES sa, BOOL manualReset, BOOL initialState, LPCSTR name)
{
  return CreateEventW(sa, manualReset, initialState, name ? platform::Widen(name).c_str() : nullptr);
}

HANDLE OpenEventW(DWORD, BOOL, LPCWSTR name)
{
  return platform::OpenObject(Kind::Event, name);
}

HANDLE OpenEventA(DWORD access, BOOL inherit, LPCSTR name)
{
  return OpenEventW(access, inherit, name ? platform::Widen(name).c_str() : nullptr);
}

BOOL SetEvent(HANDLE event)
{
  return platform::Modify(event, Kind::Event, [](ObjectState& s, platform::SyncObject&) {
    s.signalled = 1;
    return true;
  });
}

BOOL ResetEvent(HANDLE event)
{
  return platform::Modify(event, Kind::Event, [](ObjectState& s, platform::SyncObject&) {
    s.signalled = 0;
    return true;
  });
}

BOOL PulseEvent(HANDLE event)
{
  return platform::Modify(event, Kind::Event, [](ObjectState& s, platform::SyncObject&) {
    ++s.pulseGen;
    if (s.manualReset) {
      s.manualPulse = s.pulseGen;
    } else {
      s.ticketGen = s.pulseGen;
      s.tickets = std::min(s.tickets + 1, s.waiters);
    }
    s.signalled = 0;
    return true;
  });
}

// ---------------------------------------------------------------------------------------------
// Mutexes
// ---------------------------------------------------------------------------------------------

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCWSTR name)
{
  ObjectState init{};
  init.kind = static_cast<std::uint32_t>(Kind::Mutex);
  return platform::CreateObject(init, name, initialOwner != FALSE);
}

HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES sa, BOOL initialOwner, LPCSTR name)
{
  return CreateMutexW(sa, initialOwner, name ? platform::Widen(name).c_str() : nullptr);
}

HANDLE OpenMutexW(DWORD, BOOL, LPCWSTR name)
{
  return platform::OpenObject(Kind::Mutex, name);
}

HANDLE OpenMutexA(DWORD access, BOOL inherit, LPCSTR name)
{
  return OpenMutexW(access, inherit, name ? platform::Widen(name).c_str() : nullptr);
}

BOOL ReleaseMutex(HANDLE mutex)
{
  return platform::Modify(mutex, Kind::Mutex, [](ObjectState& s, platform::SyncObject& object) {
    if (!object.OwnedByCaller()) {
      SetLastError(ERROR_NOT_OWNER);
      return false;
    }
    if (--s.recursion == 0) {
      s.ownerPid = s.ownerTid = 0;
      platform::ForgetOwned(&object);
    }
    return true;
  });
}

// ---------------------------------------------------------------------------------------------
// Semaphores
// ---------------------------------------------------------------------------------------------

HANDLE CreateSemaphoreW(LPSECURITY_ATTRIBUTES, LONG initialCount, LONG maximumCount, LPCWSTR name)
{
  if (maximumCount <= 0 || initialCount < 0 || initialCount > maximumCount) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  ObjectState init{};
  init.kind = static_cast<std::uint32_t>(Kind::Semaphore);
  init.count = initialCount;
  init.maximum = maximumCount;
  return platform::CreateObject(init, name, false);
}

HANDLE CreateSemaphoreA(LPSECURITY_ATTRIBUTES sa, LONG initialCount, LONG maximumCount, LPCSTR name)
{
  return CreateSemaphoreW(sa, initialCount, maximumCount, name ? platform::Widen(name).c_str() : nullptr);
}

HANDLE OpenSemaphoreW(DWORD, BOOL, LPCWSTR name)
{
  return platform::OpenObject(Kind::Semaphore, name);
}

HANDLE OpenSemaphoreA(DWORD access, BOOL inherit, LPCSTR name)
{
  return OpenSemaphoreW(access, inherit, name ? platform::Widen(name).c_str() : nullptr);
}

BOOL ReleaseSemaphore(HANDLE semaphore, LONG releaseCount, LPLONG previousCount)
{
  if (releaseCount <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return platform::Modify(semaphore, Kind::Semaphore, [&](ObjectState& s, platform::SyncObject&) {
    if (releaseCount > s.maximum - s.count) {
      SetLastError(ERROR_TOO_MANY_POSTS);
      return false;
    }
    if (previousCount)
      *previousCount = s.count;
    s.count += releaseCount;
    return true;
  });
}

// ---------------------------------------------------------------------------------------------
// Waits
// ---------------------------------------------------------------------------------------------

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds)
{
  return platform::WaitForObjects(1, &handle, false, milliseconds);
}

DWORD WaitForSingleObjectEx(HANDLE handle, DWORD milliseconds, BOOL)
{
  return platform::WaitForObjects(1, &handle, false, milliseconds);
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds)
{
  return platform::WaitForObjects(count, handles, waitAll != FALSE, milliseconds);
}

DWORD WaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds, BOOL)
{
  return platform::WaitForObjects(count, handles, waitAll != FALSE, milliseconds);
}

// ---------------------------------------------------------------------------------------------
// Critical sections
// ---------------------------------------------------------------------------------------------

namespace {
static_assert(sizeof(std::recursive_mutex) <= sizeof(CRITICAL_SECTION::Storage));
static_assert(alignof(std::recursive_mutex) <= 16);

std::recursive_mutex& SectionLock(LPCRITICAL_SECTION cs)
{
  return *std::launder(reinterpret_cast<std::recursive_mutex*>(cs->Storage));
}

void Entered(LPCRITICAL_SECTION cs)
{
  if (cs->RecursionCount++ == 0)
    cs->OwningThread = reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(GetCurrentThreadId()));
}
} // namespace

void InitializeCriticalSection(LPCRITICAL_SECTION cs)
{
  new (cs->Storage) std::recursive_mutex();
  cs->LockCount = -1;
  cs->RecursionCount = 0;
  cs->OwningThread = nullptr;
  cs->SpinCount = 0;
}

BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION cs, DWORD spinCount)
{
  InitializeCriticalSection(cs);
  cs->SpinCount = spinCount;
  return TRUE;
}

DWORD SetCriticalSectionSpinCount(LPCRITICAL_SECTION cs, DWORD spinCount)
{
  const DWORD previous = static_cast<DWORD>(cs->SpinCount);
  cs->SpinCount = spinCount;
  return previous;
}

void EnterCriticalSection(LPCRITICAL_SECTION cs)
{
  SectionLock(cs).lock();
  Entered(cs);
}

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION cs)
{
  if (!SectionLock(cs).try_lock())
    return FALSE;
  Entered(cs);
  return TRUE;
}

void LeaveCriticalSection(LPCRITICAL_SECTION cs)
{
  if (--cs->RecursionCount == 0)
    cs->OwningThread = nullptr;
  SectionLock(cs).unlock();
}

void DeleteCriticalSection(LPCRITICAL_SECTION cs)
{
  std::recursive_mutex& section = SectionLock(cs);
#ifdef __GTHREAD_RECURSIVE_MUTEX_INIT
  // The standard library leaves a mutex it can initialise statically undestroyed; destroying
  // the native mutex here tells the thread checker it is gone, so a section made later at the
  // same address is not taken for this one.
  pthread_mutex_destroy(section.native_handle());
#endif
  section.~recursive_mutex();
}

// ---------------------------------------------------------------------------------------------
// Framework classes
// ---------------------------------------------------------------------------------------------

CSyncObject::CSyncObject(LPCWSTR) {}

CSyncObject::~CSyncObject()
{
  if (m_hObject)
    CloseHandle(m_hObject);
}

BOOL CSyncObject::Lock(DWORD timeout)
{
  const DWORD r = WaitForSingleObject(m_hObject, timeout);
  return r == WAIT_OBJECT_0 || r == WAIT_ABANDONED;
}

BOOL CSyncObject::Unlock(LONG, LPLONG)
{
  return TRUE;
}

CSemaphore::CSemaphore(LONG initialCount, LONG maxCount, LPCWSTR name, LPSECURITY_ATTRIBUTES sa)
    : CSyncObject(name)
{
  m_hObject = CreateSemaphoreW(sa, initialCount, maxCount, name);
}

BOOL CSemaphore::Unlock()
{
  return Unlock(1, nullptr);
}

BOOL CSemaphore::Unlock(LONG count, LPLONG previous)
{
  return ReleaseSemaphore(m_hObject, count, previous);
}

CMutex::CMutex(BOOL initiallyOwn, LPCWSTR name, LPSECURITY_ATTRIBUTES sa) : CSyncObject(name)
{
  m_hObject = CreateMutexW(sa, initiallyOwn, name);
}

BOOL CMutex::Unlock()
{
  return ReleaseMutex(m_hObject);
}

CEvent::CEvent(BOOL initiallyOwn, BOOL manualReset, LPCWSTR name, LPSECURITY_ATTRIBUTES sa)
    : CSyncObject(name)
{
  m_hObject = CreateEventW(sa, manualReset, initiallyOwn, name);
}

BOOL CEvent::SetEvent()
{
  return ::SetEvent(m_hObject);
}

BOOL CEvent::PulseEvent()
{
  return ::PulseEvent(m_hObject);
}

BOOL CEvent::ResetEvent()
{
  return ::ResetEvent(m_hObject);
}

BOOL CEvent::Unlock()
{
  return TRUE;
}

CCriticalSection::CCriticalSection() : CSyncObject(nullptr)
{
  InitializeCriticalSection(&m_sect);
}

CCriticalSection::~CCriticalSection()
{
  DeleteCriticalSection(&m_sect);
}

BOOL CCriticalSection::Lock()
{
  EnterCriticalSection(&m_sect);
  return TRUE;
}

BOOL CCriticalSection::Lock(DWORD)
{
  return Lock();
}

BOOL CCriticalSection::Unlock()
{
  LeaveCriticalSection(&m_sect);
  return TRUE;
}

CSingleLock::CSingleLock(CSyncObject* object, BOOL initialLock) : m_pObject(object)
{
  if (initialLock)
    Lock();
}

BOOL CSingleLock::Lock(DWORD timeout)
{
  m_bAcquired = m_pObject->Lock(timeout);
  return m_bAcquired;
}

BOOL CSingleLock::Unlock()
{
  if (m_bAcquired)
    m_bAcquired = !m_pObject->Unlock();
  return !m_bAcquired;
}

BOOL CSingleLock::Unlock(LONG count, LPLONG previous)
{
  if (m_bAcquired)
    m_bAcquired = !m_pObject->Unlock(count, previous);
  return !m_bAcquired;
}

CMultiLock::CMultiLock(CSyncObject* objects[], DWORD count, BOOL initialLock)
    : m_ppObjectArray(objects), m_dwCount(std::min<DWORD>(count, MAXIMUM_WAIT_OBJECTS))
{
  for (DWORD i = 0; i < m_dwCount; ++i)
    m_hHandles[i] = objects[i]->m_hObject;
  if (initialLock)
    Lock();
}

DWORD CMultiLock::Lock(DWORD timeout, BOOL waitForAll, DWORD)
{
  const DWORD r = WaitForMultipleObjects(m_dwCount, m_hHandles, waitForAll, timeout);
  const bool ok = r < WAIT_OBJECT_0 + m_dwCount;
  const bool abandoned = r >= WAIT_ABANDONED_0 && r < WAIT_ABANDONED_0 + m_dwCount;
  if (ok || abandoned) {
    if (waitForAll) {
      for (DWORD i = 0; i < m_dwCount; ++i)
        m_bLockedArray[i] = TRUE;
    } else {
      m_bLockedArray[ok ? r - WAIT_OBJECT_0 : r - WAIT_ABANDONED_0] = TRUE;
    }
  }
  return r;
}

BOOL CMultiLock::Unlock()
{
  for (DWORD i = 0; i < m_dwCount; ++i)
    if (m_bLockedArray[i])
      m_bLockedArray[i] = !m_ppObjectArray[i]->Unlock();
  return TRUE;
}

BOOL CMultiLock::Unlock(LONG count, LPLONG previous)
{
  BOOL result = TRUE;
  for (DWORD i = 0; i < m_dwCount; ++i)
    if (m_bLockedArray[i]) {
      m_bLockedArray[i] = !m_ppObjectArray[i]->Unlock(count, previous);
      result = result && !m_bLockedArray[i];
    }
  return result;
}
