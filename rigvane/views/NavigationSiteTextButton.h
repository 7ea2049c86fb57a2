// CNavigationSiteTextButton: the guidance text panel (CSiteTextButton) fed from a machine's
// navigation data instead of from a machine object. Before each render the panel's hook copies
// the latest navigation details into the panel's values, raises the layout refresh when a
// precision crosses its maximum or the quality text, count or flag changes, and names the kind
// of geometry point the target station stands on.
#pragma once

#include "pemvis/SiteTextButton.h"

class CNavigationData;
struct CNavigationDetails;

class CNavigationSiteTextButton : public CSiteTextButton {
public:
  CNavigationSiteTextButton(CWnd* parent, UINT id, DWORD textColor, ButtonPosition position);

  // Stores the data the panel reads (not owned; null detaches) under the panel's own lock.
  void SetNavigationData(CNavigationData* data);

  // The point label format of a point-kind code ("PC %s" ...); null for a code without one.
  static const wchar_t* PointLabelFormat(int pointKind);

protected:
  void GetNavigationValuesFromMachine() override;

private:
  void CopyDetails(const CNavigationDetails& details);
  void CopyPrecision(double value, double maximum, double& current, double& previous);
  void CopyQuality(const CNavigationDetails& details);

  CNavigationData* m_navigationData = nullptr;
  CCriticalSection m_navigationLock;
  // The panel's copy of the details' quality count, compared on every copy.
  int m_qualityCount;
};
