// Opens a dialog hosting the text-format pickers over a data folder and reports, for a test on
// the X server, what they hold and where they lie:
//
//   wendlo_pickersdemo <screen.png> <data folder> [give-up-milliseconds]
//
// One "key=value" line each on standard output, boxes as <left>,<top>,<right>,<bottom> in
// screen pixels:
//   display=<back end>  combo=<box>  list=<box>  formats=<names, sorted, comma-separated>
//   items=<combo count>,<list count>  (after the pickers were filled 50 times more)
//   shot=<path>                       (the screen was saved; the dialog stays up until the file
//                                      "<screen.png>.release" appears or the give-up time)
//   end=<DoModal result>
// The program exits 0 when the screen was saved.
#include "pemrin/GenericDlg.h"
#include "pemrin/tests/xvfb/DemoSupport.h"
#include "platform/base/CodePage.h"
#include "platform/gui/Display.h"
#include "wendlo/3rdPartyFormatCombo.h"
#include "wendlo/tests/data/WendloTestIds.h"
#include "zentha/Paths.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

namespace {

class CPickersDemoDlg : public VU21GenericDlg {
public:
  CPickersDemoDlg(std::string shotPath, UINT giveUp)
      : VU21GenericDlg(IDD_FORMAT_PICKERS), m_shotPath(std::move(shotPath)), m_giveUp(giveUp)
  {
  }
  bool saved = false;

protected:
  void DoDataExchange(CDataExchange* pDX) override
  {
    VU21GenericDlg::DoDataExchange(pDX);
    DDX_ImportComboControl(pDX, IDC_IMPORT_FORMATS, m_combo);
    DDX_3rdPartyFormatListControl(pDX, IDC_FORMAT_LIST, m_list);
  }
  BOOL OnInitDialog() override
  {
    VU21GenericDlg::OnInitDialog();
    CenterWindow();
    m_combo.Initialise(&m_format);
    m_list.Initialise(&m_format);
    std::vector<std::string> names;
    for (int i = 0; i < m_list.GetCount(); ++i) {
      CString text;
      m_list.GetText(i, text);
      names.push_back(platform::ToUtf8(text));
    }
    std::sort(names.begin(), names.end());
    std::string joined;
    for (const std::string& n : names)
      joined += (joined.empty() ? "" : ",") + n;
    std::cout << "display=" << platform::gui::Display().Name() << "\n"
              << "combo=" << demo::Box(m_combo.m_hWnd) << "\n"
              << "list=" << demo::Box(m_list.m_hWnd) << "\n"
              << "formats=" << joined << std::endl;
    // Filling them again frees the copies the items held before: the counts stay.
    for (int round = 0; round < 50; ++round) {
      m_combo.Initialise(&m_format);
      m_list.Initialise(&m_format);
    }
    std::cout << "items=" << m_combo.GetCount() << "," << m_list.GetCount() << std::endl;
    demo::StartWatching(*this, m_giveUp);
    return TRUE;
  }
  void OnOK() override {}
  void OnCancel() override {}

  afx_msg void OnTimer(UINT_PTR id) { demo::SaveScreenOnce(*this, id, saved, m_shotPath); }
  DECLARE_MESSAGE_MAP()

private:
  C3rdPartyFormat m_format;
  C3rdPartyFormatImportCombo m_combo;
  C3rdPartyFormatListBox m_list;
  std::string m_shotPath;
  UINT m_giveUp;
};

BEGIN_MESSAGE_MAP(CPickersDemoDlg, VU21GenericDlg)
ON_WM_TIMER()
END_MESSAGE_MAP()

} // namespace

int main(int argc, char** argv)
{
  if (argc < 3 || argc > 4) {
    std::cerr << "usage: " << argv[0] << " <screen.png> <data folder> [give-up-milliseconds]\n";
    return 2;
  }
  const long giveUp = argc == 4 ? std::strtol(argv[3], nullptr, 10) : 5000;
  if (giveUp < 1 || giveUp > 600000)
    return 2;
  _setHalvexOrvanPath(platform::FromUtf8(argv[2]).GetString());
  CPickersDemoDlg dialog(argv[1], static_cast<UINT>(giveUp));
  const INT_PTR result = dialog.DoModal();
  std::cout << "end=" << result << std::endl;
  return dialog.saved ? 0 : 1;
}
