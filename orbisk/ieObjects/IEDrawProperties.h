// Drawing attributes of points, lines and areas. Every attribute is optional: each has a flag
// telling whether it is set, and one never set is absent rather than defaulted. Copies are made
// with clone. Colours are the platform's RGB values (red in the low byte).
#pragma once

#include "orbisk/ieObjects/IEInterfaces.h"
#include "platform/base/WinTypes.h"

class IIEDrawProperties {
public:
  IE_DECLARE_ALLOCATION
  enum EIEDrawType : int {
    DRAW_POINT = 0,
    DRAW_LINE = 1,
    DRAW_AREA = 2,
  };
  static constexpr int kDrawTypes = 3;

  IIEDrawProperties() = default;
  IIEDrawProperties(const IIEDrawProperties&) {}
  IIEDrawProperties& operator=(const IIEDrawProperties&) { return *this; }
  virtual ~IIEDrawProperties() = default;
  // A new object of the same class with every set attribute; unset ones stay unset.
  virtual IIEDrawProperties* clone() const = 0;
  virtual EIEDrawType GetType() const = 0;
  virtual qelv_text::CQelvStringT<wchar_t> GetObjTypeAsString() const = 0;
  // True, with the colour, only when a colour is set.
  virtual bool GetColor(DWORD& color) const = 0;
  virtual void SetColor(DWORD color) = 0;
  virtual bool IsDefined() const = 0;
};

// An optional value: the value, then whether it is set.
template <class T> struct TIEOptional {
  IE_DECLARE_ALLOCATION
  T value;
  bool set = false;

  void Set(T v)
  {
    value = v;
    set = true;
  }
  bool Get(T& out) const
  {
    if (set)
      out = value;
    return set;
  }
};

class CIEDrawPointProperties : public IIEDrawProperties {
public:
  IE_DECLARE_ALLOCATION
  // A symbol number carried as the file gives it; the import conversion reads 0, 3, 5, 6, 7 and 8.
  enum EMarkStyleType : int {
    MARK_0 = 0,
    MARK_3 = 3,
    MARK_5 = 5,
    MARK_6 = 6,
    MARK_7 = 7,
    MARK_8 = 8,
  };

  CIEDrawPointProperties() = default;
  ~CIEDrawPointProperties() override = default;
  IIEDrawProperties* clone() const override { return new CIEDrawPointProperties(*this); }
  EIEDrawType GetType() const override { return DRAW_POINT; }
  qelv_text::CQelvStringT<wchar_t> GetObjTypeAsString() const override;
  bool GetColor(DWORD& color) const override { return m_color.Get(color); }
  void SetColor(DWORD color) override { m_color.Set(color); }
  bool IsDefined() const override { return m_color.set || m_markStyle.set; }

  void SetMarkStyle(EMarkStyleType style) { m_markStyle.Set(style); }
  bool GetMarkStyle(EMarkStyleType& style) const { return m_markStyle.Get(style); }

private:
  CIEDrawPointProperties(const CIEDrawPointProperties&) = default;

  TIEOptional<DWORD> m_color{0};
  TIEOptional<EMarkStyleType> m_markStyle{MARK_0};
};

class CIEDrawLineProperties : public IIEDrawProperties {
public:
  IE_DECLARE_ALLOCATION
  enum EDashStyleType : int {
    DASH_CONTINUOUS = 0,
    DASH_DASHED = 1,
    DASH_DOTTED = 2,
    DASH_DASH_DOTTED = 3,
    DASH_DASH_DOT_DOTTED = 4,
  };

  CIEDrawLineProperties() = default;
  ~CIEDrawLineProperties() override = default;
  IIEDrawProperties* clone() const override { return new CIEDrawLineProperties(*this); }
  EIEDrawType GetType() const override { return DRAW_LINE; }
  qelv_text::CQelvStringT<wchar_t> GetObjTypeAsString() const override;
  bool GetColor(DWORD& color) const override { return m_color.Get(color); }
  void SetColor(DWORD color) override { m_color.Set(color); }
  bool IsDefined() const override { return m_color.set || m_dashStyle.set || m_width.set; }

  void SetDashStyle(EDashStyleType style) { m_dashStyle.Set(style); }
  bool GetDashStyle(EDashStyleType& style) const { return m_dashStyle.Get(style); }
  // "Continuous", "DASHED", "DOTTED", "DASHDOTTED", "DASHDOTDOTTED"; "Continuous" for any
  // other value, and while no dash style is set.
  qelv_text::CQelvStringT<wchar_t> GetDashStyleTypeAsString() const;
  // Widths outside 1 to 100 store 1; either way the width is set.
  void SetWidth(int width);
  bool GetWidth(int& width) const { return m_width.Get(width); }

private:
  CIEDrawLineProperties(const CIEDrawLineProperties&) = default;

  TIEOptional<DWORD> m_color{0};
  TIEOptional<EDashStyleType> m_dashStyle{DASH_CONTINUOUS};
  TIEOptional<int> m_width{1};
};

class CIEDrawAreaProperties : public IIEDrawProperties {
public:
  IE_DECLARE_ALLOCATION
  CIEDrawAreaProperties() = default;
  ~CIEDrawAreaProperties() override = default;
  IIEDrawProperties* clone() const override { return new CIEDrawAreaProperties(*this); }
  EIEDrawType GetType() const override { return DRAW_AREA; }
  qelv_text::CQelvStringT<wchar_t> GetObjTypeAsString() const override;
  bool GetColor(DWORD& color) const override { return m_color.Get(color); }
  void SetColor(DWORD color) override { m_color.Set(color); }
  bool IsDefined() const override { return m_color.set || m_bFlooded; }

  void SetFloodStatus(bool flooded) { m_bFlooded = flooded; }
  bool IsFlooded() const { return m_bFlooded; }

private:
  CIEDrawAreaProperties(const CIEDrawAreaProperties&) = default;

  TIEOptional<DWORD> m_color{0};
  bool m_bFlooded = false;
};

// The draw properties an owner keeps per kind (point, line, area): owned, null where none.
class CIEDrawPropertiesSet {
public:
  IE_DECLARE_ALLOCATION
  CIEDrawPropertiesSet() = default;
  CIEDrawPropertiesSet(const CIEDrawPropertiesSet&) = delete;
  CIEDrawPropertiesSet& operator=(const CIEDrawPropertiesSet&) = delete;
  ~CIEDrawPropertiesSet();

  // A kind 0 to 2 destroys what it held (unless it is the same object) and takes the new
  // properties, null allowed. Any other kind changes nothing and false tells the caller that
  // the properties stay its own.
  bool Set(IIEDrawProperties::EIEDrawType type, IIEDrawProperties* properties);
  const IIEDrawProperties* Get(IIEDrawProperties::EIEDrawType type) const;
  bool IsAnyDefined() const;

  // "Point", "Line" or "Area" (exact case) give a new empty object of that kind; else null.
  static IIEDrawProperties* CreateFromString(const qelv_text::CQelvStringT<wchar_t>& kind);

private:
  IIEDrawProperties* m_properties[IIEDrawProperties::kDrawTypes] = {nullptr, nullptr, nullptr};
};

// Replaces an object's single draw properties: the earlier ones are destroyed unless they are
// the new ones.
void IEReplaceDrawProperties(IIEDrawProperties*& held, IIEDrawProperties* properties);
