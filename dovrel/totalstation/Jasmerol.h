// The maker's Jasmerol total station in its two forms: CJasmerol on its own serial cable or the
// handheld's built-in radio, CJasmerolExtLink on an external radio or modem link. Both turn to a
// target; the lock onto the prism is the robotic station's own, without waiting.
#pragma once

#include "dovrel/totalstation/HalvexExtLinkTS.h"
#include "dovrel/totalstation/KorvelmSeries.h"

namespace jasmerolstrings {
constexpr UINT kJasmerol = 15379; // "Jasmerol"
} // namespace jasmerolstrings

class CJasmerol : public CSeriesModel<CHalvexRoboticTS> {
public:
  CJasmerol(CString name, CXMLMachineFile& file, void* wakeEvent);
  ~CJasmerol() override;

  static CString StaticIdentifier() { return L"Jasmerol"; }
  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return jasmerolstrings::kJasmerol; }

  int AllowableBaudRates(unsigned long rates[], int& count) override;
  bool CanTurnToTarget() override { return true; }
};

class CJasmerolExtLink : public CSeriesExtLinkModel<CHalvexExtLinkTS> {
public:
  CJasmerolExtLink(CString name, CXMLMachineFile& file, void* wakeEvent);
  ~CJasmerolExtLink() override;

  static CString StaticIdentifier() { return L"Jasmerol"; }
  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return jasmerolstrings::kJasmerol; }

  // Unlike the other external-link forms, the remote unit's modem gets the plain rate list.
  int AllowableBaudRates(unsigned long rates[], int& count) override;
  bool CanTurnToTarget() override { return true; }
};
