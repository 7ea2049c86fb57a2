// DDE execute between copies of a program.
//
// The window messages and parameter packing of DDE (WM_DDE_EXECUTE carries its command
// memory handle directly; WM_DDE_ACK packs a status and that handle), and a per-user local
// channel in place of the desktop's DDE conversation: the running copy listens on a Unix socket
// named after the service, in a folder only its user may enter ($XDG_RUNTIME_DIR/velmora, else
// /tmp/velmora-<uid>, each with "-<session>" when VELMORA_SESSION names one, so that copies in
// two sessions never reach each other), and hands every command it receives to its window as
// WM_DDE_EXECUTE (with the command in global memory, wParam a window of the channel that takes
// the acknowledgement and frees the memory). A second copy sends its command with SendDdeExecute.
#pragma once

#include "platform/base/WinTypes.h"

#include <memory>
#include <string>

constexpr UINT WM_DDE_INITIATE = 0x03E0;
constexpr UINT WM_DDE_TERMINATE = 0x03E1;
constexpr UINT WM_DDE_ACK = 0x03E4;
constexpr UINT WM_DDE_EXECUTE = 0x03E8;

using PUINT_PTR = UINT_PTR*;

LPARAM PackDDElParam(UINT message, UINT_PTR low, UINT_PTR high);
BOOL UnpackDDElParam(UINT message, LPARAM lParam, PUINT_PTR low, PUINT_PTR high);
BOOL FreeDDElParam(UINT message, LPARAM lParam);
LPARAM ReuseDDElParam(LPARAM lParam, UINT messageIn, UINT messageOut, UINT_PTR low, UINT_PTR high);

namespace platform::dde {

// The socket path of a service for the current user and session (platform::SessionSuffix); its
// folder is created, mode 0700.
std::string ChannelPath(const std::wstring& service);

class DdeExecuteServer {
public:
  DdeExecuteServer();
  ~DdeExecuteServer();
  DdeExecuteServer(const DdeExecuteServer&) = delete;
  DdeExecuteServer& operator=(const DdeExecuteServer&) = delete;

  // Called on the thread of `window`: listens for the service and posts each command received
  // to `window`. False when the channel cannot be opened.
  bool Start(const std::wstring& service, HWND window);
  // Stops listening and removes the socket.
  void Stop();
  // Commands longer than this many bytes are cut there.
  static constexpr size_t kMaxCommandBytes = 64 * 1024;

private:
  struct State;
  std::unique_ptr<State> m_state;
};

// Sends one command to the running copy; true when it was handed over. Waits at most
// `timeoutMs` for the connection.
bool SendDdeExecute(const std::wstring& service, const std::wstring& command, DWORD timeoutMs = 5000);

} // namespace platform::dde
