#include "tessam/TriangleCall.h"

#include <triangle.h>

#include <csetjmp>
#include <cstdlib>
#include <mutex>
#include <string>

namespace {
std::mutex g_triangleMutex;
thread_local std::jmp_buf* t_exitTarget = nullptr;
thread_local int t_exitStatus = 0;
} // namespace

// The library ends the process through this function when it cannot go on. Defined here, it is
// found before the library's own definition, and returns control to the call in progress.
extern "C" __attribute__((visibility("default"))) void triexit(int status)
{
  if (t_exitTarget) {
    t_exitStatus = status == 0 ? 1 : status;
    std::longjmp(*t_exitTarget, 1);
  }
  std::exit(status);
}

int tessam_RunTriangle(const char* switches, triangulateio* in, triangulateio* out)
{
  std::lock_guard<std::mutex> lock(g_triangleMutex);
  std::string text(switches);
  std::jmp_buf target;
  t_exitStatus = 0;
  t_exitTarget = &target;
  if (setjmp(target) == 0)
    triangulate(text.data(), in, out, nullptr);
  t_exitTarget = nullptr;
  return t_exitStatus;
}
