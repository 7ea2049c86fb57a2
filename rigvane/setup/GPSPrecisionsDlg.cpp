/*
 * Carries four error limits between a receiver record and four length edits. Activation looks the
 * record up, copies the limits into the members and then into the edits; Next refuses to go on
 * while one of them is empty. Deactivation reads the edits and looks the record up afresh before
 * writing, so its other fields keep what the file holds at that moment.
 */
#include "rigvane/setup/GPSPrecisionsDlg.h"

#include "dovrel/gnss/GPS.h"
#include "pemrin/V21MessageBox.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"
#include "rigvane/setup/GnssPageSupport.h"

namespace gpsprecisions {

constexpr double kUnset = 2e-308;

constexpr UINT kEditIds[4] = {13911, 13912, 13953, 13954};
constexpr UINT kNullValueNotAllowed = 13713;

} // namespace gpsprecisions

using namespace gpsprecisions;

BEGIN_MESSAGE_MAP(CGPSPrecisionsDlg, CRigvanePage)
END_MESSAGE_MAP()

CGPSPrecisionsDlg::CGPSPrecisionsDlg() : CRigvanePage(IDD), m_gpsType(CGPS::StaticIdentifier()) {}

CGPSPrecisionsDlg::~CGPSPrecisionsDlg() = default;

void CGPSPrecisionsDlg::DoDataExchange(CDataExchange* dx)
{
  CRigvanePage::DoDataExchange(dx);
  // The same order as kEditIds and m_edits: index i must mean one limit in all three, or a limit
  // would be shown and saved as another.
  double* values[4] = {&m_maxRovingHRMS, &m_maxRovingVRMS, &m_maxStaticHRMS, &m_maxStaticVRMS};
  if (!dx->m_bSaveAndValidate)
    for (int i = 0; i < 4; ++i)
      m_edits[i].m_value = *values[i];
  for (int i = 0; i < 4; ++i)
    DDX_LengthControl(dx, static_cast<int>(kEditIds[i]), m_edits[i]);
  if (dx->m_bSaveAndValidate)
    for (int i = 0; i < 4; ++i)
      *values[i] = m_edits[i].m_value;
}

BOOL CGPSPrecisionsDlg::OnInitDialog()
{
  CRigvanePage::OnInitDialog();
  gnss_page::SetLabels(*this, {{14304, 13742}, {14596, 13641}, {14597, 13642}, {14305, 13741}, {14598, 13641},
                               {14599, 13642}});
  return TRUE;
}

// Each attempt starts from a fresh record, so nothing a failed lookup left behind reaches the next
// one or the defaults returned with false.
bool CGPSPrecisionsDlg::FindRecord(XMLGPS& gps) const
{
  gps = XMLGPS();
  gps.Type = m_gpsType;
  gps.Name = m_gpsName;
  if (m_xml && m_xml->ExtractRecord(gps))
    return true;
  gps = XMLGPS();
  gps.Type = m_gpsType;
  gps.Name.Empty();
  if (m_xml && m_xml->ExtractRecord(gps))
    return true;
  gps = XMLGPS();
  gps.Type = m_gpsType;
  gps.Name = m_gpsName;
  gps.Comms = m_primaryCommsDefault;
  gps.AuxComms = m_secondaryCommsDefault;
  return false;
}

BOOL CGPSPrecisionsDlg::OnSetActive()
{
  XMLGPS gps;
  FindRecord(gps);
  m_maxRovingHRMS = gps.MaxRovingHRMS;
  m_maxRovingVRMS = gps.MaxRovingVRMS;
  m_maxStaticHRMS = gps.MaxStaticHRMS;
  m_maxStaticVRMS = gps.MaxStaticVRMS;
  gnss_page::SetSheetTitle(*this, m_titleID);
  // The members must be filled by now, because this call copies them into the edits.
  UpdateData(FALSE);
  return CRigvanePage::OnSetActive();
}

BOOL CGPSPrecisionsDlg::OnKillActive()
{
  UpdateData(TRUE);
  XMLGPS gps;
  // A record of another Name found by Type is written back under its own Name; without any
  // record of the Type the modification finds nothing and nothing is stored.
  FindRecord(gps);
  gps.MaxRovingHRMS = m_maxRovingHRMS;
  gps.MaxRovingVRMS = m_maxRovingVRMS;
  gps.MaxStaticHRMS = m_maxStaticHRMS;
  gps.MaxStaticVRMS = m_maxStaticVRMS;
  if (m_xml)
    m_xml->ModifyRecord(gps);
  return CRigvanePage::OnKillActive();
}

LRESULT CGPSPrecisionsDlg::OnWizardNext()
{
  UpdateData(TRUE);
  // Only the exact empty marker stops the page; a limit of 0 passes. Returning -1 keeps the wizard
  // here.
  for (double value : {m_maxRovingHRMS, m_maxRovingVRMS, m_maxStaticHRMS, m_maxStaticVRMS})
    if (value == kUnset) {
      V21MessageBoxB(0, kNullValueNotAllowed, MB_ICONSTOP, this);
      return -1;
    }
  return CRigvanePage::OnWizardNext();
}

LRESULT CGPSPrecisionsDlg::OnWizardBack() { return CRigvanePage::OnWizardBack(); }
