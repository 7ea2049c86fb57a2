// A named parcel: its boundary is a composite line (a horizontal alignment owned by the
// alignment-parts dictionary) and it may name a central point (owned by its dataset). A parcel is
// no drawable object; a dataset keeps parcels in a list of their own. Copies share the boundary
// and the central point, which the parcel never owns.
#pragma once

#include "orbisk/ieObjects/IEInterfaces.h"

class CIEDesignPoint;
class CIEHorizontalAlignment;

class CIEParcel : public IIEObjInterface, public IIENameInterface {
public:
  IE_DECLARE_ALLOCATION
  CIEParcel() = default;
  CIEParcel(const CIEParcel&) = default;
  CIEParcel& operator=(const CIEParcel&) = default;
  ~CIEParcel() override = default;

  EIEObjectsType GetType() const override { return IE_PARCEL; }
  // Null clears the central point.
  virtual void SetCentralPoint(CIEDesignPoint* point) { m_centralPoint = point; }
  virtual const CIEDesignPoint* GetCentralPoint() const { return m_centralPoint; }
  void SetName(const qelv_text::CQelvStringT<wchar_t>& name) override { m_name = name; }
  const qelv_text::CQelvStringT<wchar_t>& GetName() const override { return m_name; }

  // Null changes nothing.
  void SetHAlignment(CIEHorizontalAlignment* boundary);
  const CIEHorizontalAlignment* GetHAlignment() const { return m_boundary; }

private:
  CIEHorizontalAlignment* m_boundary = nullptr;
  CIEDesignPoint* m_centralPoint = nullptr;
  qelv_text::CQelvStringT<wchar_t> m_name;
};
