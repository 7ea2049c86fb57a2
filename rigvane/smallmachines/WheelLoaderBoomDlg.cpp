/*
 * Puts the wheel loader's labels, two lengths and three inclinometer records on the shared boom
 * sensors page. The page works on one copy of the wheel loader record: ReloadRecord fills it from
 * the machine file, SensorRecord and Measures hand out references and pointers into it, and
 * WriteRecord puts the whole copy back. The derived page keeps that path but fills the sensor
 * lists itself from the hub's sensor list.
 */
#include "rigvane/smallmachines/WheelLoaderBoomDlg.h"

#include "dovrel/vendrak/SensorFactory.h"
#include "pemrin/XMLMachineFile.h"
#include "platform/mfc/DataExchange.h"

#include <Poco/Logger.h>

#include <vector>

namespace wheelloader_boom_page {

// A label: the text of string `textId` followed by `suffix`.
void SetLabel(CWnd& page, int labelId, UINT textId, const wchar_t* suffix)
{
  // An id without a string leaves the text empty, so the label then shows only the suffix.
  CString text;
  text.LoadString(textId);
  page.SetDlgItemText(labelId, text + suffix);
}

} // namespace wheelloader_boom_page

using namespace wheelloader_boom;
using namespace wheelloader_boom_page;

IMPLEMENT_DYNCREATE(CWheelLoaderBoomDlg, CRigvanePage)
IMPLEMENT_DYNCREATE(CWheelLoaderBoomVendrakDlg, CWheelLoaderBoomDlg)

CWheelLoaderBoomDlg::CWheelLoaderBoomDlg()
    : CBoomSensorsPage(IDD, kTitle, kBitmap, {kBodyPlacement, kBoomPlacement, kBucketPlacement}, L"bucket")
{
}

void CWheelLoaderBoomDlg::DoDataExchange(CDataExchange* dx)
{
  CBoomSensorsPage::DoDataExchange(dx);
  DDX_LengthControl(dx, kBoomLength, m_boomLength);
  DDX_LengthControl(dx, kPivotHeight, m_pivotHeight);
}

BOOL CWheelLoaderBoomDlg::OnInitDialog()
{
  CBoomSensorsPage::OnInitDialog();
  SetLabel(*this, kBodyLabel, 13174, L"");
  SetLabel(*this, kBoomLabel, 13182, L"");
  SetLabel(*this, kToolLabel, 13190, L"");
  SetLabel(*this, 14522, 13759, L" (1)");
  SetLabel(*this, 14188, 13179, L" (2)");
  return TRUE;
}

// The copy is reset first, so without a machine file the page works on a default record, not on
// values left from an earlier load.
void CWheelLoaderBoomDlg::ReloadRecord()
{
  m_loader = XMLWheelLoader();
  if (m_xml)
    m_xml->ExtractRecord(m_loader);
}

// Any slot other than body and boom yields the bucket's sensor. The reference points into
// m_loader, so a change through it reaches the file only with WriteRecord.
XMLInclinometer& CWheelLoaderBoomDlg::SensorRecord(Slot slot)
{
  return slot == kBodySlot ? m_loader.BodySensor : slot == kBoomSlot ? m_loader.BoomSensor : m_loader.BucketSensor;
}

// The addresses stay valid for the page's life because ReloadRecord assigns to m_loader in place.
std::vector<CBoomSensorsPage::Measure> CWheelLoaderBoomDlg::Measures()
{
  return {{&m_boomLength, &m_loader.BoomLength}, {&m_pivotHeight, &m_loader.PivotHeight}};
}

void CWheelLoaderBoomDlg::PlaceMore()
{
  // Without a bucket of the current name no tilt placement is made here.
  for (const XMLWheelLoaderBucket& bucket : m_loader.Buckets)
    if (bucket.Name == m_loader.CurrentBucket)
      SetSensorPlacement(kTiltBucketPlacement, bucket.TiltSensor.NodeID);
}

void CWheelLoaderBoomDlg::WriteRecord(bool anySensor)
{
  m_loader.DO1Used = anySensor;
  m_loader.OstrevelUsed = false;
  // Creation is tried only after modification fails, and the error is logged only when both fail.
  if (m_xml && !m_xml->ModifyRecord(m_loader, false) && !m_xml->CreateRecord(m_loader))
    Poco::Logger::get("Rigvane.WheelLoader").error("The boom and sensors page could not write the wheel loader record");
}

// Every choice refills the lists, keeping the selections, so the entries name the new placement.
void CWheelLoaderBoomDlg::OnBodySensorSelected()
{
  PlaceChoice(kBodySlot);
  FillSensorLists(false);
}

void CWheelLoaderBoomDlg::OnBoomSensorSelected()
{
  PlaceChoice(kBoomSlot);
  FillSensorLists(false);
}

void CWheelLoaderBoomDlg::OnToolSensorSelected()
{
  PlaceChoice(kToolSlot);
  FillSensorLists(false);
}

void CWheelLoaderBoomVendrakDlg::OnBodySensorSelected() { ShowControl(ConfigureButton(kBodySlot), false); }
void CWheelLoaderBoomVendrakDlg::OnBoomSensorSelected() { ShowControl(ConfigureButton(kBoomSlot), false); }
void CWheelLoaderBoomVendrakDlg::OnToolSensorSelected() { ShowControl(ConfigureButton(kToolSlot), false); }

void CWheelLoaderBoomVendrakDlg::FillSensorLists(bool fromRecord)
{
  std::array<Refill, 3> lists = StartRefill();
  // Whatever the sensor input: this page is the hub's.
  std::vector<vendrak::SensorInfo> sensors;
  Factory().GetAttitudeSensorInfoList(sensors);
  for (const vendrak::SensorInfo& sensor : sensors) {
    // The node number, as every other page takes it; an entry without one is no sensor.
    const DWORD node = sensor.nodeId;
    if (node == 0)
      continue;
    CString text;
    // Node 5 with the name "Boom" reads "Boom(05)".
    text.Format(L"%s(%02i)", static_cast<const wchar_t*>(CString(CA2W(sensor.name.c_str(), CP_THREAD_ACP))),
                static_cast<int>(node));
    Offer(lists, node, sensor.enabled, text, node, fromRecord);
  }
  for (Refill& r : lists) {
    // A stored node that the hub did not list still gets an entry, so 7 appears as "(07)" with 7
    // as its data. It becomes the selection only while the chosen index is still 0. The values 0
    // and 0xFFFFFFFF add no entry.
    if (!r.found && r.stored != 0 && r.stored != 0xFFFFFFFFu) {
      CString text;
      text.Format(L"(%02i)", static_cast<int>(r.stored));
      const int index = r.list->AddString(text, 0, r.stored);
      if (r.chosen == 0)
        r.chosen = index;
    }
    r.list->SetCurSel(r.chosen);
  }
}

void CWheelLoaderBoomVendrakDlg::ReadSensorConfig(const CString&, DWORD data, XMLInclinometer& record)
{
  StoreSensorNode(data, record);
}

void CWheelLoaderBoomVendrakDlg::StoreSensorNode(DWORD data, XMLInclinometer& record)
{
  record.NodeID = data;
}
