// CRotatingBlade: a blade that turns about a vertical axis against the machine (an angle blade,
// a grader moldboard). Its rotation sensor keeps the blade heading apart from the machine
// heading; without a main-slope sensor in use it takes its main slope from the body's slopes.
// The base of the dozer and grader blades.
#pragma once

#include "dovrel/implement/Implement.h"

class CRotatingBlade : public CImplement {
public:
  CRotatingBlade(CString name, CXMLMachineFile& file);
  ~CRotatingBlade() override;

  static CString StaticIdentifier() { return L"Rotating Blade"; }
  CString Identifier() const override;

  // Machine heading := h; blade heading := normalised (h - rotation).
  void CalcHeading(double heading) override;
  // Blade heading := h; machine heading := normalised (h + rotation).
  void SetHeading(double heading) override;
  bool Rotates() override;
  // False without a rotation sensor; else the sensor's reading, under the sensor lock.
  bool GetRotation(double& rotation) override;
  // 2 in mixed mode; else 2 both, 3 left only, 4 right only, 5 neither.
  void SetSendElevationOnly(bool left, bool right) override;
  int GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus) override;
  bool MenuRequest(UINT id, CWnd** dialog, CWnd* parent, UINT style, UINT& extra) override;
  bool EndMenuRequest(UINT id, int result, bool& changed) override;
  bool SlopeFixed() override;
  void UpdateTrans(CGeoPoint& position, CString name, double mainSlope, double secondSlope, bool flag, double c,
                   double d) override;
  bool IllustrationLRSwap() override;
  // False while the second-generation receiver flag is set.
  bool GetNegateDeltaSlope() override;
  bool MakeDefaultSlopesZero() override;
  virtual void OverrideRotates(bool rotates);
  virtual void SetRotationSensor(CRotationSensor* sensor);

  void SetSendLeftAndRightInMixedMode(bool on) { m_mixedMode = on; }
  // The second-generation receiver flag (the base's SetVerevedodTeskar) under the name the
  // blade machines use: while it is set, GetNegateDeltaSlope is false.
  void SetVerevedodSLR4(bool on) { SetVerevedodTeskar(on); }

protected:
  // The rotation as the sensor writes it, 0 when it writes none (or the no-value marker).
  double CurrentRotation();

  bool m_rotates = true;
  bool m_mixedMode = true;
};
