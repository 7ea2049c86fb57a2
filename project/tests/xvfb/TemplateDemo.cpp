// Opens the surface-profile dialog on a template of two elements and reports, for a test on the
// X server, where its preview lies:
//
//   project_templatedemo <screen.png> [give-up-milliseconds]
//
// One "key=value" line each on standard output, boxes as <left>,<top>,<right>,<bottom> in
// screen pixels:
//   display=<back end>   preview=<box>      (the dialog is up)
//   shot=<path>                             (the screen was saved; the dialog stays up until the
//                                            file "<screen.png>.release" appears or the give-up time)
//   end=<DoModal result>
// The program exits 0 when the screen was saved.
#include "project/EditRoadTemplateDlg.h"

#include "pemrin/QuantityUnits.h"
#include "pemrin/tests/xvfb/DemoSupport.h"
#include "platform/gui/Display.h"

#include <cstring>
#include <iostream>
#include <string>

namespace {

class CTemplateDemoDlg : public CEditRoadTemplateDlg {
public:
  CTemplateDemoDlg(CGeoTemplate* t, std::string shotPath, UINT giveUp)
      : CEditRoadTemplateDlg(t, nullptr), m_shotPath(std::move(shotPath)), m_giveUp(giveUp)
  {
  }
  bool saved = false;

protected:
  BOOL OnInitDialog() override
  {
    CEditRoadTemplateDlg::OnInitDialog();
    CenterWindow();
    CRect preview = m_preview;
    ClientToScreen(&preview);
    std::cout << "display=" << platform::gui::Display().Name() << "\n"
              << "preview=" << preview.left << "," << preview.top << "," << preview.right << ","
              << preview.bottom << std::endl;
    demo::StartWatching(*this, m_giveUp);
    return TRUE;
  }

  // The first watch tick saves the screen; the dialog then stays up for the test to read the X
  // server's pixels, until the test releases it.
  void OnTimer(UINT_PTR id) { demo::SaveScreenOnce(*this, id, saved, m_shotPath); }

  DECLARE_MESSAGE_MAP()

private:
  std::string m_shotPath;
  UINT m_giveUp;
};

BEGIN_MESSAGE_MAP(CTemplateDemoDlg, CEditRoadTemplateDlg)
ON_WM_TIMER()
END_MESSAGE_MAP()

rd3def_TemplateElement Element(std::uint16_t type, double p0, double p1)
{
  rd3def_TemplateElement e;
  std::memset(&e, 0, sizeof e);
  e.type = type;
  e.params[0] = p0;
  e.params[1] = p1;
  return e;
}

} // namespace

int main(int argc, char** argv)
{
  const long giveUp = demo::MillisecondsArgument(argc, argv, "give-up", 5000, 1);
  if (giveUp < 0 || argc < 2)
    return 2;
  CQuantityUnits::Instance();
  int status = 1;
  {
    CGeoTemplate t;
    t.SetName(CString(L"Lanes"));
    t.AddElement(Element(geotemp_Grade, -0.2, 3.5));
    t.AddElement(Element(geotemp_HVDist, 0.5, -0.5));
    CTemplateDemoDlg dialog(&t, argv[1], static_cast<UINT>(giveUp));
    const INT_PTR result = dialog.DoModal();
    std::cout << "end=" << result << std::endl;
    status = dialog.saved ? 0 : 1;
  }
  CQuantityUnits::DestroyInstance();
  return status;
}
