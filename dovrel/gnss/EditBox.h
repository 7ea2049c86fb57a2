// The value boxes of a diagnostics page: one labelled live value each, shown in a unit-aware
// edit. A box points to its live value (not owned: the value outlives the page), binds its edit
// in the page's data exchange (an empty label hides the edit) and copies the live value into the
// edit on each refresh.
//   CBearingEditBox        a bearing, in the user's bearing units
//   CVerticalAngleEditBox  a vertical angle, in the user's vertical-angle units
//   CRealEditBox           a plain number
//   CStringEditBox         a text
//   CIntegerEditBox        an integer
// The page owns its boxes and deletes them through this base, whose destructor is virtual.
#pragma once

#include "pemrin/AngleEdit.h"
#include "pemrin/NumberEdits.h"
#include "pemrin/StringEdit.h"

#include <cstdint>
#include <string>

class CDataExchange;

class CEditBox {
public:
  CEditBox(int controlId, int labelId, std::wstring label)
      : m_nControlId(controlId), m_nLabelId(labelId), m_strLabel(std::move(label))
  {
  }
  virtual ~CEditBox() = default;
  CEditBox(const CEditBox&) = delete;
  CEditBox& operator=(const CEditBox&) = delete;

  // Binds the edit control to the page; hides it when the label is empty.
  virtual void Exchange(CDataExchange* pDX) = 0;
  // Copies the live value into the edit and redisplays it.
  virtual void UpdateValue() = 0;

  int ControlId() const { return m_nControlId; }
  int LabelId() const { return m_nLabelId; }
  const std::wstring& Label() const { return m_strLabel; }

protected:
  // The edit control is hidden when the box has no label.
  void HideWithoutLabel(CDataExchange* pDX);

  int m_nControlId;
  int m_nLabelId;
  std::wstring m_strLabel;
};

template <class T> class CValueEditBase : public CEditBox {
public:
  CValueEditBase(int controlId, int labelId, std::wstring label, const T* value)
      : CEditBox(controlId, labelId, std::move(label)), m_pValue(value), m_lastValue(value ? *value : T{})
  {
  }
  const T& LastValue() const { return m_lastValue; }

protected:
  // Reads the live value and keeps it as the last one shown.
  const T& Read()
  {
    if (m_pValue)
      m_lastValue = *m_pValue;
    return m_lastValue;
  }

  const T* m_pValue;
  T m_lastValue;
};

using CDoubleEditBase = CValueEditBase<double>;
using CIntegerEditBase = CValueEditBase<std::int32_t>;
using CStringEditBase = CValueEditBase<std::wstring>;

// A box of an angle edit (its m_value in radians) bound by `Bind`.
template <class Edit, void (*Bind)(CDataExchange*, int, Edit&)>
class CAngleValueBox : public Edit, public CDoubleEditBase {
public:
  CAngleValueBox(int controlId, int labelId, std::wstring label, const double* value)
      : CDoubleEditBase(controlId, labelId, std::move(label), value)
  {
    this->m_value = m_lastValue;
  }
  void Exchange(CDataExchange* pDX) override
  {
    Bind(pDX, m_nControlId, *this);
    HideWithoutLabel(pDX);
  }
  void UpdateValue() override
  {
    this->m_value = Read();
    this->Refresh();
  }
};

class CBearingEditBox : public CAngleValueBox<CBearingEdit, &DDX_BearingControl> {
public:
  using CAngleValueBox::CAngleValueBox;
};

class CVerticalAngleEditBox : public CAngleValueBox<CVerticalAngleEdit, &DDX_VerticalAngleControl> {
public:
  using CAngleValueBox::CAngleValueBox;
};

class CRealEditBox : public CRealEdit, public CDoubleEditBase {
public:
  CRealEditBox(int controlId, int labelId, std::wstring label, const double* value);
  void Exchange(CDataExchange* pDX) override;
  void UpdateValue() override;
};

class CStringEditBox : public CDescriptionEdit, public CStringEditBase {
public:
  // Characters a text box shows at most.
  static constexpr int kTextLength = 255;
  CStringEditBox(int controlId, int labelId, std::wstring label, const std::wstring* value);
  void Exchange(CDataExchange* pDX) override;
  void UpdateValue() override;
};

class CIntegerEditBox : public CIntegerEdit, public CIntegerEditBase {
public:
  CIntegerEditBox(int controlId, int labelId, std::wstring label, const std::int32_t* value);
  void Exchange(CDataExchange* pDX) override;
  void UpdateValue() override;
};
