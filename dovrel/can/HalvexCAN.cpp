/*
 * Opens the first CAN back-end that answers, runs one thread that reads its frames, and closes
 * both again. The chosen kind in m_interface steers each write, each read and the close to that
 * back-end's own functions. Frames travel from ReceiveLoop through PacketRX and ReadCANPacket to
 * HandlePacket, all on the receive thread. Closing joins that thread before the back-end goes, so
 * CloseComms must not be called from HandlePacket: the thread would wait for itself.
 */
#include "dovrel/can/HalvexCAN.h"

#include "platform/base/Handle.h"
#include "platform/base/Thread.h"
#include "platform/mfc/WinThread.h"

#include <iterator>

namespace {

enum EventIndex { kReceiveEvent = 0, kStopEvent = 5 };

} // namespace

CHalvexCAN::CHalvexCAN()
{
  // Auto-reset and initially unsignalled: one signal releases one wait.
  for (HANDLE& event : m_events)
    event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  InitializeCriticalSection(&m_lock);
}

CHalvexCAN::~CHalvexCAN()
{
  // In a destructor this call reaches this class's own CloseComms, not a subclass's. The thread
  // must be gone before the events and the lock it may use are destroyed.
  CloseComms();
  for (HANDLE event : m_events)
    if (event)
      CloseHandle(event);
  DeleteCriticalSection(&m_lock);
}

bool CHalvexCAN::OpenComms()
{
  // A link that is open (or a thread left running) is closed before the back-ends are tried
  // again, so that no second receive thread or socket is started over the first.
  if (m_interface.load() != CANInterfaceNone || m_readThread)
    CloseComms();
  if (!OpenFirstBackEnd()) {
    // Also closes a device handle that a failed attempt may have left in m_device.
    CloseComms();
    return false;
  }
  EnterCriticalSection(&m_lock);
  // CloseComms signals this event even when no thread exists; left set, it would end the new loop
  // at its first wait.
  ResetEvent(m_events[kStopEvent]); // a stop signalled while no thread waited
  // Set before the thread starts, since ReceiveLoop leaves at once when it finds this false.
  m_running = true;
  m_readThread =
      AfxBeginThread(&CHalvexCAN::CANReceiveThread, this, THREAD_PRIORITY_BELOW_NORMAL, 0, CREATE_SUSPENDED);
  if (m_readThread) {
    // The thread starts suspended so that this is set before it can finish. StopReceiveThread
    // needs the object to outlive the thread, to wait on its handle and delete it.
    m_readThread->m_bAutoDelete = FALSE;
    m_readThread->ResumeThread();
  }
  LeaveCriticalSection(&m_lock);
  return true;
}

bool CHalvexCAN::OpenFirstBackEnd()
{
  struct Step {
    bool (CHalvexCAN::*initialise)();
    HalvexCANInterface kind;
  };
  // The Welbarn library is tried after Kvaser although its number is 4.
  static constexpr Step kSteps[] = {
      {&CHalvexCAN::CAN82527_Initialise, CANInterface82527},
      {&CHalvexCAN::CANSJA1000_Initialise, CANInterfaceSJA1000},
      {&CHalvexCAN::ZaziVAD_Initialise, CANInterfaceZaziVAD},
      {&CHalvexCAN::SystecUSB_Initialise, CANInterfaceSystecUSB},
      {&CHalvexCAN::KVaser_Initialise, CANInterfaceKVaser},
      {&CHalvexCAN::Welbarn_Initialise, CANInterfaceWelbarn},
      {&CHalvexCAN::PeakCAN_Initialise, CANInterfacePeakCAN},
      {&CHalvexCAN::IXXAT_Initialise, CANInterfaceIXXAT},
      {&CHalvexCAN::UDPCANEmulator_Initialise, CANInterfaceUDPEmulator},
  };
  for (const Step& step : kSteps)
    if ((this->*step.initialise)()) {
      m_interface = step.kind;
      return true;
    }
  return false;
}

bool CHalvexCAN::CloseComms()
{
  // Joining comes first so that no read is under way when the back-end closes. The device handle
  // goes last because the stop request of the controller drivers still needs it.
  StopReceiveThread();
  // Writers see the link closed before its back-end goes.
  CloseBackEnd(m_interface.exchange(CANInterfaceNone));
  if (m_device != INVALID_HANDLE_VALUE) {
    CloseHandle(m_device);
    m_device = INVALID_HANDLE_VALUE;
  }
  return true;
}

void CHalvexCAN::StopReceiveThread()
{
  // The event wakes a thread waiting in ReceiveLoop; the cleared flag ends the loops of PacketRX
  // and of the back-ends that block in their read.
  SetEvent(m_events[kStopEvent]);
  m_running = false;
  if (!m_readThread)
    return;
  m_readThread->SetThreadPriority(THREAD_PRIORITY_ABOVE_NORMAL);
  if (WaitForSingleObject(m_readThread->m_hThread, m_stopWaitMs) != WAIT_OBJECT_0)
    WaitForSingleObject(m_readThread->m_hThread, INFINITE);
  delete m_readThread;
  m_readThread = nullptr;
}

