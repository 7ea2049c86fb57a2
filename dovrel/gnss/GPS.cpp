// The receiver object: construction with its defaults, its parts and its second link, the
// auxiliary and wrapped receivers, the observer and destruction.
#include "dovrel/gnss/GPS.h"
#include "dovrel/razoriv/RazorivSlopeSensor.h"

#include "dovrel/radio/GNSSRadio.h"

#include "dovrel/comms/CommsAbstractionLayer.h"
#include "dovrel/comms/TCPComms.h"
#include "dovrel/gnss/AntennaFactory.h"
#include "dovrel/gnss/GNSSAntenna.h"
#include "dovrel/gnss/GPSObserver.h"
#include "dovrel/slope/SlopeSensor.h"
#include "pemrin/XMLMachineFile.h"
#include "pemvis/ConnectingToSensorDlg.h"
#include "pemrin/V21MessageBox.h"
#include "pemvis/GPSElevationControlButton.h"
#include "platform/base/Sync.h"
#include "platform/mfc/WinThread.h"
#include "zentha/DebugOutput.h"

#include <arpa/inet.h>
#include <cstring>

namespace {

// The dotted text of an address held in network byte order.
CString AddressText(DWORD address)
{
  in_addr a{};
  a.s_addr = address;
  char text[INET_ADDRSTRLEN] = {};
  ::inet_ntop(AF_INET, &a, text, sizeof text);
  return CString(text);
}

} // namespace

CGPS::CGPS(const CString& name, CXMLMachineFile& file, HANDLE changeEvent, ButtonFactory buttonFactory,
           AdjustmentDlgFactory adjustmentFactory, const GPSSettings& settings, bool mayHaveAuxiliary)
    : CPositionSensor(name, file, changeEvent), m_settings(settings), m_buttonFactory(std::move(buttonFactory)),
      m_adjustmentFactory(std::move(adjustmentFactory))
{
  // The blade-sensor system's five slope sensors (axes 0, 1, 0, 1, 0): blade main and cross,
  // body main and cross, frame main, fed by the blade and body navigation records.
  static constexpr SlopeSensorAxis kAxes[5] = {static_cast<SlopeSensorAxis>(0), static_cast<SlopeSensorAxis>(1),
                                               static_cast<SlopeSensorAxis>(0), static_cast<SlopeSensorAxis>(1),
                                               static_cast<SlopeSensorAxis>(0)};
  for (std::size_t i = 0; i < m_bladeSlopeSensors.size(); ++i) {
    m_bladeSlopeSensors[i] = std::make_unique<CRazorivSlopeSensor>(this, CString(L"Razoriv"), kAxes[i], file);
  }
  m_pDualSlopeSensor = std::make_unique<CSlopeSensor>(CString(L"Ebrisk"), static_cast<SlopeSensorAxis>(1));
  m_pDualSlopeSensor->OverrideCanSetSlope(true);
  m_pDualSlopeSensor->SetControlInterface(this);

  m_pConnectingDlg = std::make_unique<CConnectingToGPSDlg>(m_bUserCancelled, nullptr, 0);

  // The answer events are auto-reset; the read thread's exit event starts set, so that the first
  // command sent starts the read thread.
  m_hResponseEvent = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  m_hReadThreadExitEvent = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  m_hMountPointEvent = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  m_hPort8002Event = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  m_hPauseEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  m_hResumeEvent = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  m_hCancelEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  m_hClosedEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ::SetEvent(m_hReadThreadExitEvent);
  m_pParams = std::make_unique<JCommandParameters>();
  m_dwCommandTimeout.store(m_waits.CommandTimeout);

  bool changed = false;
  UpdateParametersFromXML(file, changed);

  // The receiver's second network link, on the port-8002 setting of the same address.
  XMLGPS record;
  record.Name = name;
  record.Type.Empty();
  file.ExtractRecord(record);
  XMLComms second;
  second.ConnectionType = CTCPComms::StaticIdentifier();
  second.Port = m_settings.SecondLinkPort;
  second.IPAddress =
      record.Comms.ConnectionType.Left(3) == L"UDP" ? record.Comms.DestinationIPAddress : record.Comms.IPAddress;
  m_pEthernetComms = new CTCPComms(second);

  const CString& link = record.Comms.ConnectionType;
  if (mayHaveAuxiliary && DualAntenna() && link.Left(6) != L"Serial" && link.Left(9) != L"Bluetooth")
    CreateAuxiliaryFromRecord(record);

  SetBodyTicks(Now());
}

