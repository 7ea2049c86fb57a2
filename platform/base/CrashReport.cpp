#include "platform/base/CrashReport.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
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

// Copies the process's module map (/proc/self/maps) into the report.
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

bool WriteCrashReport(const char* path, const char* headline, const EXCEPTION_POINTERS* info)
{
  if (!path || !*path)
    return false;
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
    if (info->ContextRecord) {
      line[0] = '\0';
      AppendText(line, sizeof line, "Signal: ");
      AppendText(line, sizeof line, SignalName(info->ContextRecord->Signal));
      AppendText(line, sizeof line, " (");
      AppendDecimal(line, sizeof line, static_cast<unsigned long long>(info->ContextRecord->Signal));
      AppendText(line, sizeof line, "), code ");
      AppendDecimal(line, sizeof line, static_cast<unsigned long long>(info->ContextRecord->SignalCode));
      AppendText(line, sizeof line, "\nStack pointer: 0x");
      AppendHex(line, sizeof line, info->ContextRecord->StackPointer, 8);
      AppendText(line, sizeof line, "\n");
      ok = ok && WriteText(fd, line);
    }
  }
  line[0] = '\0';
  AppendText(line, sizeof line, "Process: ");
  AppendDecimal(line, sizeof line, static_cast<unsigned long long>(getpid()));
  AppendText(line, sizeof line, ", thread: ");
  AppendDecimal(line, sizeof line, static_cast<unsigned long long>(ThreadId()));
  AppendText(line, sizeof line, "\n\nStack of the thread:\n");
  ok = ok && WriteText(fd, line);
  void* frames[64];
  const int count = backtrace(frames, 64);
  if (count > 0)
    backtrace_symbols_fd(frames, count, fd);
  ok = ok && WriteText(fd, "\nModules:\n");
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
    // The loader resolves the stack walker now, so that a report later allocates nothing.
    void* frames[4];
    backtrace(frames, 4);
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
