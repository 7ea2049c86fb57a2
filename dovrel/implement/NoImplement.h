// CNoImplement: the implement of a machine that has no controlled tool (a measuring or
// guidance-only machine). It has one point of interest, "Primary", at the foot of the antenna,
// no menus and sends nothing.
#pragma once

#include "dovrel/implement/Implement.h"

class CNoImplement : public CImplement {
public:
  static constexpr const wchar_t* kPrimary = L"Primary";
  static constexpr UINT kPrimaryStringId = 15658;

  explicit CNoImplement(CXMLMachineFile& file);
  ~CNoImplement() override;

  static CString StaticIdentifier() { return L"None"; }
  // Keeps the value as the elevation error and sends nothing; always true.
  bool SetElevation(double error) override;
  CString Identifier() const override;
  int GetToolMenuIDs(int firstId, std::vector<MenuTree>& menus) override;
  bool MenuRequest(UINT id, CWnd** dialog, CWnd* parent, UINT style, UINT& extra) override;
  bool EndMenuRequest(UINT id, int result, bool& changed) override;
  bool SlopeFixed() override;
  bool SingleEdge() override;
  // The frame follows the body: its main and second slope and the machine heading, with the
  // origin at the position.
  void UpdateTrans(CGeoPoint& position, CString name, double mainSlope, double secondSlope, bool flag,
                   double c, double d) override;
  // "Primary" at the negated sensor offsets.
  void SetupPOIs() override;
  virtual double OffsetFromMidPoint();
};
