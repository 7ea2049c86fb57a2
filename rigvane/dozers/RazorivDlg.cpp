#include "rigvane/dozers/RazorivDlg.h"

#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLControllerRecords.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"
#include "rigvane/setup/GnssPageSupport.h"
#include "rigvane/setup/MachineNetworkSettings.h"
#include "rigvane/setup/RecordStore.h"
#include "zentha/GeoTypes.h"

namespace {

constexpr const wchar_t* kIMU = L"IMU";
constexpr const wchar_t* kCentreOfRotation = L"Centre Of Rotation";

// The record's point of that name (the record always holds its five points).
XMLOffset3D& Point(XMLRazoriv& record, const wchar_t* name)
{
  for (XMLOffset3D& point : record.PointsOfInterest)
    if (point.Name == name)
      return point;
  return record.PointsOfInterest.front();
}

// "Inside" is the record's Right negated, both ways; 0 stays 0 and an empty value stays empty.
double Negated(double value)
{
  if (value == GEO_UNSET)
    return value;
  return value == 0.0 ? 0.0 : -value;
}

DWORD Address(const CString& text)
{
  return gnss_page::AddressValue(text).value_or(0);
}

} // namespace

BEGIN_MESSAGE_MAP(CRazorivDlg, CRigvanePage)
ON_WM_PAINT()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CRazorivDlg::CRazorivDlg() : CRigvanePage(IDD, nullptr) {}

CRazorivDlg::~CRazorivDlg() = default;

void CRazorivDlg::DoDataExchange(CDataExchange* dx)
{
  CRigvanePage::DoDataExchange(dx);
  m_edits.Exchange(dx);
}

BOOL CRazorivDlg::OnInitDialog()
{
  m_edits.SetUnits();
  CRigvanePage::OnInitDialog();
  m_edits.SetLabels(*this);
  m_picture.Initialise(*this, kPicturePlaceholder);
  return TRUE;
}

BOOL CRazorivDlg::OnSetActive()
{
  XMLRazoriv record;
  if (m_xml)
    m_xml->ExtractRecord(record, 0);
  const XMLOffset3D& imu = Point(record, kIMU);
  const XMLOffset3D& cor = Point(record, kCentreOfRotation);
  m_edits[kIMUBehind].m_value = imu.Ahead;
  m_edits[kIMUInside].m_value = Negated(imu.Right);
  m_edits[kIMUAbove].m_value = imu.Above;
  m_edits[kCORInside].m_value = Negated(cor.Right);
  m_edits[kCORAbove].m_value = cor.Above;
  m_shown = m_edits.Values();
  gnss_page::SetSheetTitle(*this, kTitle);
  m_picture.Load(kPicture);
  UpdateData(FALSE);
  return CRigvanePage::OnSetActive();
}

BOOL CRazorivDlg::OnKillActive()
{
  UpdateData(TRUE);
  if (m_xml) {
    XMLRazoriv record;
    m_xml->ExtractRecord(record, 0);
    XMLOffset3D& imu = Point(record, kIMU);
    XMLOffset3D& cor = Point(record, kCentreOfRotation);
    imu.Ahead = m_edits[kIMUBehind].m_value;
    imu.Right = Negated(m_edits[kIMUInside].m_value);
    imu.Above = m_edits[kIMUAbove].m_value;
    cor.Right = Negated(m_edits[kCORInside].m_value);
    cor.Above = m_edits[kCORAbove].m_value;
    if (m_clearCORAhead)
      cor.Ahead = 0.0;
    record_store::ModifyOrCreate(*m_xml, record, record_store::Replace::RemoveEvery);

    if (!m_receiverName.IsEmpty()) {
      XMLGPS receiver;
      receiver.Type = kReceiverType;
      receiver.Name = m_receiverName;
      if (!m_xml->ExtractRecord(receiver, 0)) {
        receiver.Type = kReceiverType;
        receiver.Name = m_receiverName;
        XMLComms& c = receiver.Comms;
        c.ConnectionType = L"UDP";
        c.IPAddress = c.DestinationIPAddress = Address(machine_network::FirstReceiverAddress());
        c.ListenIPAddress = Address(machine_network::ListenAddress());
        c.Port = kReceiverPort;
        c.ListenPort = kReceiverListenPort;
        c.DestinationPort = kReceiverDestinationPort;
        c.Password = machine_network::DevicePassword();
        m_xml->CreateRecord(receiver);
      }
    }
  }
  m_stored = m_edits.Values();
  m_picture.Unload();
  return CRigvanePage::OnKillActive();
}

LRESULT CRazorivDlg::OnWizardNext()
{
  UpdateData(TRUE);
  if (!dozer_page::MeasurementsAcceptable(this, m_edits.Values()))
    return -1;
  return CRigvanePage::OnWizardNext();
}

bool CRazorivDlg::GeometryChanged()
{
  return dozer_page::GeometryChanged(m_shown, m_stored);
}

void CRazorivDlg::OnPaint()
{
  CPaintDC dc(this);
  m_picture.Paint(dc);
}

void CRazorivDlg::OnDestroy()
{
  m_picture.Release();
  CRigvanePage::OnDestroy();
}
