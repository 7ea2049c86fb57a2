// CHalvexCAN: the one CAN link of the system, the base of every controller that talks CAN.
//
// Opening tries, in a fixed order, the control boxes' controller drivers (82527, SJA1000), the
// zazivad kernel driver, the SYS TEC, Kvaser, Welbarn, PEAK and IXXAT adapter libraries and
// last the UDP CAN emulator on the loopback address, and keeps the first that opens. One
// receive thread then reads frames and hands each to the subclass's HandlePacket; writes are
// plain calls on the caller's thread.
//
// On this platform no CAN adapter driver exists, so the hardware back-ends refuse (a device or
// library that is not there) and the emulator is the working link. The adapter libraries are
// looked up by their file names in the program's folder (then the platform layer's), the
// Welbarn channel library in the program's folder only; `m_adapterLibraryFolder` names another
// folder that holds all of them.
//
// A subclass whose HandlePacket uses its own members calls CloseComms in its own destructor:
// once CloseComms returns, no HandlePacket call runs any more.
#pragma once

#include "dovrel/can/CanPacket.h"
#include "platform/base/String.h"
#include "platform/base/Sync.h"

#include <atomic>
#include <mutex>
#include <vector>

class CDialog;
class CWinThread;

// The controller driver's information block.
struct tagCAN82527_INFO {
  BYTE bytes[128];
};

class CHalvexCAN {
public:
  CHalvexCAN();
  virtual ~CHalvexCAN();
  CHalvexCAN(const CHalvexCAN&) = delete;
  CHalvexCAN& operator=(const CHalvexCAN&) = delete;

  // Opens the first back-end that succeeds and starts the receive thread; false when none
  // opens. An open link is closed first.
  virtual bool OpenComms();
  // Stops and joins the receive thread and closes the back-end; always true.
  virtual bool CloseComms();
  virtual void GetDiagnosticPages(std::vector<CDialog*>& pages, CDialog* parent);
  virtual void EndDiagnostics();
  virtual bool GetCAN82527Info(tagCAN82527_INFO& info);
  // `registers` holds at least 256 bytes.
  virtual bool GetCAN82527Registers(BYTE* registers);

  HalvexCANInterface CANInterfaceType() const { return m_interface.load(); }

  // The driver device-control codes.
  static constexpr DWORD kIoctlReadInfo = 0x222000;
  static constexpr DWORD kIoctlStop = 0x222004;
  static constexpr DWORD kIoctlConfigure = 0x22200C;
  static constexpr DWORD kIoctlReadRegisters = 0x222014;
  static constexpr DWORD kIoctlRegisterEvents[5] = {0x22201C, 0x222024, 0x222020, 0x222028, 0x22202C};
  static constexpr DWORD kZaziVADIoctlReceiveEvent = 0x80002008;
  static constexpr DWORD kZaziVADIoctlBitRate = 0x80002018;
  static constexpr DWORD kZaziVADIoctlStart = 0x80002010;
  // The emulator's default port base: the program side binds base + channel and sends to
  // base + 4 + channel.
  static constexpr WORD kEmulatorPortBase = 65000;
  static constexpr WORD kEmulatorRemoteOffset = 4;

protected:
  bool WriteCANPacket(const tagCAN_PACKET* packet);
  // Only the receive thread reads.
  bool ReadCANPacket(tagCAN_PACKET* packet);
  void PacketRX();
  // Runs on the receive thread for every frame, with dlc at most 8.
  virtual void HandlePacket(tagCAN_PACKET& packet);

  // Settings a subclass sets before OpenComms (they may change between openings).
  int m_bitRate = 5;
  BYTE m_channel = 0;
  DWORD m_acceptanceFilter1 = 0xFFFFFFFF;
  DWORD m_acceptanceFilter2 = 0;
  bool m_extendedIds = false;
  bool m_emulatorProgramSide = true;
  WORD m_emulatorPortBase = kEmulatorPortBase;
  // Empty: the adapter libraries' usual places (above).
  CString m_adapterLibraryFolder;
  // How long CloseComms lets the receive thread end at raised priority before it waits on
  // without a limit: the thread is joined, never killed, so no lock or library stays held.
  DWORD m_stopWaitMs = 5000;
  // How long one emulator read waits for a datagram; it bounds how long CloseComms waits for
  // the receive thread to see the stop.
  DWORD m_emulatorReadWaitMs = 100;
  // How long one read of the IXXAT library waits for a frame; it bounds the close's wait too.
  UINT m_ixxatReadWaitMs = 100;
  // How long a polled back-end's receive thread waits between reads.
  DWORD m_polledWaitMs = 50;

