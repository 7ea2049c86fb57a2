/*
 * Sends log lines to a POCO logger as UTF-8 and keeps one process-wide set of folder paths.
 * Setters and getters take the same mutex and the getters return copies, so a caller's string
 * stays intact when another thread changes the folder.
 */
#include "morvath/geodetic/CsSettings.h"

#include "morvath/geodetic/CsText.h"

#include <Poco/Logger.h>

namespace qelv::csx {

void Log(int level, const std::wstring& text)
{
  Poco::Logger& logger = Poco::Logger::get("Morvath");
  const std::string line = ToUtf8(text);
  switch (level) {
  case 1:
    logger.error(line);
    break;
  case 2:
    logger.warning(line);
    break;
  case 3:
    logger.notice(line);
    break;
  default:
    logger.debug(line);
    break;
  }
}

CCsPathSettings& CCsPathSettings::Instance()
{
  // Built on the first call; the language guarantees that threads arriving together get one fully
  // constructed object.
  static CCsPathSettings settings;
  return settings;
}

void CCsPathSettings::SetCatalogueFolder(const std::wstring& folder)
{
  std::lock_guard lock(m_lock);
  m_catalogue = folder;
}

void CCsPathSettings::SetUserFolder(const std::wstring& folder)
{
  std::lock_guard lock(m_lock);
  m_user = folder;
}

void CCsPathSettings::SetDataFolder(const std::wstring& folder, int flag)
{
  std::lock_guard lock(m_lock);
  (flag ? m_dataLookup : m_dataOutput) = folder;
}

std::wstring CCsPathSettings::CatalogueFolder() const
{
  std::lock_guard lock(m_lock);
  return m_catalogue;
}

std::wstring CCsPathSettings::UserFolder() const
{
  std::lock_guard lock(m_lock);
  return m_user;
}

std::wstring CCsPathSettings::DataFolder() const
{
  std::lock_guard lock(m_lock);
  return m_dataLookup;
}

} // namespace qelv::csx
