// CCompactorDrum: the roller drum of a compactor, an implement whose working edge is the line
// where the drum meets the ground. It keeps the drum radius and that contact point beside the
// implement's own geometry; both are fixed when the drum is made (the radius starts at 0, the
// contact point empty) and only read afterwards, so they need no lock.
//
// The drum has no cab-menu dialog of its own: it offers the implement's entries and their
// handling, and ends no menu request. It never does blade control.
#pragma once

#include "dovrel/implement/Implement.h"

class CCompactorDrum : public CImplement {
public:
  // Builds the implement from its record, then reads the record once more through the drum's
  // UpdateParametersFromXML, which also lays out its points of interest.
  CCompactorDrum(CString name, CXMLMachineFile& file);
  ~CCompactorDrum() override;

  static CString StaticIdentifier() { return L"CompactorDrum"; }
  CString Identifier() const override;
  // The implement's reading of its record, then the points of interest laid out afresh.
  void UpdateParametersFromXML(CXMLMachineFile& file) override;
  // No request of the drum's menu opens a dialog: false for every request.
  bool EndMenuRequest(UINT id, int result, bool& changed) override;
  bool SlopeFixed() override;
  bool CanDoBladeControl() override;

  // Metres.
  virtual double DrumRadius();
  // Copies the contact point into `point`.
  virtual void GetContactPoint(CGeoPoint& point);

private:
  double m_drumRadius = 0.0;
  CGeoPoint m_contactPoint;
};
