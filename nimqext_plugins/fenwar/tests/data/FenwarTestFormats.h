// String ids of the tests' own XML format, clear of the report's ids.
#pragma once

#define IDS_TEST_XML_NAME 5900
#define IDS_TEST_XML_DESCRIPTION 5901
#define IDS_TEST_XML_FILTER 5902
#define IDS_TEST_XML_EXTENSIONS 5903
#define IDS_TEST_XML_ROOT 5904
#define IDS_TEST_XML_RECORD 5905
