/*
 * Joins the machine model's control interfaces to one ControllerCore. Setters forward to the core,
 * its frames leave through the writer installed by the constructor, and received ones reach it
 * through HandlePacket. The link, the comms state, the keypad and the diagnostics page are handled
 * here.
 */
#include "dovrel/machine_controllers/NavitronicCANBase.h"

#include "dovrel/can/ControllerMenus.h"
#include "dovrel/machine_controllers/NavitronicCANDiagnosticsDlg.h"
#include "pemrin/NumericKeypad.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLControllerRecords.h"

CNavitronicCANBase::CNavitronicCANBase(const wchar_t* slopeSensorName, int mounting, bool steering)
    : m_core(slopeSensorName, mounting, steering)
{
  m_bitRate = 4; // 250 kbit/s
  m_extendedIds = false;
  m_core.Attach(this, this);
  // The lambda captures this object, so a copied core would still write through the first object's
  // link; copying is deleted.
  m_core.SetWriter([this](const tagCAN_PACKET& packet) { return WriteCANPacket(&packet); });
}

CNavitronicCANBase::~CNavitronicCANBase()
{
  // No frame may reach HandlePacket once the core it uses is gone.
  CHalvexCAN::CloseComms();
  EndDiagnostics();
  // Frees a keypad whose menu request never ended; deleting null does nothing.
  delete m_keypad;
}

bool CNavitronicCANBase::OpenComms()
{
  if (!CHalvexCAN::OpenComms())
    return false;
  // Reached only when the link opened, so a failed open changes neither the core nor the comms
  // state.
  m_core.LinkOpened();
  SetControlCommsState(COMMS_CONNECTED);
  return true;
}

bool CNavitronicCANBase::CloseComms()
{
  SetControlCommsState(COMMS_DISCONNECTED);
  // The core learns of the closing before the link itself goes down.
  m_core.LinkClosed();
  return CHalvexCAN::CloseComms();
}

void CNavitronicCANBase::SetImplementCrossSlope(ImplementControlPosition, double slope, bool)
{
  m_core.SetCrossSlope(slope);
}

void CNavitronicCANBase::SetImplementElevation(ImplementControlPosition position, double elevation, bool)
{
  m_core.SetElevation(position, elevation);
}

void CNavitronicCANBase::SetTableExtension(ImplementControlPosition position, double extension)
{
  m_core.SetTableExtension(position, extension);
}

bool CNavitronicCANBase::GetTableExtension(ImplementControlPosition position, double& extension, bool& flagA,
                                           bool& flagB)
{
  return m_core.GetTableExtension(position, extension, flagA, flagB);
}

void CNavitronicCANBase::SetCrossTrackError(SteeringControlPosition position, double error)
{
  m_core.SetCrossTrackError(position, error);
}

void CNavitronicCANBase::GetPacketContents(std::vector<unsigned char>& bytes)
{
  // The pointer overload knows no size, so the vector must first hold all seven frames of eight
  // bytes.
  bytes.assign(navitronic_can::kKeptBytes, 0);
  m_core.GetPacketContents(bytes.data());
}

CSlopeSensor* CNavitronicCANBase::GetSlopeSensor(SlopeSensorAxis axis, CString, SlopeSensorMountPoint mount)
{
  // The name is ignored: axis and mount alone select the sensor.
  return m_core.GetSlopeSensor(axis, mount, this);
}

CWnd* CNavitronicCANBase::OpenTimeoutKeypad()
{
  // The core keeps seconds and the keypad works in milliseconds: 5 s opens as 5000.
  return controller_menus::OpenTimeoutKeypad(m_keypad, nullptr, NopzTimeout() * 1000);
}

bool CNavitronicCANBase::EndTimeoutKeypad(int result)
{
  DWORD timeoutMs = NopzTimeout() * 1000;
  if (!controller_menus::CloseTimeoutKeypad(m_keypad, result, timeoutMs))
    return false;
  // Integer division drops any part second, so 2500 ms would be stored as 2 s.
  SetNopzTimeout(timeoutMs / 1000);
  return true;
}

void CNavitronicCANBase::EndDiagnostics()
{
  controller_menus::DestroyPage(m_page);
}

void CNavitronicCANBase::BuildXML(CXMLMachineFile& file)
{
  XMLNavitronic record;
  m_core.ToRecord(record);
  file.ModifyRecord(record, true, 0, nullptr);
}

// A setting survives saving and loading only if ToRecord writes it and FromRecord applies it.
void CNavitronicCANBase::UpdateParametersFromXML(CXMLMachineFile& file)
{
  XMLNavitronic record;
  file.ExtractRecord(record, 0, nullptr);
  m_core.FromRecord(record);
}
