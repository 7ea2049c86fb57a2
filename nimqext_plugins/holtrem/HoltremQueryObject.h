// gen_exp::HoltremQueryObject: the generic export's parameters and run. Each record the host hands
// over is screened by the filter flags and the areas, turned into the texts of the selected
// fields and written with the writer of the chosen format, which is opened at the first exported
// record and closed when the run is done. A write failure aborts the run with code 17.
#pragma once

#include "nimqext/QueryObject.h"
#include "nimqext_plugins/common/PluginNamespace.h"
#include "nimqext_plugins/holtrem/ExportFieldList.h"
#include "nimqext_plugins/holtrem/ExportRecords.h"

#include <vector>

class CQuantityUnits;

namespace gen_exp {

class ExportFormat;
class FileWriter;

// The plug-in's own error code.
constexpr unsigned kErrorWriteFailed = 17;

// The offered formats, in the order of the saved format number.
enum FormatNumber : int { kFormatCsv = 0, kFormatTxt = 1, kFormatXml = 2 };

// The most field numbers a saved query may list.
constexpr std::size_t kMaxSavedFields = 4096;

class HoltremQueryObject : public nimq_ext::QueryObject {
public:
  HoltremQueryObject();
  ~HoltremQueryObject() override;

  // After the host's values: "ExportParams" with the file name, the format, the headings and UTC
  // options and "SelExportFields", the selected field numbers joined by commas.
  bool Serialise(nimq_ext::MXMLElement* element, bool load) override;
  // The host's Configure; when it succeeds the field list is rebuilt.
  bool Configure() override;
  // The frame's checks (code 2, 13, or 14 without a machine, the period, a file name or a field),
  // then the host's Execute.
  bool Execute() override;
  CString TranslateErrorCode(unsigned code) override;
  // Rebuilds the field list and starts the statistics from none.
  void OnExecute_Init() override;
  void OnExecute_ProcessResult(int machine, const std::vector<Nimbrel::cPointOfInterest>& points,
                               const Nimbrel::cQueryResult& result) override;
  // Closes the file of a run that exported a record.
  void OnExecute_Done() override;

  // The units the angles, grades and ordinates are written in: the process-wide ones.
  virtual const CQuantityUnits* Units() const;

  ExportFieldList& Fields() { return m_fields; }
  const ExportFieldList& Fields() const { return m_fields; }
  const ExportStatistics& Statistics() const { return m_statistics; }
  // The chosen format; null while none (or an index no format has) is chosen.
  ExportFormat* ChosenFormat() const;
  // True while a run's file is open.
  bool WriterOpen() const { return m_writer != nullptr; }

  // The offered formats (comma-separated, tab-separated, XML), the chosen one, the target file,
  // the options and the selected field numbers.
  std::vector<ExportFormat*> m_formats;
  int m_formatIndex = -1;
  CString m_fileName;
  bool m_exportHeadings = false;
  bool m_exportUtc = false;
  std::vector<int> m_selectedFields;

private:
  // The writer of the chosen format on the target file, with the field names; false (the run
  // aborted with code 17) when that fails.
  bool OpenWriter();
  // Hands the writer back to its format (which deletes it without putting its file in place).
  void ReleaseWriter();
  RecordNames NamesOf(int machine, const Nimbrel::cQueryResult& record) const;

  ExportFieldList m_fields;
  ExportStatistics m_statistics;
  FileWriter* m_writer = nullptr;
  std::vector<CString> m_row;
};

} // namespace gen_exp
