/*
 * Supplies the groomer's share of the common three-sensor page: label texts, three length fields
 * and one record held in memory. ReloadRecord fills that record from the machine file,
 * SensorRecord and Measures hand out references into it for editing, and WriteRecord puts it back.
 */
#include "rigvane/smallmachines/SnowGroomerBoomDlg.h"

#include "pemrin/XMLMachineFile.h"
#include "platform/mfc/DataExchange.h"

#include <Poco/Logger.h>

namespace snowgroomer_boom_page {

// A label: the text of string `textId` followed by `suffix`.
void SetLabel(CWnd& page, int labelId, UINT textId, const wchar_t* suffix)
{
  CString text;
  text.LoadString(textId);
  page.SetDlgItemText(labelId, text + suffix);
}

} // namespace snowgroomer_boom_page

using namespace snowgroomer_boom;
using namespace snowgroomer_boom_page;

CSnowGroomerBoomDlg::CSnowGroomerBoomDlg()
    : CBoomSensorsPage(IDD, kTitle, kBitmap, {kBodyPlacement, kBoomPlacement, kBladePlacement}, L"blade")
{
}

void CSnowGroomerBoomDlg::DoDataExchange(CDataExchange* dx)
{
  CBoomSensorsPage::DoDataExchange(dx);
  DDX_LengthControl(dx, kBoomLength, m_boomLength);
  DDX_LengthControl(dx, kPivotHeight, m_pivotHeight);
  DDX_LengthControl(dx, kPivotAhead, m_pivotAhead);
}

BOOL CSnowGroomerBoomDlg::OnInitDialog()
{
  CBoomSensorsPage::OnInitDialog();
  SetLabel(*this, kBodyLabel, 13174, L"");
  SetLabel(*this, kBoomLabel, 13182, L"");
  SetLabel(*this, kToolLabel, 13140, L":");
  SetLabel(*this, 14522, 13759, L"(1)");
  SetLabel(*this, 14188, 13179, L"(2)");
  SetLabel(*this, 14489, 13717, L"");
  return TRUE;
}

void CSnowGroomerBoomDlg::ReloadRecord()
{
  // Resetting first keeps values of an earlier load from surviving when there is no machine file.
  m_groomer = XMLSnowGroomer();
  if (m_xml)
    m_xml->ExtractRecord(m_groomer);
}

XMLInclinometer& CSnowGroomerBoomDlg::SensorRecord(Slot slot)
{
  return slot == kBodySlot ? m_groomer.BodySensor : slot == kBoomSlot ? m_groomer.BoomSensor : m_groomer.BladeSensor;
}

std::vector<CBoomSensorsPage::Measure> CSnowGroomerBoomDlg::Measures()
{
  // The pointers lead into this page's own members; ReloadRecord assigns to the record in place,
  // so they stay valid across a reload.
  return {{&m_boomLength, &m_groomer.BoomLength},
          {&m_pivotHeight, &m_groomer.BoomPivotHeight},
          {&m_pivotAhead, &m_groomer.BoomPivotAhead}};
}

void CSnowGroomerBoomDlg::WriteRecord(bool anySensor)
{
  m_groomer.DO1Used = anySensor;
  // An existing record is changed first and a new one created only if that fails; the error is
  // logged only when both fail.
  if (m_xml && !m_xml->ModifyRecord(m_groomer, false) && !m_xml->CreateRecord(m_groomer))
    Poco::Logger::get("Rigvane.SnowGroomer").error("The boom and sensors page could not write the snow groomer record");
}