void CGPS::CreateAuxiliaryFromRecord(const XMLGPS& primary)
{
  XMLGPS copy = primary;
  const CString& link = primary.Comms.ConnectionType;
  if (link.Left(3) == L"TCP" && AddressText(primary.Comms.IPAddress) == m_settings.FactoryTCPAddress) {
    // A receiver at its factory address answers for its second board on the next port.
    copy.AuxComms.ConnectionType = L"TCP";
    copy.AuxComms.IPAddress = primary.Comms.IPAddress;
    copy.AuxComms.Port = static_cast<WORD>(primary.Comms.Port + 1);
  }
  copy.Comms = copy.AuxComms;
  if (copy.Comms.ConnectionType == L"Undefined")
    copy.Comms.ConnectionType = primary.Comms.ConnectionType;
  copy.Antenna = primary.SecondAntenna;
  copy.SecondAntenna = XMLGNSSAntenna{};
  copy.Name = L"Aux";
  copy.RazorivMode = false;

  CXMLMachineFile auxFile;
  auxFile.NewDocument();
  auxFile.CreateHeader(XMLMachine{});
  auxFile.CreateRecord(copy);
  auto* aux = new CGPS(L"Aux", auxFile, nullptr, {}, {}, m_settings, false);
  m_pAuxiliaryGPS = aux;
  m_bOwnsAuxiliary = true;
  m_bForwardsFix = false;
  aux->m_bIsAuxiliary = true;
  aux->m_bIsSlave = true;
  aux->m_nSlaveInterval = 100;
  aux->m_dSlaveOffset = PrimaryAntennaBaseline();
  aux->m_bSharesCorrections = false;
}

void CGPS::StopThreads()
{
  m_bUserCancelled.store(true);
  CGPS::CloseComms();
  // The ethernet transport is closed now, which ends a read or login step waiting on it; it is
  // deleted only once the threads that use it have ended (a connect under way runs its login
  // script through it).
  if (m_pEthernetComms)
    m_pEthernetComms->CommsClose();
  // A read thread that outlived the bounded join of CloseComms is waited for here.
  JoinReadThread(INFINITE);
  // A connect thread pausing between open attempts holds no lock; the close ended its pause, and
  // the raised cancel ends it at its next step.
  WaitForConnectThread();
  // The read thread once more: none starts after the cancel, but one the connect thread started
  // before it saw the cancel has ended too before anything it uses goes.
  JoinReadThread(INFINITE);
}

CGPS::~CGPS()
{
  // Normally done already by the most-derived receiver's destructor; a plain receiver's is here.
  StopThreads();
  delete m_pEthernetComms;
  m_pEthernetComms = nullptr;
  // No other thread holds these any more.
  { std::lock_guard lock(m_csRead); }
  { std::lock_guard lock(m_csSend); }
  { std::lock_guard lock(m_csOpenGPS); }
  { std::lock_guard lock(m_csReadThread); }

  for (HANDLE* event : {&m_hResponseEvent, &m_hReadThreadExitEvent, &m_hMountPointEvent, &m_hPort8002Event,
                        &m_hPauseEvent, &m_hResumeEvent, &m_hCancelEvent, &m_hClosedEvent}) {
    if (*event)
      ::CloseHandle(*event);
    *event = nullptr;
  }
  EndRadioSetup();
  // The radio's relay thread, if any, stops with it; the link is closed, so nothing is shut down.
  delete m_pRadio;
  m_pRadio = nullptr;
  delete m_pPrimaryAntenna;
  m_pPrimaryAntenna = nullptr;
  delete m_pSecondAntenna;
  m_pSecondAntenna = nullptr;
  // The pages look at the auxiliary receiver, which goes below.
  DestroyReceiverDialogs();
  m_pConnectingDlg.reset();

  if (m_bOwnsAuxiliary && m_pAuxiliaryGPS) {
    if (m_pAuxiliaryGPS->GetCommsState() != COMMS_DISCONNECTED)
      m_pAuxiliaryGPS->CloseComms();
    delete m_pAuxiliaryGPS;
  }
  m_pAuxiliaryGPS = nullptr;
  // A wrapped receiver's link is its primary's: the base must not destroy it. Any other receiver,
  // connectable or not, owns the link its record made.
  if (m_bBorrowsLink)
    CPositionSensor::SetComms(nullptr);
  DeleteButton();
  EndAlignment();
}

void CGPS::SetObserver(CGPSObserver* observer)
{
  std::lock_guard lock(m_csObserver);
  m_pObserver = observer;
  if (observer)
    observer->OnObserverAttached();
}

CGPSObserver* CGPS::Observer() const
{
  std::lock_guard lock(m_csObserver);
  return m_pObserver;
}

