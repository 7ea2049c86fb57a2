// Dial-up and VPN connections: the Remote Access calls the program makes (phone-book entries,
// their dial parameters, dialling, active connections, their status, hang-up, error texts).
//
// The connections themselves come from a back end (`platform::ras::RasBackEnd`):
// - NetworkManager, through its command-line client `nmcli`, when that program is on the path:
//   the phone book is NetworkManager's VPN, WireGuard, mobile-broadband and PPPoE connections;
//   a dial brings the connection up with the password handed over a pipe (never on a command
//   line, never logged); a hang-up takes it down.
// - none: an empty phone book and no connections, when `nmcli` is missing or the environment
//   variable VELMORA_RAS is "none".
// - a back end of the caller's (the tests' scripted one) set with `SetRasBackEnd`.
//
// Dial events: RasDialW with a notification window (notifier type 0xFFFFFFFF) posts the
// registered message "RasDialEvent" (0xCCCD when it cannot be registered) with the state in
// wParam and the error in lParam; with a callback (notifier type 1) it calls the callback with
// the handle, that message, the state, the error and extended error 0. The first event (port
// opening) is sent when the dial starts; later ones whenever a status query sees the state
// change. Events run on the thread that dials or queries.
//
// Handles are small numbers, never reused during a run. Strings use the sizes of the originals
// in characters; the structures' dwSize is their size here.
#pragma once

#include "platform/base/WinTypes.h"

#include <memory>
#include <string>
#include <vector>

constexpr DWORD RAS_MaxEntryName = 256;
constexpr DWORD RAS_MaxDeviceType = 16;
constexpr DWORD RAS_MaxDeviceName = 128;
constexpr DWORD RAS_MaxPhoneNumber = 128;
constexpr DWORD RAS_MaxCallbackNumber = 128;
#ifndef UNLEN
#define UNLEN 256
#endif
#ifndef PWLEN
#define PWLEN 256
#endif
#ifndef DNLEN
#define DNLEN 15
#endif
constexpr UINT WM_RASDIALEVENT = 0xCCCD;

// RAS error numbers the layer gives.
constexpr DWORD ERROR_BUFFER_TOO_SMALL_RAS = 603;
constexpr DWORD ERROR_INVALID_SIZE = 632;
constexpr DWORD ERROR_CANNOT_FIND_PHONEBOOK_ENTRY = 623;
constexpr DWORD ERROR_REMOTE_DISCONNECTION = 629;
constexpr DWORD ERROR_USER_DISCONNECTION = 631;
constexpr DWORD ERROR_INVALID_HANDLE_RAS = 6;
constexpr DWORD ERROR_NO_ANSWER = 678;
constexpr DWORD ERROR_AUTHENTICATION_FAILURE = 691;
constexpr DWORD ERROR_VPN_NOT_ESTABLISHED = 800;

struct RasConnectionTag;
using HRASCONN = RasConnectionTag*;

enum RASCONNSTATE : DWORD {
  RASCS_OpenPort = 0,
  RASCS_PortOpened,
  RASCS_ConnectDevice,
  RASCS_DeviceConnected,
  RASCS_AllDevicesConnected,
  RASCS_Authenticate,
  RASCS_AuthNotify,
  RASCS_AuthRetry,
  RASCS_AuthCallback,
  RASCS_AuthChangePassword,
  RASCS_AuthProject,
  RASCS_AuthLinkSpeed,
  RASCS_AuthAck,
  RASCS_ReAuthenticate,
  RASCS_Authenticated,
  RASCS_PrepareForCallback,
  RASCS_WaitForModemReset,
  RASCS_WaitForCallback,
  RASCS_Projected,
  RASCS_StartAuthentication,
  RASCS_CallbackComplete,
  RASCS_LogonNetwork,
  RASCS_SubEntryConnected,
  RASCS_SubEntryDisconnected,
  RASCS_Interactive = 0x1000,
  RASCS_RetryAuthentication,
  RASCS_CallbackSetByCaller,
  RASCS_PasswordExpired,
  RASCS_InvokeEapUI,
  RASCS_Connected = 0x2000,
  RASCS_Disconnected,
};

struct RASENTRYNAMEW {
  DWORD dwSize;
  WCHAR szEntryName[RAS_MaxEntryName + 1];
  DWORD dwFlags;
  WCHAR szPhonebookPath[MAX_PATH + 1];
};

struct RASDIALPARAMSW {
  DWORD dwSize;
  WCHAR szEntryName[RAS_MaxEntryName + 1];
  WCHAR szPhoneNumber[RAS_MaxPhoneNumber + 1];
  WCHAR szCallbackNumber[RAS_MaxCallbackNumber + 1];
  WCHAR szUserName[UNLEN + 1];
  WCHAR szPassword[PWLEN + 1];
  WCHAR szDomain[DNLEN + 1];
  DWORD dwSubEntry;
  ULONG_PTR dwCallbackId;
  DWORD dwIfIndex;
};

