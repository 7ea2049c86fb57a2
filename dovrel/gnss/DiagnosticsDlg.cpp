/*
 * Builds two attitude pages from boxes that point into the caller's reading, and drives the life
 * cycle the pages share. Each derived constructor appends its boxes, so the list is complete
 * before the window opens. Opening writes the labels, starts the timer and then calls the derived
 * InitDialog; each tick copies the live values into the edits until the window is destroyed.
 */
#include "dovrel/gnss/DiagnosticsDlg.h"

#include "dovrel/mc/SensorData.h"
#include "platform/mfc/DataExchange.h"

namespace {

constexpr UINT IDS_STATUS = 15856;   // "Status"
constexpr UINT IDS_SETTINGS = 15813; // "Settings"
constexpr int kStatusText = 16292;
constexpr int kSettingsText = 16274;

// An identifier without a string resource gives an empty text, since a failed load leaves the new
// CString empty.
std::wstring Text(UINT id)
{
  CString text;
  text.LoadString(id);
  return text.GetString();
}

// A 32-bit count of the record seen as the integer box reads it (the same bits).
const std::int32_t* AsInteger(const std::uint32_t* value)
{
  // Signed and unsigned forms of one type may alias, so the box reads the live count itself. From
  // 2147483648 up it shows as negative: 4294967295 appears as -1.
  return reinterpret_cast<const std::int32_t*>(value);
}

} // namespace

// --- The page base ---

BEGIN_MESSAGE_MAP(CDiagnosticsDlg, VU21TabDialog)
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CDiagnosticsDlg::CDiagnosticsDlg(int templateId, VU21GenericDlg* parent)
    : VU21TabDialog(static_cast<unsigned>(templateId), parent)
{
}

CDiagnosticsDlg::~CDiagnosticsDlg() = default;

void CDiagnosticsDlg::Add(CEditBox* box)
{
  // A null box is dropped here, so the loops over m_boxes can dereference each entry unchecked.
  if (box)
    m_boxes.emplace_back(box);
}

void CDiagnosticsDlg::Init(CDataExchange* pDX)
{
  VU21TabDialog::DoDataExchange(pDX);
  for (const auto& box : m_boxes)
    box->Exchange(pDX);
}

void CDiagnosticsDlg::DoDataExchange(CDataExchange* pDX)
{
  Init(pDX);
}

void CDiagnosticsDlg::Set()
{
  VU21TabDialog::OnInitDialog();
  for (const auto& box : m_boxes)
    SetDlgItemText(box->LabelId(), box->Label().c_str());
  // With no callback given, the ticks arrive as WM_TIMER messages and reach OnTimer on the
  // window's own thread. The period is read only here, so a later SetRefreshPeriod waits for the
  // next opening.
  SetTimer(kRefreshTimer, m_refreshPeriod, nullptr);
}

BOOL CDiagnosticsDlg::OnInitDialog()
{
  Set();
  InitDialog();
  return TRUE;
}

void CDiagnosticsDlg::Update()
{
  for (const auto& box : m_boxes)
    box->UpdateValue();
}

void CDiagnosticsDlg::OnTimer(UINT_PTR)
{
  Update();
}

void CDiagnosticsDlg::Finish()
{
  VU21TabDialog::OnDestroy();
  // The window handle is still valid while WM_DESTROY is handled, so the timer can be ended after
  // the base's handling.
  KillTimer(kRefreshTimer);
}

void CDiagnosticsDlg::OnDestroy()
{
  Finish();
}

// --- The gyro page ---

BEGIN_MESSAGE_MAP(CGyroDiagnosticsDlg, CDiagnosticsDlg)
ON_BN_CLICKED(CGyroDiagnosticsDlg::kLogButton, &CGyroDiagnosticsDlg::OnLog)
END_MESSAGE_MAP()