void CGPS::SetAuxiliaryGPS(CGPS* auxiliary, bool slave, bool sharesCorrections, bool forwardsFix,
                           bool notConnectable)
{
  AttachAuxiliary(auxiliary);
  m_bForwardsFix = forwardsFix;
  if (!auxiliary)
    return;
  auxiliary->m_bIsAuxiliary = true;
  auxiliary->m_bIsSlave = slave;
  auxiliary->m_nSlaveInterval = 100;
  auxiliary->m_dSlaveOffset = PrimaryAntennaBaseline();
  auxiliary->m_bSharesCorrections = sharesCorrections;
  auxiliary->m_bNotConnectable = notConnectable;
}

void CGPS::SetWrappedGPS(CGPS* wrapped)
{
  m_pWrappedGPS = wrapped;
  if (!wrapped)
    return;
  wrapped->m_bIsAuxiliary = true;
  wrapped->m_bIsSlave = true;
  wrapped->m_bNotConnectable = true;
  {
    std::lock_guard lock(wrapped->m_portLock);
    std::strncpy(wrapped->m_szPort, "/dev/ser/d", sizeof wrapped->m_szPort - 1);
  }
  wrapped->m_reassembly.Clear();
  // Its own link, made from its record, gives way to the shared one.
  CCommsAbstractionLayer* own = wrapped->Comms();
  if (own && own != Comms()) {
    own->CommsClose();
    delete own;
  }
  wrapped->CPositionSensor::SetComms(Comms());
  wrapped->m_bBorrowsLink = true;
}

void CGPS::SetClockSetting(const GPSClockSetting& setting)
{
  std::lock_guard lock(m_clockLock);
  m_clockSetting = setting;
  // Enabling arms the clock for the connection in force; each new connection arms it again.
  m_bSetClock.store(setting.Enabled);
}

std::string CGPS::Port() const
{
  std::lock_guard lock(m_portLock);
  return m_szPort;
}

CString CGPS::FirmwareVersion()
{
  std::lock_guard lock(m_answerValueLock);
  return m_strFirmware;
}

CString CGPS::ReceiverId() const
{
  std::lock_guard lock(m_answerValueLock);
  return m_strReceiverId;
}

CString CGPS::CurrentTerminal() const
{
  std::lock_guard lock(m_portLock);
  return CString(m_strCurrentTerminal.c_str());
}

double CGPS::BatteryVoltage(int battery) const
{
  std::lock_guard lock(m_answerValueLock);
  return battery == 0 || battery == 1 ? m_dBattery[battery] : 0.0;
}

void CGPS::GetFileInitStatus(int& current, int& total) const
{
  std::lock_guard lock(m_answerValueLock);
  current = m_nFileInit[0];
  total = m_nFileInit[1];
}

CString CGPS::CurrentLogFileName() const
{
  std::lock_guard lock(m_answerValueLock);
  return m_strCurrentLogFile;
}

void CGPS::SetGPSCommsState(CommsState state)
{
  SetCommsState(state);
  SetControlCommsState(state);
}

DWORD CGPS::Now() const
{
  return Clock().TickCount();
}

void CGPS::Trace(const char* text) const
{
  CString line(m_strName);
  line += L": ";
  line += CString(text);
  qelv_util::DebugOutput(line);
  std::lock_guard lock(m_traceLock);
  if (m_traceSink)
    m_traceSink(line);
}

void CGPS::SetTraceSink(std::function<void(const CString&)> sink)
{
  std::lock_guard lock(m_traceLock);
  m_traceSink = std::move(sink);
}

void CGPS::ReportProgress(int progress)
{
  if (m_pConnectingDlg)
    m_pConnectingDlg->CommsProgress(progress);
  std::lock_guard lock(m_csObserver);
  if (m_pObserver)
    m_pObserver->OnCommsProgress(progress);
}

void CGPS::ReportStatus(UINT stringId)
{
  if (m_pConnectingDlg)
    m_pConnectingDlg->SetCommsStatus(stringId);
}

void CGPS::ReportError(UINT stringId, DWORD error)
{
  if (m_pConnectingDlg)
    m_pConnectingDlg->CommsError(stringId, error);
  std::lock_guard lock(m_csObserver);
  if (m_pObserver)
    m_pObserver->OnCommsError(stringId, error);
}

void CGPS::SetBodyTicks(DWORD now)
{
  m_dwBodyTick.store(now);
  m_dwFrameTick.store(now);
}

void CGPS::SetWaits(const GPSWaits& waits)
{
  m_waits = waits;
  m_dwCommandTimeout.store(waits.CommandTimeout);
}