  std::atomic<HalvexCANInterface> m_interface{CANInterfaceNone};
  std::atomic<bool> m_running{false};
  HANDLE m_device = INVALID_HANDLE_VALUE;
  // [0] receive, [1]-[4] driver status, [5] stop; auto-reset.
  HANDLE m_events[6]{};
  CWinThread* m_readThread = nullptr;
  CRITICAL_SECTION m_lock;

  // Adapter library state.
  HMODULE m_welbarnModule = nullptr;
  HMODULE m_ixxatModule = nullptr;
  HMODULE m_systecModule = nullptr;
  HMODULE m_kvaserModule = nullptr;
  HMODULE m_peakModule = nullptr;
  HANDLE m_ixxatDevice = nullptr;
  HANDLE m_ixxatChannel = nullptr;
  HANDLE m_ixxatControl = nullptr;
  BYTE m_systecHandle = 0;
  INT m_kvaserHandle = -1;

  // Emulator state.
  WORD m_emulatorLocalPort = 0;
  WORD m_emulatorRemotePort = 0;
  std::atomic<int> m_emulatorSocket{-1};

  // Controller drivers.
  bool CAN82527_Initialise();
  bool CANSJA1000_Initialise();
  bool RegisterTobrinkEvents();
  void DeregisterTobrinkEvents();
  bool ZaziVAD_Initialise();
  // Welbarn channel library.
  bool Welbarn_Initialise();
  bool Welbarn_OpenChannel(int channel);
  void Welbarn_CloseChannel();
  bool Welbarn_SetBitrate(DWORD bitRate, DWORD samplePoint);
  bool Welbarn_Write(const tagCAN_PACKET& packet);
  bool Welbarn_Read(tagCAN_PACKET& packet);
  // IXXAT VCI.
  bool IXXAT_Initialise();
  bool IXXAT_SelectDevice();
  bool IXXAT_InitSocket();
  void IXXAT_FinalizeApp();
  bool IXXAT_Write(const tagCAN_PACKET& packet);
  bool IXXAT_Read(tagCAN_PACKET& packet);
  // SYS TEC USB-CAN.
  bool SystecUSB_Initialise();
  bool SystecUSB_ShutDown();
  bool SystecUSB_Write(const tagCAN_PACKET& packet);
  bool SystecUSB_Read(tagCAN_PACKET& packet);
  // Kvaser CANlib.
  bool KVaser_Initialise();
  bool KVaser_InitializeLibrary();
  bool KVaser_StartCAN(LONG bitRate);
  bool KVaser_ShutDown();
  bool KVaser_Write(const tagCAN_PACKET& packet);
  bool KVaser_Read(tagCAN_PACKET& packet);
  // PEAK PCAN-USB.
  bool PeakCAN_Initialise();
  bool PeakCAN_Init(WORD busTiming, int frameType);
  void PeakCAN_Close();
  bool PeakCAN_Write(const tagCAN_PACKET& packet);
  bool PeakCAN_Read(tagCAN_PACKET& packet);
  // UDP emulator.
  bool UDPCANEmulator_Initialise();
  bool UDPCANEmulator_Init(WORD localPort, WORD remotePort);
  bool UDPCANEmulator_Write(const tagCAN_PACKET& packet);
  bool UDPCANEmulator_Read(tagCAN_PACKET& packet);
  void UDPCANEmulator_Close();
  void UDPCANEmulator_Error();

private:
  static UINT CANReceiveThread(LPVOID param);
  void ReceiveLoop();
  bool OpenFirstBackEnd();
  bool OpenControllerDriver(const wchar_t* deviceFormat, const void* config, DWORD configSize);
  bool ControllerDriverWrite(const tagCAN_PACKET& packet);
  bool ControllerDriverRead(tagCAN_PACKET& packet);
  bool ZaziVADDeviceWrite(const tagCAN_PACKET& packet);
  bool ZaziVADDeviceRead(tagCAN_PACKET& packet);
  bool DeviceControl(DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize, DWORD& returned);
  // Loads an adapter library by its file name (see the class comment); null when absent.
  HMODULE LoadAdapterLibrary(const wchar_t* fileName, bool programFolderOnly) const;
  void FreeAdapterLibrary(HMODULE& module);
  void StopReceiveThread();
  void CloseBackEnd(HalvexCANInterface kind);
  void CloseEmulatorSocket();

  // Guards the emulator socket against a write while the receive thread reopens it or
  // CloseComms closes it.
  std::mutex m_emulatorSocketLock;
};