CGyroDiagnosticsDlg::CGyroDiagnosticsDlg(mc::CSensorData* data, VU21GenericDlg* parent)
    : CDiagnosticsDlg(kTemplate, parent), m_pData(data)
{
  // Without a reading the page gets no boxes, and its timer ticks then loop over nothing.
  if (!data)
    return;
  // In each box the first number is the edit's control id and the second its label's; both have to
  // match the dialog template.
  Add(new CIntegerEditBox(16347, 16348, L"Timestamp", AsInteger(&data->timestamp)));
  Add(new CStringEditBox(16349, 16350, L"", &m_empty));
  Add(new CStringEditBox(16351, 16352, L"", &m_empty));
  Add(new CStringEditBox(16353, 16354, L"", &m_empty));
  Add(new CStringEditBox(16355, 16356, L"", &m_empty));
  // The sigmas use the plain-number box and so appear as stored, while value1 to value3 are taken
  // as radians and shown in the user's angle units.
  Add(new CRealEditBox(16357, 16358, L"Sigma Pitch", &data->value4));
  Add(new CRealEditBox(16359, 16360, L"Sigma Roll", &data->value5));
  Add(new CRealEditBox(16361, 16362, L"Sigma Heading", &data->value6));
  Add(new CVerticalAngleEditBox(16363, 16364, L"Pitch", &data->value1));
  Add(new CVerticalAngleEditBox(16365, 16366, L"Roll", &data->value2));
  Add(new CBearingEditBox(16367, 16368, L"Heading", &data->value3));
  Add(new CStringEditBox(16369, 16370, L"Valid Pitch", &data->pitchValidText));
  Add(new CStringEditBox(16371, 16372, L"Valid Roll", &data->rollValidText));
  Add(new CStringEditBox(16373, 16374, L"Valid Heading", &data->headingValidText));
}

void CGyroDiagnosticsDlg::InitDialog()
{
  SetDlgItemText(kStatusText, Text(IDS_STATUS).c_str());
}

// --- The dual-receiver page ---

BEGIN_MESSAGE_MAP(CHDDiagnosticsDlg, CDiagnosticsDlg)
ON_BN_CLICKED(CHDDiagnosticsDlg::kLogButton, &CHDDiagnosticsDlg::OnLog)
END_MESSAGE_MAP()

CHDDiagnosticsDlg::CHDDiagnosticsDlg(mc::CDravikAttitudeData* data, VU21GenericDlg* parent)
    : CDiagnosticsDlg(kTemplate, parent), m_pData(data)
{
  if (!data)
    return;
  Add(new CStringEditBox(15582, 16127, L"Valid Heading", &data->headingValidText));
  Add(new CStringEditBox(15583, 16128, L"Valid Pitch", &data->pitchValidText));
  // Labels taken from resources are loaded once, while the page is built, and each box keeps its
  // own copy.
  Add(new CVerticalAngleEditBox(15580, 16119, Text(15144), &data->value1));
  Add(new CVerticalAngleEditBox(15581, 16120, Text(15145), &data->value2));
  Add(new CBearingEditBox(15578, 16129, Text(15143), &data->value3));
  Add(new CIntegerEditBox(15579, 16036, Text(15218), &data->iterations));
  Add(new CVerticalAngleEditBox(15585, 16121, L"Configured Direction Offset", &data->configDirection));
  Add(new CRealEditBox(15586, 16122, L"Configured Radius", &data->configRadius));
  Add(new CRealEditBox(15587, 16123, L"Calculated Radius", &data->radius));
  Add(new CRealEditBox(16377, 16378, L"RMS Error", &data->error));
  Add(new CStringEditBox(16379, 16380, L"State ID", &data->circleStateText));
  Add(new CIntegerEditBox(16381, 16382, L"Points", &data->bufferSize));
  Add(new CRealEditBox(15588, 16124, L"Centre East", &data->centre.east));
  Add(new CRealEditBox(15589, 16125, L"Centre North", &data->centre.north));
  Add(new CRealEditBox(15590, 16126, L"Center Elevation", &data->centre.elev));
  Add(new CRealEditBox(16383, 16384, L"Antenna East", &data->position.east));
  Add(new CRealEditBox(16385, 16386, L"Antenna North", &data->position.north));
  Add(new CRealEditBox(16387, 16388, L"Antenna Elevation", &data->position.elev));
}

void CHDDiagnosticsDlg::InitDialog()
{
  SetDlgItemText(kStatusText, Text(IDS_STATUS).c_str());
  SetDlgItemText(kSettingsText, Text(IDS_SETTINGS).c_str());
}
