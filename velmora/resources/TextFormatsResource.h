// Ids of the custom text format editor and of its line-item, import-rule and export-rule dialogs.
#pragma once

// Dialog templates.
#define IDD_EDIT_CUSTOM_TEXT_FORMAT      37
// These names are macros, not typed constants, because the resource compiler that reads the
// templates knows only preprocessor names. The text transfer pages hold dialog ids 34, 35 and 41
// to 43, so the run 37 to 40 cannot grow on either side without meeting them.
#define IDD_EDIT_CUSTOM_FORMAT_LINE_ITEM 38
#define IDD_EDIT_CUSTOM_FORMAT_IMPORT_RULE 39
#define IDD_EDIT_CUSTOM_FORMAT_EXPORT_RULE 40

// The format editor.
#define IDC_TF_FORMAT_NAME               688
#define IDC_TF_EXTENSION                 110
#define IDC_TF_TABS                      723
#define IDC_TF_LINE_ITEMS                258
#define IDC_TF_IMPORT_RULES              261
#define IDC_TF_EXPORT_RULES              264
// The format selection page gives its new, edit and delete buttons the same three numbers (164,
// 33, 166). That works because a control id is looked up within its own dialog; it has to be
// unique in one template, not in the program.
#define IDC_TF_ADD                       164
#define IDC_TF_EDIT                      33
#define IDC_TF_DELETE                    166

// The line-item dialog: labels and controls.
#define IDC_TF_TYPE_LABEL                130
// The line-item dialog and the two rule dialogs are separate windows, so a number may recur
// between them, but code that looks up a control must ask the dialog that owns it.
#define IDC_TF_ITEM_TYPE                 260
#define IDC_TF_APPEND_LABEL              132
#define IDC_TF_APPEND                    151
#define IDC_TF_FIXED_WIDTH               95
#define IDC_TF_JUSTIFIED_LABEL           109
#define IDC_TF_JUSTIFIED                 117
#define IDC_TF_WIDTH_LABEL               694
#define IDC_TF_WIDTH                     687
#define IDC_TF_PRECISION_LABEL           135
#define IDC_TF_PRECISION                 125
#define IDC_TF_TEXT_LABEL                81
#define IDC_TF_TEXT                      89

// The import-rule dialog (its rule label shares 132 with the line item's append label: each
// template has its own controls).
#define IDC_TF_IMPORT_RULE_LABEL         132
#define IDC_TF_RULE_TYPE                 262
#define IDC_TF_LINES_LABEL               126
#define IDC_TF_LINES                     118
#define IDC_TF_PREFIX_LABEL              136
#define IDC_TF_PREFIX                    111

// The export-rule dialog.
#define IDC_TF_EXPORT_RULE_LABEL         134
#define IDC_TF_VALUE_LABEL               143
#define IDC_TF_START_NUMBER              140
#define IDC_TF_LINE                      116

// Strings: the list lines and choices, then the refusals.
#define IDS_TF_POINT_NAME                5300
// Strings are loaded by number from the whole module, so unlike control ids these must not recur
// with another text. The run is unbroken from 5300 to 5338, and the text transfer strings begin at
// 5400, which leaves 5339 to 5399 between the two groups.
#define IDS_TF_POINT_DESCRIPTION         5301
#define IDS_TF_POINT_NORTHING            5302
#define IDS_TF_POINT_EASTING             5303
#define IDS_TF_POINT_ELEVATION           5304
#define IDS_TF_POINT_LAYER               5305
#define IDS_TF_LITERAL_TEXT              5306
#define IDS_TF_LATITUDE                  5307
#define IDS_TF_LONGITUDE                 5308
#define IDS_TF_HEIGHT                    5309
#define IDS_TF_DATE_TIME                 5310
#define IDS_TF_ATTRIBUTE                 5311
#define IDS_TF_SKIP_HEADER_LINES         5312
#define IDS_TF_SKIP_PREFIXED_LINES       5313
#define IDS_TF_POINT_NAMING_RULES        5314
#define IDS_TF_HEADER_LINE               5315
#define IDS_TF_FOOTER_LINE               5316
#define IDS_TF_REASSIGN_NULL_NUMBERS     5317
#define IDS_TF_TAB_LINE_ITEMS            5318
#define IDS_TF_TAB_IMPORT_RULES          5319
#define IDS_TF_TAB_EXPORT_RULES          5320
#define IDS_TF_TRAILING_COMMA            5321
#define IDS_TF_TRAILING_SPACE            5322
#define IDS_TF_TRAILING_TAB              5323
#define IDS_TF_NOTHING                   5324
#define IDS_TF_LEFT                      5325
#define IDS_TF_RIGHT                     5326
#define IDS_TF_NONE                      5327
#define IDS_TF_START_NUMBER_LABEL        5328
#define IDS_TF_DESCRIPTION_LABEL         5329
#define IDS_TF_OTHER_ITEM                5330
#define IDS_TF_OTHER_RULE                5331
// A new refusal added at the end of the run keeps the existing numbers; renumbering means
// rebuilding the code and the string table together, or a message would load another text.
#define IDS_TF_EXTENSION_INVALID         5332
#define IDS_TF_PRECISION_INVALID         5333
#define IDS_TF_WIDTH_INVALID             5334
#define IDS_TF_LINES_INVALID             5335
#define IDS_TF_PREFIX_INVALID            5336
#define IDS_TF_NUMBER_INVALID            5337
#define IDS_TF_RULE_TYPE_FIXED           5338
