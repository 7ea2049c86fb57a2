// CTowScraper: the type's own answers.
#include "rigvane/graders/TowScraper.h"

CTowScraper::CTowScraper(const CString& name, CXMLMachineFile& file) : CMachine(name, file) {}

CTowScraper::~CTowScraper() = default;
