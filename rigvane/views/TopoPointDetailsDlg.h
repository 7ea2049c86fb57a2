// CTopoPointDetailsDlg ("Position Details"): before a measured machine position is stored as a
// design point, asks for the point's layer and description and, on machines that work grid
// patterns (drills), shows the drilling attributes that go with the point (hole, pattern and
// surface of the navigation target; the drill line's direction and dip and the hole depth when
// the implement is a drill head). After OK the caller reads the layer, the description and the
// attribute codes and texts. The machine hands the dialog out and takes it back
// (CMachine::GetTopoPointDetailsDialog, EndTopoPointDetailsDialog); a drill's own details dialog
// derives from it.
#pragma once

#include "pemrin/GenericDlg.h"
#include "pemrin/ListCtrl.h"
#include "project/LayerCombo.h"
#include "project/PointDescriptionComboBox.h"

#include <cstdint>
#include <vector>

class CMachine;
class CQJ3File;

class CTopoPointDetailsDlg : public VU21GenericDlg {
public:
  static constexpr UINT IDD = 13196;
  // Controls.
  static constexpr UINT kTitle = 13199;
  static constexpr UINT kLayer = 13328;
  static constexpr UINT kLayerLabel = 14398;
  static constexpr UINT kDescription = 13361;
  static constexpr UINT kDescriptionLabel = 14281;
  static constexpr UINT kList = 14796;
  static constexpr UINT kListLabel = 14795;
  static constexpr UINT kOk = 13143;
  static constexpr UINT kCancel = 13091;
  // Texts of the string table.
  static constexpr UINT IDS_TITLE = 14900;
  static constexpr UINT IDS_LAYER = 14901;
  static constexpr UINT IDS_DESCRIPTION = 14902;
  static constexpr UINT IDS_HOLE_ID = 14903;
  static constexpr UINT IDS_PATTERN = 14904;
  static constexpr UINT IDS_SURFACE = 14905;
  static constexpr UINT IDS_DIRECTION = 14906;
  static constexpr UINT IDS_DIP_ANGLE = 14907;
  static constexpr UINT IDS_HOLE_DEPTH = 14908;
  static constexpr UINT IDS_NO_LAYER = 14909;
  static constexpr UINT IDS_NULL_VALUE = 13713;

  // Ids of the attribute rows: they pick the name shown and how the text is shown, and are the
  // decimal number of the row's group in the attribute codes.
  enum AttributeId : int {
    kSurfaceId = 0,
    kPatternId = 4,
    kHoleId = 5,
    kHoleDepthId = 6,
    kDirectionId = 7,
    kDipAngleId = 8,
  };

  // One attribute of the point.
  struct Attribute {
    Attribute(int id, std::uint16_t code, const CString& text) : id(id), code(code), text(text) {}
    int id;
    std::uint16_t code;
    CString text;
  };

  CTopoPointDetailsDlg(CMachine* machine, CWnd* parent, unsigned value);
  CTopoPointDetailsDlg(CMachine* machine, UINT templateId, CWnd* parent, unsigned value);

  // The groups "%" + id in two decimals + code in two hexadecimal digits, joined.
  static CString AttributeCodes(const std::vector<Attribute>& rows);
  // The name a row of that id shows; empty for an id outside the table.
  static CString AttributeName(int id);
  // What a cell of the list shows (column 0 the name, column 1 the text, numbers in the current
  // units; a number that does not parse shows empty).
  static CString CellText(const Attribute& row, int column);
  // The rows the machine gives: none unless it works grid patterns.
  static std::vector<Attribute> BuildAttributes(CMachine* machine);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  CMachine* m_machine;
  std::int16_t m_layer = -1;             // in: preset; out: chosen
  CString m_description;                 // in and out
  CString m_attributeCodes;              // out
  std::vector<CString> m_attributeTexts; // out
  std::vector<Attribute> m_attributes;

  CLayerCombo& LayerCombo() { return m_layerCombo; }
  CPointDescriptionComboBox& DescriptionCombo() { return m_descriptionCombo; }
  VU21ListCtrl& List() { return m_list; }
  // The design file the dialog lists and adds layers to (the site parameters' one by default).
  void SetProject(CQJ3File* project) { m_project = project; }

  // Handlers a derived dialog may replace.
  void OnOK() override;
  void OnCancel() override;
  afx_msg virtual void OnDestroy();
  virtual void OnSelendokComboLayer();

protected:
  afx_msg void OnSelendokLayer() { OnSelendokComboLayer(); }
  afx_msg void OnClickListDetails(NMHDR* header, LRESULT* result);
  afx_msg void OnGetdispinfoListDetails(NMHDR* header, LRESULT* result);
  afx_msg void OnKeydownListDetails(NMHDR* header, LRESULT* result);
  afx_msg LRESULT OnPopulateComboData(WPARAM column, LPARAM choices);
  afx_msg LRESULT OnChangeDetails(WPARAM control, LPARAM info);
  DECLARE_MESSAGE_MAP()

  // Refills the layer combo with `layer` selected.
  void FillLayers(std::int16_t layer);
  // The keypad that asks for a new layer's name: false when cancelled. A seam for tests.
  virtual bool AskLayerName(CString& name);
  // The number entry of the hole depth: false when cancelled. A seam for tests.
  virtual bool AskHoleDepth(double& metres);
  bool LayerFixedBySite() const;

  CQJ3File* m_project = nullptr;
  CLayerCombo m_layerCombo;
  CPointDescriptionComboBox m_descriptionCombo;
  VU21ListCtrl m_list;
  CFont m_listFont;
  std::int16_t m_previousLayer = -1;
};
