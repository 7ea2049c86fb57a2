// A file transfer that transfers nothing, for deployment managers built by tests and fuzz
// targets, so that no FTP worker looks for a control box.
#pragma once

#include "dovrel/mc/FTPFileTransfer.h"

namespace dovreltest {

struct NullFileTransfer : mc::IFileTransfer {
  void SetServerAddress(std::uint32_t) override {}
  bool Upload(const wchar_t*, const wchar_t*, int, mc::FileTransferCompletion, void*) override { return false; }
  bool Download(const wchar_t*, const wchar_t*) override { return false; }
  bool IsConnected() override { return false; }
  bool Cancel(bool) override { return true; }
};

} // namespace dovreltest
