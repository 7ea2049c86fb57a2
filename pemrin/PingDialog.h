// CPingDialog: sends four ICMP echo requests to a host from a worker thread and shows one line
// per request, the reply with its size and round-trip time or "Request timed out". Its template
// (10006: Cancel 10040, title 10053, target 10071, lines 10076-10079) lives in the application's
// resources.
//
// The worker never touches a window: it keeps each line under a lock and posts its number to
// the dialog, which shows it on the UI thread. Cancel (or any other end of the dialog) closes the
// socket and wakes the worker's pause, and the dialog waits for the worker to end.
#pragma once

#include "pemrin/GenericDlg.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace platform::net {
class IcmpSocket;
}

// Settings of every ping dialog.
struct PingSettings {
  std::string defaultHost = "127.0.0.1";
  int receiveTimeoutMs = 1000;
  int sendTimeoutMs = 1000;
  int pauseMs = 1000; // between a reply and the next request
  // Opens the socket for an identifier; the platform's ICMP socket unless a test replaces it.
  std::function<std::unique_ptr<platform::net::IcmpSocket>(std::uint16_t)> openSocket;
};

class CPingDialog : public VU21GenericDlg {
public:
  // `host` (at most 35 characters are kept) or, with null, the default host.
  explicit CPingDialog(const char* host = nullptr, CWnd* parent = nullptr);
  ~CPingDialog() override;

  static PingSettings& Settings();

  BOOL OnInitDialog() override;

  // The Internet checksum of `length` bytes.
  static std::uint16_t checksum(const std::uint16_t* words, int length);
  // Type 8, code 0, identifier, zero checksum and sequence 0; bytes 12 to `length` are 0x45.
  static void fill_icmp_data(char* buffer, int length);
  // Shows the reply in `bytes` (IPv4 header and ICMP message) from `source` as line `request`;
  // ignores anything that is no echo reply to this process or is too short for what it claims.
  void decode_resp(const char* bytes, int length, std::uint32_t source, int request);

  // The text of line `request` as the worker left it.
  CString LineText(int request) const;

  static constexpr UINT kTemplate = 10006;
  static constexpr int kRequests = 4;

protected:
  afx_msg void OnButtonCancel();
  afx_msg void OnDestroy();
  afx_msg LRESULT OnLineReady(WPARAM request, LPARAM);
  DECLARE_MESSAGE_MAP()

private:
  void Fail(const wchar_t* text);
  void Worker();
  void SetLine(int request, const CString& text);
  void EndTest();

  std::string m_host;
  std::unique_ptr<platform::net::IcmpSocket> m_socket;
  std::uint32_t m_destination = 0;
  std::thread m_worker;
  mutable std::mutex m_lock;
  std::condition_variable m_wake;
  bool m_stopping = false;
  CString m_lines[kRequests];
};
