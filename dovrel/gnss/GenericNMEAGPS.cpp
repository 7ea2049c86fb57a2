#include "dovrel/gnss/GenericNMEAGPS.h"

#include "pemvis/GPSElevationControlButton.h"

CGenericNMEAGPS::CGenericNMEAGPS(const CString& name, CXMLMachineFile& file, HANDLE changeEvent,
                                 ButtonFactory buttonFactory)
    : CGPS(name, file, changeEvent, buttonFactory), CAutonomousGPS(name, file, changeEvent, buttonFactory)
{
  m_bUTCTimeValid = false;
  m_utcTime = SYSTEMTIME{};
  StoreReceiverType(kReceiverType);
}

CGenericNMEAGPS::~CGenericNMEAGPS()
{
  CGenericNMEAGPS::CloseComms();
  StopThreads();
}

bool CGenericNMEAGPS::CloseComms()
{
  WithStatusButton([](CGPSElevationControlButton& b) { b.UpdateCommsStatus(false); });
  CPositionSensor::CloseComms();
  SetGPSCommsState(COMMS_DISCONNECTED);
  StoreSatellites({});
  return true;
}

bool CGenericNMEAGPS::OpenSensorComms(bool)
{
  if (UserCancelled())
    return false;
  GPSNotResponding();
  return false;
}
