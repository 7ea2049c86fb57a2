#include "platform/base/CrashReport.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#define UNW_LOCAL_ONLY
#include <elf.h>
#include <fcntl.h>
#include <libunwind.h>
#include <link.h>
#include <linux/futex.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

namespace {

std::atomic<LPTOP_LEVEL_EXCEPTION_FILTER> g_filter{nullptr};
std::atomic<bool> g_installed{false};
std::atomic<UINT> g_errorMode{0};
// The thread writing a report (0: none).
std::atomic<long> g_reportingThread{0};

constexpr std::size_t kAltStackSize = 64 * 1024;

long ThreadId()
{
  return static_cast<long>(syscall(SYS_gettid));
}

// The alternate stack of one thread, released when the thread ends.
struct AltStack {
  void* memory = nullptr;
  ~AltStack()
  {
    if (!memory)
      return;
    stack_t none{};
    none.ss_flags = SS_DISABLE;
    sigaltstack(&none, nullptr);
    std::free(memory);
  }
};
thread_local AltStack t_altStack;

DWORD CodeOf(int sig, int code)
{
  switch (sig) {
  case SIGSEGV:
    return EXCEPTION_ACCESS_VIOLATION;
  case SIGBUS:
    return code == BUS_ADRALN ? EXCEPTION_DATATYPE_MISALIGNMENT : EXCEPTION_IN_PAGE_ERROR;
  case SIGILL:
    return code == ILL_PRVOPC || code == ILL_PRVREG ? EXCEPTION_PRIV_INSTRUCTION : EXCEPTION_ILLEGAL_INSTRUCTION;
  case SIGFPE:
    switch (code) {
    case FPE_INTDIV:
      return EXCEPTION_INT_DIVIDE_BY_ZERO;
    case FPE_INTOVF:
      return EXCEPTION_INT_OVERFLOW;
    case FPE_FLTDIV:
      return EXCEPTION_FLT_DIVIDE_BY_ZERO;
    case FPE_FLTOVF:
      return EXCEPTION_FLT_OVERFLOW;
    case FPE_FLTUND:
      return EXCEPTION_FLT_UNDERFLOW;
    case FPE_FLTRES:
      return EXCEPTION_FLT_INEXACT_RESULT;
    case FPE_FLTSUB:
      return EXCEPTION_ARRAY_BOUNDS_EXCEEDED;
    default:
      return EXCEPTION_FLT_INVALID_OPERATION;
    }
  default:
    return 0;
  }
}

ULONG_PTR InstructionPointer(const void* uc)
{
  const auto* u = static_cast<const ucontext_t*>(uc);
#if defined(__x86_64__)
  return static_cast<ULONG_PTR>(u->uc_mcontext.gregs[REG_RIP]);
#elif defined(__i386__)
  return static_cast<ULONG_PTR>(u->uc_mcontext.gregs[REG_EIP]);
#elif defined(__aarch64__)
  return static_cast<ULONG_PTR>(u->uc_mcontext.pc);
#else
  (void)u;
  return 0;
#endif
}

ULONG_PTR StackPointer(const void* uc)
{
  const auto* u = static_cast<const ucontext_t*>(uc);
#if defined(__x86_64__)
  return static_cast<ULONG_PTR>(u->uc_mcontext.gregs[REG_RSP]);
#elif defined(__i386__)
  return static_cast<ULONG_PTR>(u->uc_mcontext.gregs[REG_ESP]);
#elif defined(__aarch64__)
  return static_cast<ULONG_PTR>(u->uc_mcontext.sp);
#else
  (void)u;
  return 0;
#endif
}

void FaultHandler(int sig, siginfo_t* info, void* uc)
{
  const long self = ThreadId();
  long expected = 0;
  if (!g_reportingThread.compare_exchange_strong(expected, self)) {
    if (expected == self)
      _exit(1); // a fault while reporting a fault
    for (;;)
      pause(); // another thread is writing its report; the process ends with it
  }
  EXCEPTION_RECORD record{};
  CONTEXT context{};
  record.ExceptionCode = CodeOf(sig, info ? info->si_code : 0);
  const ULONG_PTR pc = uc ? InstructionPointer(uc) : 0;
  record.ExceptionAddress = reinterpret_cast<PVOID>(pc ? pc : reinterpret_cast<ULONG_PTR>(info ? info->si_addr : nullptr));
  if (sig == SIGSEGV || sig == SIGBUS) {
    record.NumberParameters = 2;
    record.ExceptionInformation[0] = 0;
    record.ExceptionInformation[1] = reinterpret_cast<ULONG_PTR>(info ? info->si_addr : nullptr);
  }
  context.InstructionPointer = pc;
  context.StackPointer = uc ? StackPointer(uc) : 0;
  // An access just beyond the stack pointer is the stack running out.
  if (sig == SIGSEGV && info && context.StackPointer) {
    const ULONG_PTR accessed = reinterpret_cast<ULONG_PTR>(info->si_addr);
    const ULONG_PTR sp = context.StackPointer;
    if ((accessed <= sp && sp - accessed < 65536) || (accessed > sp && accessed - sp < 256))
      record.ExceptionCode = EXCEPTION_STACK_OVERFLOW;
  }
  context.Signal = sig;
  context.SignalCode = info ? info->si_code : 0;
  context.SignalContext = uc;
  EXCEPTION_POINTERS pointers{&record, &context};
  if (LPTOP_LEVEL_EXCEPTION_FILTER filter = g_filter.load())
    filter(&pointers);
  _exit(1);
}

std::size_t Length(const char* text)
{
  std::size_t n = 0;
  while (text && text[n])
    ++n;
  return n;
}

bool WriteAll(int fd, const char* data, std::size_t size)
{
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool WriteText(int fd, const char* text)
{
  return WriteAll(fd, text, Length(text));
}

const char* SignalName(int sig)
{
  switch (sig) {
  case SIGSEGV:
    return "SIGSEGV";
  case SIGBUS:
    return "SIGBUS";
  case SIGFPE:
    return "SIGFPE";
  case SIGILL:
    return "SIGILL";
  case SIGABRT:
    return "SIGABRT";
  default:
    return "signal";
  }
}

// Copies the process's memory map (/proc/self/maps) into the report.
void CopyModuleMap(int fd)
{
  const int maps = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  if (maps < 0)
    return;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(maps, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0 || !WriteAll(fd, buffer, static_cast<std::size_t>(n)))
      break;
  }
  close(maps);
}

// ---- What a report is made of, all of it made at preparation ----

constexpr int kMaxThreads = 128;          // threads with a slot; more are listed without one
constexpr int kMaxFrames = 64;            // frames kept of each thread
constexpr std::size_t kThreadStackBytes = 4096;   // stack copied of each other thread
constexpr std::size_t kFailingStackBytes = 16384; // stack copied of the failing thread
constexpr int kMaxModules = 1024;
constexpr std::size_t kBuildIdBytes = 32;

struct RegisterName {
  int number;
  const char* name;
};

#if defined(__x86_64__)
constexpr RegisterName kRegisters[] = {
    {UNW_X86_64_RAX, "rax"}, {UNW_X86_64_RBX, "rbx"}, {UNW_X86_64_RCX, "rcx"}, {UNW_X86_64_RDX, "rdx"},
    {UNW_X86_64_RSI, "rsi"}, {UNW_X86_64_RDI, "rdi"}, {UNW_X86_64_RBP, "rbp"}, {UNW_X86_64_RSP, "rsp"},
    {UNW_X86_64_R8, "r8"},   {UNW_X86_64_R9, "r9"},   {UNW_X86_64_R10, "r10"}, {UNW_X86_64_R11, "r11"},
    {UNW_X86_64_R12, "r12"}, {UNW_X86_64_R13, "r13"}, {UNW_X86_64_R14, "r14"}, {UNW_X86_64_R15, "r15"},
    {UNW_X86_64_RIP, "rip"},
};
#elif defined(__aarch64__)
constexpr RegisterName kRegisters[] = {
    {UNW_AARCH64_X0, "x0"},   {UNW_AARCH64_X1, "x1"},   {UNW_AARCH64_X2, "x2"},   {UNW_AARCH64_X3, "x3"},
    {UNW_AARCH64_X4, "x4"},   {UNW_AARCH64_X5, "x5"},   {UNW_AARCH64_X6, "x6"},   {UNW_AARCH64_X7, "x7"},
    {UNW_AARCH64_X8, "x8"},   {UNW_AARCH64_X9, "x9"},   {UNW_AARCH64_X10, "x10"}, {UNW_AARCH64_X11, "x11"},
    {UNW_AARCH64_X12, "x12"}, {UNW_AARCH64_X13, "x13"}, {UNW_AARCH64_X14, "x14"}, {UNW_AARCH64_X15, "x15"},
    {UNW_AARCH64_X16, "x16"}, {UNW_AARCH64_X17, "x17"}, {UNW_AARCH64_X18, "x18"}, {UNW_AARCH64_X19, "x19"},
    {UNW_AARCH64_X20, "x20"}, {UNW_AARCH64_X21, "x21"}, {UNW_AARCH64_X22, "x22"}, {UNW_AARCH64_X23, "x23"},
    {UNW_AARCH64_X24, "x24"}, {UNW_AARCH64_X25, "x25"}, {UNW_AARCH64_X26, "x26"}, {UNW_AARCH64_X27, "x27"},
    {UNW_AARCH64_X28, "x28"}, {UNW_AARCH64_X29, "x29"}, {UNW_AARCH64_X30, "x30"}, {UNW_AARCH64_SP, "sp"},
    {UNW_AARCH64_PC, "pc"},
};
#else
constexpr RegisterName kRegisters[] = {{UNW_REG_IP, "ip"}, {UNW_REG_SP, "sp"}};
#endif
constexpr int kRegisterCount = static_cast<int>(sizeof kRegisters / sizeof kRegisters[0]);

// A thread's slot. The writer fills tid and name and sets Asked; the thread's dump handler
// moves it to Busy, captures itself and sets Answered. Past the wait the writer moves what is
// still Asked to Late, so that an answer arriving after it is dropped rather than torn.
enum SlotState : int { kIdle, kAsked, kBusy, kAnswered, kLate };

struct ThreadCapture {
  std::atomic<long> tid{0};
  std::atomic<int> state{kIdle};
  bool blocksSignal = false; // the thread blocks the dump signal, so is not asked
  bool firstFrameExact = true; // frame 0 is the instruction running, not a return address
  char name[16] = "";
  int registerCount = 0;
  unw_word_t registers[kRegisterCount] = {};
  int frameCount = 0;
  unw_word_t frames[kMaxFrames] = {};
  unw_word_t stackAddress = 0;
  std::size_t stackLength = 0;
  std::size_t stackCapacity = 0;
  unsigned char* stack = nullptr;
};

struct DumpModule {
  unw_word_t base = 0; // the load bias: a frame's offset in the module's file is ip - base
  unw_word_t low = 0;  // the lowest and highest address of its loaded segments
  unw_word_t high = 0;
  const char* path = nullptr;
  int buildIdLength = 0;
  unsigned char buildId[kBuildIdBytes] = {};
};

struct ReportState {
  ThreadCapture failing;
  ThreadCapture threads[kMaxThreads];
  std::atomic<int> threadCount{0}; // slots in use
  int threadsSeen = 0;  // threads listed in /proc/self/task, with or without a slot
  long unslotted[16] = {}; // the first threads beyond the slots, listed by id
  DumpModule modules[kMaxModules];
  int moduleCount = 0;
  char executable[4096] = "";
  alignas(8) char directory[8192]; // /proc/self/task entries
  char status[4096];               // a thread's /proc status
  char output[8192];    // the report's write buffer
  std::size_t outputLength = 0;
  bool outputOk = true;
  int fd = -1;
};

ReportState* g_report = nullptr;
std::atomic<bool> g_prepared{false};
std::atomic<int> g_answered{0};
std::atomic<unsigned> g_answerWaitMs{1000};
std::atomic<bool> g_writing{false};
int g_dumpSignal = 0;

static_assert(sizeof(std::atomic<int>) == sizeof(int) && std::atomic<int>::is_always_lock_free,
              "the answer count is waited on as a futex word");

// ---- Output through a fixed buffer ----

void DumpFlush()
{
  ReportState& r = *g_report;
  if (r.outputLength > 0)
    r.outputOk = WriteAll(r.fd, r.output, r.outputLength) && r.outputOk;
  r.outputLength = 0;
}

void DumpPut(const char* text)
{
  ReportState& r = *g_report;
  for (; text && *text; ++text) {
    if (r.outputLength == sizeof r.output)
      DumpFlush();
    r.output[r.outputLength++] = *text;
  }
}

void DumpPutHex(unsigned long long value, int digits)
{
  char text[40] = "";
  platform::AppendHex(text, sizeof text, value, digits);
  DumpPut(text);
}

void DumpPutDecimal(unsigned long long value)
{
  char text[40] = "";
  platform::AppendDecimal(text, sizeof text, value);
  DumpPut(text);
}

void DumpPutAddress(unw_word_t value)
{
  DumpPut("0x");
  DumpPutHex(value, 2 * static_cast<int>(sizeof(unw_word_t)));
}

// ---- Capturing a thread ----

// Copies up to the slot's capacity of stack memory from `sp` upwards. The kernel copies what is
// mapped and stops at the first page that is not (one element a page, as it never splits one),
// so the copy reads no further than the stack goes. When the stack pointer itself is in an
// unreadable page (a stack overflow: it points into the guard page), the copy starts at the
// first readable page above it.
void DumpCopyStack(unw_word_t sp, ThreadCapture& c)
{
  c.stackAddress = sp;
  c.stackLength = 0;
  if (!sp || !c.stack || c.stackCapacity == 0)
    return;
  constexpr std::size_t kPage = 4096;
  const pid_t pid = getpid();
  for (unw_word_t from = sp; from - sp < c.stackCapacity; from = (from / kPage + 1) * kPage) {
    iovec remote[kFailingStackBytes / kPage + 1];
    int count = 0;
    unw_word_t at = from;
    std::size_t left = c.stackCapacity;
    while (left > 0 && count < static_cast<int>(sizeof remote / sizeof remote[0])) {
      const std::size_t toPage = kPage - static_cast<std::size_t>(at % kPage);
      const std::size_t n = toPage < left ? toPage : left;
      remote[count].iov_base = reinterpret_cast<void*>(at);
      remote[count].iov_len = n;
      ++count;
      at += n;
      left -= n;
    }
    iovec local{c.stack, c.stackCapacity - left};
    const ssize_t n = process_vm_readv(pid, &local, 1, remote, static_cast<unsigned long>(count), 0);
    if (n > 0) {
      c.stackAddress = from;
      c.stackLength = static_cast<std::size_t>(n);
      return;
    }
    if (n < 0 && errno != EFAULT)
      return; // the call itself is refused here
  }
}

// Fills a capture from a cursor: the frames above `skipAtOrBelow` (a stack address; 0 keeps
// every frame), the registers of the first frame kept, and its stack.
void CaptureFromCursor(unw_cursor_t& cursor, ThreadCapture& c, unw_word_t skipAtOrBelow)
{
  c.frameCount = 0;
  c.registerCount = 0;
  c.stackLength = 0;
  if (skipAtOrBelow) {
    for (int skipped = 0;; ++skipped) {
      unw_word_t sp = 0;
      unw_get_reg(&cursor, UNW_REG_SP, &sp);
      if (sp > skipAtOrBelow)
        break;
      if (skipped == 4 * kMaxFrames || unw_step(&cursor) <= 0)
        return; // a damaged stack: no frames rather than no end
    }
  }
  for (int i = 0; i < kRegisterCount; ++i) {
    unw_word_t value = 0;
    if (unw_get_reg(&cursor, kRegisters[i].number, &value) < 0)
      value = 0;
    c.registers[i] = value;
  }
  c.registerCount = kRegisterCount;
  unw_word_t sp = 0;
  unw_get_reg(&cursor, UNW_REG_SP, &sp);
  DumpCopyStack(sp, c);
  do {
    unw_word_t ip = 0;
    if (unw_get_reg(&cursor, UNW_REG_IP, &ip) < 0 || ip == 0)
      break;
    c.frames[c.frameCount++] = ip;
  } while (c.frameCount < kMaxFrames && unw_step(&cursor) > 0);
}

// Captures the thread a signal interrupted, from the signal's context: the first frame is the
// instruction that was running, and none of the handler's frames appear.
bool CaptureSignalContext(const void* signalContext, ThreadCapture& c)
{
#if defined(__x86_64__) || defined(__aarch64__)
  // Here the unwinder's context is the system's ucontext_t.
  unw_cursor_t cursor;
  auto* context = const_cast<unw_context_t*>(static_cast<const unw_context_t*>(signalContext));
  if (unw_init_local2(&cursor, context, UNW_INIT_SIGNAL_FRAME) < 0)
    return false;
  CaptureFromCursor(cursor, c, 0);
  c.firstFrameExact = true;
  return true;
#else
  (void)signalContext;
  (void)c;
  return false;
#endif
}

// Captures the calling thread from here, leaving out the frames at or below `skipAtOrBelow`.
__attribute__((noinline)) void CaptureHere(ThreadCapture& c, unw_word_t skipAtOrBelow)
{
  unw_context_t context;
  unw_cursor_t cursor;
  if (unw_getcontext(&context) < 0 || unw_init_local(&cursor, &context) < 0)
    return;
  CaptureFromCursor(cursor, c, skipAtOrBelow);
  c.firstFrameExact = false; // every frame kept is a caller's
}

void DumpFutexWake(std::atomic<int>& word)
{
  syscall(SYS_futex, reinterpret_cast<int*>(&word), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

// The dump signal: the thread puts itself into the slot the writer made for it.
void DumpSignalHandler(int, siginfo_t*, void* uc)
{
  const int savedErrno = errno;
  ReportState* r = g_report;
  const long self = ThreadId();
  if (r) {
    for (int i = 0; i < r->threadCount; ++i) {
      ThreadCapture& c = r->threads[i];
      if (c.tid.load() != self)
        continue;
      int expected = kAsked;
      if (!c.state.compare_exchange_strong(expected, kBusy))
        break;
      if (!uc || !CaptureSignalContext(uc, c))
        c.frameCount = c.registerCount = 0;
      c.state.store(kAnswered);
      g_answered.fetch_add(1);
      DumpFutexWake(g_answered);
      break;
    }
  }
  errno = savedErrno;
}

long long DumpMonotonicMs()
{
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// A thread's name from /proc/self/task/<tid>/comm.
void ReadThreadName(long tid, char* name, std::size_t size)
{
  char path[64] = "/proc/self/task/";
  platform::AppendDecimal(path, sizeof path, static_cast<unsigned long long>(tid));
  platform::AppendText(path, sizeof path, "/comm");
  name[0] = '\0';
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return;
  ssize_t n;
  do
    n = read(fd, name, size - 1);
  while (n < 0 && errno == EINTR);
  close(fd);
  std::size_t length = n > 0 ? static_cast<std::size_t>(n) : 0;
  while (length > 0 && (name[length - 1] == '\n' || name[length - 1] == '\0'))
    --length;
  name[length] = '\0';
}

// Whether a thread blocks a signal, from the "SigBlk:" mask of /proc/self/task/<tid>/status.
bool DumpThreadBlocks(long tid, int sig)
{
  char path[64] = "/proc/self/task/";
  platform::AppendDecimal(path, sizeof path, static_cast<unsigned long long>(tid));
  platform::AppendText(path, sizeof path, "/status");
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return false;
  char* text = g_report->status;
  std::size_t length = 0;
  for (;;) {
    const ssize_t n = read(fd, text + length, sizeof g_report->status - 1 - length);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      break;
    length += static_cast<std::size_t>(n);
  }
  close(fd);
  text[length] = '\0';
  const char* at = std::strstr(text, "SigBlk:");
  if (!at)
    return false;
  at += 7;
  while (*at == ' ' || *at == '\t')
    ++at;
  // The mask in hexadecimal, highest signal first: signal n is bit n - 1.
  const char* end = at;
  while ((*end >= '0' && *end <= '9') || (*end >= 'a' && *end <= 'f'))
    ++end;
  const int bit = sig - 1;
  const long digit = static_cast<long>(end - at) - 1 - bit / 4;
  if (digit < 0)
    return false;
  const char c = at[digit];
  const int value = c <= '9' ? c - '0' : c - 'a' + 10;
  return (value >> (bit % 4)) & 1;
}

struct DirectoryEntry64 {
  ino64_t d_ino;
  off64_t d_off;
  unsigned short d_reclen;
  unsigned char d_type;
  char d_name[1];
};

// Lists the other threads into the slots, asks each with the dump signal and waits, bounded,
// for their answers.
void AskTheOtherThreads(long self)
{
  ReportState& r = *g_report;
  r.threadCount = 0;
  r.threadsSeen = 0;
  const int dir = open("/proc/self/task", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0)
    return;
  for (;;) {
    const long n = syscall(SYS_getdents64, dir, r.directory, sizeof r.directory);
    if (n <= 0)
      break;
    for (long at = 0; at < n;) {
      const auto* entry = reinterpret_cast<const DirectoryEntry64*>(r.directory + at);
      at += entry->d_reclen;
      long tid = 0;
      const char* p = entry->d_name;
      if (*p < '0' || *p > '9')
        continue;
      for (; *p >= '0' && *p <= '9'; ++p)
        tid = tid * 10 + (*p - '0');
      if (tid == self)
        continue;
      if (r.threadCount < kMaxThreads) {
        ThreadCapture& c = r.threads[r.threadCount++];
        c.state.store(kIdle);
        c.frameCount = c.registerCount = 0;
        c.stackLength = 0;
        c.blocksSignal = false;
        c.tid.store(tid);
        ReadThreadName(tid, c.name, sizeof c.name);
      } else if (r.threadsSeen - r.threadCount < static_cast<int>(sizeof r.unslotted / sizeof r.unslotted[0])) {
        r.unslotted[r.threadsSeen - r.threadCount] = tid;
      }
      ++r.threadsSeen;
    }
  }
  close(dir);
  if (!g_prepared.load())
    return; // no dump handler: the threads are listed, but asking would end the process
  g_answered.store(0);
  int asked = 0;
  const pid_t pid = getpid();
  for (int i = 0; i < r.threadCount; ++i) {
    ThreadCapture& c = r.threads[i];
    // A thread that blocks every signal (as some libraries' worker threads do) cannot answer:
    // it is not waited for.
    c.blocksSignal = DumpThreadBlocks(c.tid.load(), g_dumpSignal);
    if (c.blocksSignal) {
      c.state.store(kLate);
      continue;
    }
    c.state.store(kAsked);
    if (syscall(SYS_tgkill, pid, c.tid.load(), g_dumpSignal) == 0)
      ++asked;
    else
      c.state.store(kLate); // ended meanwhile
  }
  const long long deadline = DumpMonotonicMs() + g_answerWaitMs.load();
  for (;;) {
    const int seen = g_answered.load();
    if (seen >= asked)
      break;
    const long long left = deadline - DumpMonotonicMs();
    if (left <= 0)
      break;
    timespec wait{static_cast<time_t>(left / 1000), static_cast<long>(left % 1000) * 1000000};
    syscall(SYS_futex, reinterpret_cast<int*>(&g_answered), FUTEX_WAIT_PRIVATE, seen, &wait, nullptr, 0);
  }
  for (int i = 0; i < r.threadCount; ++i) {
    int expected = kAsked;
    r.threads[i].state.compare_exchange_strong(expected, kLate);
  }
}

// ---- Modules ----

void DumpReadBuildId(const dl_phdr_info* info, const ElfW(Phdr)& note, DumpModule& m)
{
  const unsigned char* at = reinterpret_cast<const unsigned char*>(info->dlpi_addr + note.p_vaddr);
  const unsigned char* end = at + note.p_memsz;
  while (at + sizeof(ElfW(Nhdr)) <= end) {
    const auto* header = reinterpret_cast<const ElfW(Nhdr)*>(at);
    const std::size_t nameSize = (header->n_namesz + 3) & ~std::size_t{3};
    const std::size_t descSize = (header->n_descsz + 3) & ~std::size_t{3};
    const unsigned char* name = at + sizeof(ElfW(Nhdr));
    const unsigned char* desc = name + nameSize;
    if (desc + descSize > end)
      return;
    if (header->n_type == NT_GNU_BUILD_ID && header->n_namesz == 4 && std::memcmp(name, "GNU", 4) == 0) {
      m.buildIdLength = header->n_descsz < kBuildIdBytes ? static_cast<int>(header->n_descsz) : static_cast<int>(kBuildIdBytes);
      std::memcpy(m.buildId, desc, static_cast<std::size_t>(m.buildIdLength));
      return;
    }
    at = desc + descSize;
  }
}

int DumpAddModule(dl_phdr_info* info, std::size_t, void*)
{
  ReportState& r = *g_report;
  if (r.moduleCount >= kMaxModules)
    return 1;
  DumpModule& m = r.modules[r.moduleCount];
  m = DumpModule{};
  m.base = info->dlpi_addr;
  m.low = ~unw_word_t{0};
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& ph = info->dlpi_phdr[i];
    if (ph.p_type == PT_LOAD) {
      const unw_word_t low = info->dlpi_addr + ph.p_vaddr;
      if (low < m.low)
        m.low = low;
      if (low + ph.p_memsz > m.high)
        m.high = low + ph.p_memsz;
    } else if (ph.p_type == PT_NOTE && m.buildIdLength == 0) {
      DumpReadBuildId(info, ph, m);
    }
  }
  if (m.high == 0)
    return 0;
  // The program itself has no name here.
  m.path = info->dlpi_name && info->dlpi_name[0] ? info->dlpi_name : r.executable;
  ++r.moduleCount;
  return 0;
}

const DumpModule* DumpModuleOf(unw_word_t address)
{
  const ReportState& r = *g_report;
  for (int i = 0; i < r.moduleCount; ++i)
    if (address >= r.modules[i].low && address < r.modules[i].high)
      return &r.modules[i];
  return nullptr;
}

// ---- Writing the sections ----

void DumpPutThread(const ThreadCapture& c, long tid, const char* note)
{
  DumpPut("Thread ");
  DumpPutDecimal(static_cast<unsigned long long>(tid));
  DumpPut(" \"");
  DumpPut(c.name);
  DumpPut("\"");
  DumpPut(note);
  DumpPut("\n");
}

void DumpPutCapture(const ThreadCapture& c)
{
  DumpPut("Registers:\n");
  for (int i = 0; i < c.registerCount; ++i) {
    DumpPut(i % 4 == 0 ? "  " : " ");
    DumpPut(kRegisters[i].name);
    DumpPut(" ");
    DumpPutAddress(c.registers[i]);
    if (i % 4 == 3 || i + 1 == c.registerCount)
      DumpPut("\n");
  }
  // A caller's address is the return address, just past its call: the module offset names
  // the call instead (one byte back), so that a symbol tool finds the calling function even
  // when the call is its last instruction. Only the first frame of a thread taken from a
  // signal is the instruction itself.
  DumpPut("Frames:\n");
  for (int i = 0; i < c.frameCount; ++i) {
    const unw_word_t ip = c.frames[i];
    const unw_word_t at = i == 0 && c.firstFrameExact ? ip : ip - 1;
    DumpPut("  #");
    DumpPutDecimal(static_cast<unsigned long long>(i));
    DumpPut(" ");
    DumpPutAddress(ip);
    DumpPut(" ");
    if (const DumpModule* m = DumpModuleOf(at)) {
      DumpPut(m->path);
      DumpPut("+0x");
      DumpPutHex(at - m->base, 1);
    } else {
      DumpPut("?");
    }
    DumpPut("\n");
  }
  DumpPut("Stack memory from ");
  DumpPutAddress(c.stackAddress);
  DumpPut(", ");
  DumpPutDecimal(c.stackLength);
  DumpPut(" bytes:\n");
  for (std::size_t line = 0; line < c.stackLength; line += 16) {
    DumpPut("  ");
    DumpPutHex(c.stackAddress + line, 2 * static_cast<int>(sizeof(unw_word_t)));
    for (std::size_t i = line; i < line + 16 && i < c.stackLength; ++i) {
      DumpPut(" ");
      DumpPutHex(c.stack[i], 2);
    }
    DumpPut("\n");
  }
}

void DumpPutModules()
{
  const ReportState& r = *g_report;
  for (int i = 0; i < r.moduleCount; ++i) {
    const DumpModule& m = r.modules[i];
    DumpPut("  ");
    DumpPutAddress(m.low);
    DumpPut(" ");
    DumpPut(m.path);
    DumpPut(" build id ");
    if (m.buildIdLength == 0)
      DumpPut("none");
    for (int b = 0; b < m.buildIdLength; ++b)
      DumpPutHex(m.buildId[b], 2);
    DumpPut("\n");
  }
}

// Writes the failing thread, the other threads and the modules.
void PutThreadsAndModules(const EXCEPTION_POINTERS* info, unw_word_t handlerFrame)
{
  ReportState& r = *g_report;
  const long self = ThreadId();
  r.moduleCount = 0;
  dl_iterate_phdr(&DumpAddModule, nullptr);

  ThreadCapture& failing = r.failing;
  failing.tid.store(self);
  ReadThreadName(self, failing.name, sizeof failing.name);
  failing.frameCount = failing.registerCount = 0;
  failing.stackLength = 0;
  const void* signalContext = info && info->ContextRecord ? info->ContextRecord->SignalContext : nullptr;
  if (!signalContext || !CaptureSignalContext(signalContext, failing))
    CaptureHere(failing, handlerFrame);
  DumpPutThread(failing, self, ", failing");
  DumpPutCapture(failing);

  AskTheOtherThreads(self);
  DumpPut("\nThreads:\n");
  for (int i = 0; i < r.threadCount; ++i) {
    const ThreadCapture& c = r.threads[i];
    const bool answered = c.state.load() == kAnswered;
    DumpPutThread(c, c.tid.load(), answered ? "" : c.blocksSignal ? ": no answer, blocks the dump signal" : ": no answer");
    if (answered)
      DumpPutCapture(c);
  }
  const int unslotted = r.threadsSeen - r.threadCount;
  for (int i = 0; i < unslotted && i < static_cast<int>(sizeof r.unslotted / sizeof r.unslotted[0]); ++i) {
    DumpPut("Thread ");
    DumpPutDecimal(static_cast<unsigned long long>(r.unslotted[i]));
    DumpPut(": not asked, no slot left\n");
  }
  DumpPut("\nModules:\n");
  DumpPutModules();
}

} // namespace

namespace platform {

void AppendText(char* buffer, std::size_t size, const char* text)
{
  if (!buffer || size == 0)
    return;
  std::size_t at = Length(buffer);
  for (std::size_t i = 0; text && text[i] && at + 1 < size; ++i)
    buffer[at++] = text[i];
  buffer[at < size ? at : size - 1] = '\0';
}

namespace {
void AppendNumber(char* buffer, std::size_t size, unsigned long long value, int minDigits, unsigned base)
{
  char digits[32];
  int n = 0;
  do {
    const unsigned d = static_cast<unsigned>(value % base);
    digits[n++] = static_cast<char>(d < 10 ? '0' + d : 'a' + d - 10);
    value /= base;
  } while (value && n < 31);
  while (n < minDigits && n < 31)
    digits[n++] = '0';
  char text[32];
  for (int i = 0; i < n; ++i)
    text[i] = digits[n - 1 - i];
  text[n] = '\0';
  AppendText(buffer, size, text);
}
} // namespace

void AppendDecimal(char* buffer, std::size_t size, unsigned long long value, int minDigits)
{
  AppendNumber(buffer, size, value, minDigits, 10);
}

void AppendHex(char* buffer, std::size_t size, unsigned long long value, int minDigits)
{
  AppendNumber(buffer, size, value, minDigits, 16);
}

void EnsureAlternateSignalStack()
{
  if (t_altStack.memory)
    return;
  void* memory = std::malloc(kAltStackSize);
  if (!memory)
    return;
  stack_t stack{};
  stack.ss_sp = memory;
  stack.ss_size = kAltStackSize;
  if (sigaltstack(&stack, nullptr) != 0) {
    std::free(memory);
    return;
  }
  t_altStack.memory = memory;
}

bool FaultHandlersInstalled()
{
  return g_installed.load();
}

void PrepareCrashReports()
{
  if (g_prepared.load())
    return;
  void* memory = mmap(nullptr, sizeof(ReportState), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED)
    return;
  void* stacks = mmap(nullptr, kFailingStackBytes + kMaxThreads * kThreadStackBytes, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (stacks == MAP_FAILED) {
    munmap(memory, sizeof(ReportState));
    return;
  }
  auto* state = new (memory) ReportState;
  auto* bytes = static_cast<unsigned char*>(stacks);
  state->failing.stack = bytes;
  state->failing.stackCapacity = kFailingStackBytes;
  for (int i = 0; i < kMaxThreads; ++i) {
    state->threads[i].stack = bytes + kFailingStackBytes + static_cast<std::size_t>(i) * kThreadStackBytes;
    state->threads[i].stackCapacity = kThreadStackBytes;
  }
  const ssize_t n = readlink("/proc/self/exe", state->executable, sizeof state->executable - 1);
  state->executable[n > 0 ? n : 0] = '\0';
  g_report = state;

  // The unwinder keeps no cache (so takes no lock of its own in a handler), and its first
  // use, which resolves the loader's tables, happens now.
  unw_set_caching_policy(unw_local_addr_space, UNW_CACHE_NONE);
  CaptureHere(state->failing, 0);
  state->moduleCount = 0;
  dl_iterate_phdr(&DumpAddModule, nullptr);

  g_dumpSignal = SIGRTMIN + 3;
  struct sigaction action{};
  action.sa_sigaction = &DumpSignalHandler;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(g_dumpSignal, &action, nullptr);
  g_prepared.store(true);
}

void SetThreadAnswerWait(unsigned milliseconds)
{
  g_answerWaitMs.store(milliseconds);
}

int ThreadDumpSignal()
{
  return g_dumpSignal;
}

bool WriteCrashReport(const char* path, const char* headline, const EXCEPTION_POINTERS* info, const void* handlerFrame)
{
  if (!path || !*path)
    return false;
  // One report at a time: a thread that starts one while another thread writes its own waits
  // (answering the dump signal meanwhile) for the process to end with that report.
  const long self = ThreadId();
  long owner = 0;
  const bool owned = g_reportingThread.compare_exchange_strong(owner, self);
  if (!owned && owner != self)
    for (;;)
      pause();
  // A failure inside the writer (an abort of a library it calls) does not start a second one.
  if (g_writing.exchange(true))
    return false;
  struct Release {
    bool owned;
    ~Release()
    {
      g_writing.store(false);
      if (owned)
        g_reportingThread.store(0);
    }
  } release{owned};
  if (!handlerFrame)
    handlerFrame = __builtin_frame_address(0);

  // The temporary: ".<name>.<pid>.tmp" beside the report.
  char temporary[4096] = "";
  const char* slash = std::strrchr(path, '/');
  const std::size_t folderLength = slash ? static_cast<std::size_t>(slash - path + 1) : 0;
  if (folderLength + 64 + Length(path) >= sizeof temporary)
    return false;
  std::memcpy(temporary, path, folderLength);
  temporary[folderLength] = '\0';
  AppendText(temporary, sizeof temporary, ".");
  AppendText(temporary, sizeof temporary, path + folderLength);
  AppendText(temporary, sizeof temporary, ".");
  AppendDecimal(temporary, sizeof temporary, static_cast<unsigned long long>(getpid()));
  AppendText(temporary, sizeof temporary, ".tmp");
  unlink(temporary); // a stale one of an earlier crash of a process with the same id
  const int fd = open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0)
    return false;

  bool ok = WriteText(fd, headline ? headline : "") && WriteText(fd, "\n\n");
  char line[256];
  if (info && info->ExceptionRecord) {
    const EXCEPTION_RECORD& r = *info->ExceptionRecord;
    line[0] = '\0';
    AppendText(line, sizeof line, "Exception code: 0x");
    AppendHex(line, sizeof line, r.ExceptionCode, 8);
    AppendText(line, sizeof line, "\nInstruction address: 0x");
    AppendHex(line, sizeof line, reinterpret_cast<ULONG_PTR>(r.ExceptionAddress), 8);
    if (r.NumberParameters >= 2) {
      AppendText(line, sizeof line, "\nAccessed address: 0x");
      AppendHex(line, sizeof line, r.ExceptionInformation[1], 8);
    }
    AppendText(line, sizeof line, "\n");
    ok = ok && WriteText(fd, line);
  }
  if (info && info->ContextRecord) {
    line[0] = '\0';
    AppendText(line, sizeof line, "Signal: ");
    AppendText(line, sizeof line, SignalName(info->ContextRecord->Signal));
    AppendText(line, sizeof line, " (");
    AppendDecimal(line, sizeof line, static_cast<unsigned long long>(info->ContextRecord->Signal));
    AppendText(line, sizeof line, "), code ");
    const int code = info->ContextRecord->SignalCode;
    if (code < 0)
      AppendText(line, sizeof line, "-");
    AppendDecimal(line, sizeof line, static_cast<unsigned long long>(code < 0 ? -static_cast<long long>(code) : code));
    if (info->ContextRecord->StackPointer) {
      AppendText(line, sizeof line, "\nStack pointer: 0x");
      AppendHex(line, sizeof line, info->ContextRecord->StackPointer, 8);
    }
    AppendText(line, sizeof line, "\n");
    ok = ok && WriteText(fd, line);
  }
  line[0] = '\0';
  AppendText(line, sizeof line, "Process: ");
  AppendDecimal(line, sizeof line, static_cast<unsigned long long>(getpid()));
  AppendText(line, sizeof line, ", thread: ");
  AppendDecimal(line, sizeof line, static_cast<unsigned long long>(self));
  AppendText(line, sizeof line, "\n\nStack of the thread:\n");
  ok = ok && WriteText(fd, line);
  if (g_report) {
    g_report->fd = fd;
    g_report->outputLength = 0;
    g_report->outputOk = true;
    PutThreadsAndModules(info, reinterpret_cast<unw_word_t>(handlerFrame));
    DumpFlush();
    ok = ok && g_report->outputOk;
    g_report->fd = -1;
  } else {
    ok = ok && WriteText(fd, "  (the crash handlers were not installed)\n\nModules:\n");
  }
  ok = ok && WriteText(fd, "\nMemory map:\n");
  CopyModuleMap(fd);
  ok = ok && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  if (!ok || rename(temporary, path) != 0) {
    unlink(temporary);
    return false;
  }
  if (folderLength > 0 && folderLength < sizeof line) {
    std::memcpy(line, path, folderLength);
    line[folderLength] = '\0';
    const int folder = open(line, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
      fsync(folder);
      close(folder);
    }
  }
  return true;
}

} // namespace platform

LPTOP_LEVEL_EXCEPTION_FILTER SetUnhandledExceptionFilter(LPTOP_LEVEL_EXCEPTION_FILTER filter)
{
  const LPTOP_LEVEL_EXCEPTION_FILTER previous = g_filter.exchange(filter);
  if (!g_installed.exchange(true)) {
    // Everything a report needs is made now, so that a report later allocates nothing.
    platform::PrepareCrashReports();
    platform::EnsureAlternateSignalStack();
    struct sigaction action{};
    action.sa_sigaction = &FaultHandler;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL})
      sigaction(sig, &action, nullptr);
  }
  return previous;
}

UINT SetErrorMode(UINT mode)
{
  return g_errorMode.exchange(mode);
}

UINT GetErrorMode()
{
  return g_errorMode.load();
}
