/*
 * Loads a format's four texts once, at construction, and keeps the creation and deletion of its
 * writers together in this code.
 */
#include "nimqext_plugins/common/ExportFormat.h"

#include "nimqext_plugins/common/PluginLibrary.h"

namespace NIMQ_PLUGIN_NS {

ExportFormat::ExportFormat(const FormatTextIds& ids)
    : m_name(LoadPluginString(ids.name)), m_description(LoadPluginString(ids.description)),
      m_filter(LoadPluginString(ids.filter)), m_extensions(LoadPluginString(ids.extensions))
{
}

ExportFormat::~ExportFormat() = default;

void ExportFormat::DestroyWriter(FileWriter* writer)
{
  // The virtual destructor lets this base pointer release either writer type.
  delete writer;
}

FileWriter* ExportFormat_csv::CreateWriter()
{
  return new FileWriter_csv();
}

FileWriter* ExportFormat_txt::CreateWriter()
{
  return new FileWriter_txt();
}

} // namespace NIMQ_PLUGIN_NS