struct RASCONNW {
  DWORD dwSize;
  HRASCONN hrasconn;
  WCHAR szEntryName[RAS_MaxEntryName + 1];
  WCHAR szDeviceType[RAS_MaxDeviceType + 1];
  WCHAR szDeviceName[RAS_MaxDeviceName + 1];
  WCHAR szPhonebook[MAX_PATH];
  DWORD dwSubEntry;
};

struct RASCONNSTATUSW {
  DWORD dwSize;
  RASCONNSTATE rasconnstate;
  DWORD dwError;
  WCHAR szDeviceType[RAS_MaxDeviceType + 1];
  WCHAR szDeviceName[RAS_MaxDeviceName + 1];
  WCHAR szPhoneNumber[RAS_MaxPhoneNumber + 1];
};

// The callback form of dial events (notifier type 1).
using RASDIALFUNC1 = void (*)(HRASCONN connection, UINT message, RASCONNSTATE state, DWORD error,
                              DWORD extendedError);

// Lists the entries of the phone book (`phonebook` null: the default one). With a buffer too
// small (or null), ERROR_BUFFER_TOO_SMALL_RAS and the bytes needed in *bytes.
DWORD RasEnumEntriesW(LPCWSTR reserved, LPCWSTR phonebook, RASENTRYNAMEW* entries, DWORD* bytes, DWORD* count);
// Fills the user name and saved password of params->szEntryName; *passwordSaved tells whether
// the entry keeps a password. ERROR_CANNOT_FIND_PHONEBOOK_ENTRY for an unknown entry.
DWORD RasGetEntryDialParamsW(LPCWSTR phonebook, RASDIALPARAMSW* params, BOOL* passwordSaved);
// Starts dialling the entry with the parameters' user name and password. notifierType
// 0xFFFFFFFF: `notifier` is the HWND that gets dial events; 1: a RASDIALFUNC1; 0 or no
// notifier: none. On success *connection holds the new handle.
DWORD RasDialW(LPVOID extensions, LPCWSTR phonebook, RASDIALPARAMSW* params, DWORD notifierType, LPVOID notifier,
               HRASCONN* connection);
DWORD RasEnumConnectionsW(RASCONNW* connections, DWORD* bytes, DWORD* count);
// The state of a connection; ERROR_INVALID_HANDLE_RAS for a handle that is not (or no longer)
// a connection.
DWORD RasGetConnectStatusW(HRASCONN connection, RASCONNSTATUSW* status);
DWORD RasHangUpW(HRASCONN connection);
// The text of a RAS error (600 to 999); ERROR_INVALID_PARAMETER outside that range.
DWORD RasGetErrorStringW(UINT error, LPWSTR buffer, DWORD size);

namespace platform::ras {

// One phone-book entry as a back end holds it.
struct RasBackEndEntry {
  std::wstring name;
  std::wstring userName;
  std::wstring password; // only when passwordSaved
  bool passwordSaved = false;
};

// The state of a connection as a back end reports it.
struct RasBackEndStatus {
  RASCONNSTATE state = RASCS_Disconnected;
  DWORD error = 0;
};

// The services under the Remote Access calls. Called under the layer's lock, one call at a time.
class RasBackEnd {
public:
  virtual ~RasBackEnd() = default;
  virtual std::vector<RasBackEndEntry> Entries() = 0;
  // Starts bringing `entry` up; 0 and an id of the back end's own, or a RAS error.
  virtual DWORD Dial(const std::wstring& entry, const std::wstring& userName, const std::wstring& password,
                     std::uint64_t& id) = 0;
  // The connections that are up, as (entry name, id); ids the back end has not handed out
  // before are new to the layer.
  virtual std::vector<std::pair<std::wstring, std::uint64_t>> ActiveConnections() = 0;
  // The state of a connection; false when the id is no connection.
  virtual bool Status(std::uint64_t id, RasBackEndStatus& status) = 0;
  // Takes the connection down; 0 or a RAS error.
  virtual DWORD HangUp(std::uint64_t id) = 0;
};

// Replaces the back end (null: the one the machine offers). Handles of the former back end stop
// being connections.
void SetRasBackEnd(std::shared_ptr<RasBackEnd> backEnd);
// A back end without entries or connections.
std::shared_ptr<RasBackEnd> MakeEmptyRasBackEnd();
// The NetworkManager back end over the given client program.
std::shared_ptr<RasBackEnd> MakeNetworkManagerRasBackEnd(const std::string& nmcliPath = "nmcli");

} // namespace platform::ras
