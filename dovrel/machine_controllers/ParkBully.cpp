/*
 * Gives the Park Bully controller its record, its diagnostics page and its teardown; commands and
 * send cycles come from the CommandController base. Settings travel between the XML record and
 * m_tuning, and both directions start from DefaultRecord.
 */
#include "dovrel/machine_controllers/ParkBully.h"

#include "dovrel/can/ControllerMenus.h"
#include "dovrel/machine_controllers/ParkBullyDiagnosticsDlg.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLControllerRecords.h"

namespace {

// The record with this controller's defaults, which apply to every value the file lacks.
XMLParkBully DefaultRecord()
{
  XMLParkBully r;
  r.NopzTimeout = 2000;
  r.HalfTrackLength = 0.953;
  r.Multipliers = machinefile_detail::Multipliers(900.0, 1350.0, 3000.0);
  return r;
}

} // namespace

CParkBully::CParkBully(CXMLMachineFile&) {}

CParkBully::~CParkBully()
{
  // The qualified call goes straight to the CAN link and skips the CommandController override, so
  // the comms state is not set here. The link closes before the page is ended.
  CHalvexCAN::CloseComms();
  EndDiagnostics();
}

void CParkBully::GetPacketContents(std::vector<BYTE>& bytes)
{
  bytes.assign(kPacketBytes, 0);
  FrameContents(bytes.data());
}

void CParkBully::GetPacketCounts(int& elevation, int& steering, int& stop)
{
  SentCounts(elevation, steering, stop);
}

void CParkBully::GetDiagnosticData(double& frontLegAngle, double& frontError, double& rearLegAngle,
                                   double& rearError, double& velocity, bool& stopped, bool& reversing)
{
  MachineValues(frontLegAngle, frontError, rearLegAngle, rearError, velocity, stopped, reversing);
}

void CParkBully::GetDiagnosticPages(std::vector<VU21TabDialog*>& pages, VU21GenericDlg* sheet)
{
  // Ends an earlier page first, as m_page can track only one.
  EndDiagnostics();
  m_page = new CParkBullyDiagnosticsDlg(this, sheet);
  pages.push_back(m_page);
}

void CParkBully::EndDiagnostics()
{
  controller_menus::DestroyPage(m_page);
}

void CParkBully::BuildXML(CXMLMachineFile& file)
{
  // The gains the record carries are not this controller's: they stay at their defaults.
  XMLParkBully r = DefaultRecord();
  m_tuning.ToRecord(r.NopzTimeout, r.HalfTrackLength);
  m_tuning.ToRecord(r.Multipliers, false);
  file.ModifyRecord(r, true, 0, nullptr);
}

void CParkBully::UpdateParametersFromXML(CXMLMachineFile& file)
{
  XMLParkBully r = DefaultRecord();
  // Extracted over the defaults: a file without a half track length leaves 0.953, which is a whole
  // track length of 1.906.
  file.ExtractRecord(r, 0, nullptr);
  m_tuning.FromRecord(r.NopzTimeout, r.HalfTrackLength);
  m_tuning.FromRecord(r.Multipliers, false);
}