void CHalvexCAN::CloseBackEnd(HalvexCANInterface kind)
{
  DWORD returned = 0;
  switch (kind) {
  case CANInterface82527:
  case CANInterfaceSJA1000:
    DeviceControl(kIoctlStop, nullptr, 0, nullptr, 0, returned);
    break;
  case CANInterfaceWelbarn:
    Welbarn_CloseChannel();
    break;
  case CANInterfaceSystecUSB:
    SystecUSB_ShutDown();
    break;
  case CANInterfaceKVaser:
    KVaser_ShutDown();
    break;
  case CANInterfacePeakCAN:
    PeakCAN_Close();
    break;
  case CANInterfaceIXXAT:
    IXXAT_FinalizeApp();
    break;
  case CANInterfaceUDPEmulator:
    UDPCANEmulator_Close();
    break;
  // Nothing to do here for zazivad: CloseComms closes its device handle.
  case CANInterfaceZaziVAD:
  case CANInterfaceNone:
    break;
  }
}

void CHalvexCAN::GetDiagnosticPages(std::vector<CDialog*>&, CDialog*) {}

void CHalvexCAN::EndDiagnostics() {}

void CHalvexCAN::HandlePacket(tagCAN_PACKET&) {}

UINT CHalvexCAN::CANReceiveThread(LPVOID param)
{
  static_cast<CHalvexCAN*>(param)->ReceiveLoop();
  return 0;
}

void CHalvexCAN::ReceiveLoop()
{
  // Stop event first, then the receive event and the four status events.
  const HANDLE handles[] = {m_events[5], m_events[0], m_events[1], m_events[2], m_events[3], m_events[4]};
  // Reading the kind once is enough: it is set before the thread starts and CloseComms changes it
  // only after the join.
  const HalvexCANInterface kind = m_interface.load();
  const bool interruptDriven =
      kind == CANInterface82527 || kind == CANInterfaceSJA1000 || kind == CANInterfaceZaziVAD;
  const bool blockingRead = kind == CANInterfaceIXXAT || kind == CANInterfaceUDPEmulator;
  while (m_running) {
    // These back-ends wait inside their own read for a limited time, so m_running is looked at
    // again after each quiet period.
    if (blockingRead) {
      PacketRX();
      continue;
    }
    // When several events are signalled, the lowest index is reported, so a stop wins over waiting
    // frames. Interrupt-driven drivers signal each arrival and need no time-out; the others are
    // also read after each m_polledWaitMs.
    const DWORD wait = WaitForMultipleObjects(static_cast<DWORD>(std::size(handles)), handles, FALSE,
                                              interruptDriven ? INFINITE : m_polledWaitMs);
    if (wait == WAIT_OBJECT_0 || wait == WAIT_FAILED)
      break;
    // Results 2 to 5 are the status events; they only wake the loop, which then waits again.
    if (wait == WAIT_OBJECT_0 + 1 || (!interruptDriven && wait == WAIT_TIMEOUT))
      PacketRX();
  }
  if (interruptDriven)
    DeregisterTobrinkEvents();
}

void CHalvexCAN::PacketRX()
{
  tagCAN_PACKET packet;
  // Reads until nothing is left, because one signal may stand for several frames. A frame with a
  // dlc above 8 is dropped and reading goes on.
  while (m_running && ReadCANPacket(&packet))
    if (packet.dlc <= CAN_MAX_DLC) {
      tagCAN_PACKET copy = packet;
      HandlePacket(copy);
    }
}

bool CHalvexCAN::WriteCANPacket(const tagCAN_PACKET* packet)
{
  // The kind is loaded once per call; after CloseComms has swapped it to CANInterfaceNone, a write
  // returns false without reaching a back-end.
  switch (m_interface.load()) {
  case CANInterface82527:
  case CANInterfaceSJA1000:
    return ControllerDriverWrite(*packet);
  case CANInterfaceZaziVAD:
    return ZaziVADDeviceWrite(*packet);
  case CANInterfaceWelbarn:
    return Welbarn_Write(*packet);
  case CANInterfaceSystecUSB:
    return SystecUSB_Write(*packet);
  case CANInterfaceKVaser:
    return KVaser_Write(*packet);
  case CANInterfacePeakCAN:
    return PeakCAN_Write(*packet);
  case CANInterfaceIXXAT:
    return IXXAT_Write(*packet);
  case CANInterfaceUDPEmulator:
    return UDPCANEmulator_Write(*packet);
  case CANInterfaceNone:
    break;
  }
  return false;
}

bool CHalvexCAN::ReadCANPacket(tagCAN_PACKET* packet)
{
  switch (m_interface.load()) {
  case CANInterface82527:
  case CANInterfaceSJA1000:
    return ControllerDriverRead(*packet);
  case CANInterfaceZaziVAD:
    return ZaziVADDeviceRead(*packet);
  case CANInterfaceWelbarn:
    return Welbarn_Read(*packet);
  case CANInterfaceSystecUSB:
    return SystecUSB_Read(*packet);
  case CANInterfaceKVaser:
    return KVaser_Read(*packet);
  case CANInterfacePeakCAN:
    return PeakCAN_Read(*packet);
  case CANInterfaceIXXAT:
    return IXXAT_Read(*packet);
  case CANInterfaceUDPEmulator:
    return UDPCANEmulator_Read(*packet);
  case CANInterfaceNone:
    break;
  }
  return false;
}
