// The keyword tables of the PJL job header (setting value to PJL text) and the colour process
// tables whose numbers travel as job attributes.
#include <array>
#include <span>

#include "jobframe/pjl_frame.h"

namespace lumo::render {
namespace {

// One setting value and its PJL text. PjlKeyword searches a table from the top and returns the
// first row's text for an unlisted key, so the first row is also the default and must not be moved
// casually.
struct Keyword {
  DWORD key;
  const char* text;
};

constexpr Keyword kJobMode[] = {{0, "PRINTER"}, {1, "DIRECTFAX"}};
constexpr Keyword kPaperDirection[] = {{0, "LEF"}, {1, "SEF"}};
constexpr Keyword kSlipSheet[] = {{0, "OFF"}, {1, "BLANK"}, {2, "BLANK"}};
// Rows are not in key order, and keys do not follow the tray numbers: 3 is TRAY2 and 2 is TRAY3.
// AUTO stands first as the default.
constexpr Keyword kSlipSheetFeeder[] = {{7, "AUTO"},    {4, "MPTRAY"},  {1, "TRAY1"},   {3, "TRAY2"},  {2, "TRAY3"},
                                        {257, "TRAY4"}, {261, "TRAY3"}, {262, "TRAY4"}, {201, "AUTO2"}};
constexpr Keyword kCollate[] = {{0, "OFF"}, {1, "COLLATENORMAL"}, {2, "INVERSE"}, {3, "COLLATEINVERSE"}};
// Several keys may share one text, such as 12 and 13 for COAT. An unlisted key such as 4 comes out
// as NORMAL.
constexpr Keyword kMediaType[] = {
    {0, "NORMAL"},       {21, "FINE"},       {10, "LABELPAPER"},    {12, "COAT"},          {1, "THICK"},
    {2, "SUPERTHICK"},   {9, "ENVELOPE"},    {3, "TRANSPARENCY"},   {11, "PCMEDIA"},       {13, "COAT"},
    {22, "HIGHQUALITY"}, {24, "THIN"},       {23, "RECYCLE"},       {25, "USER1"},         {26, "USER2"},
    {27, "USER3"},       {28, "USER4"},      {29, "USER5"},         {14, "NORMALBACK"},    {16, "COATBACK"},
    {15, "THICKSIDE2"},  {19, "SUPERTHICKSIDE2"}, {20, "ENVELOPEBACK"}, {18, "PCMEDIABACK"}, {17, "COATBACK"}};
// COLOR is first, so a key other than 1 or 2 selects colour.
constexpr Keyword kRenderMode[] = {{2, "COLOR"}, {1, "GRAYSCALE"}};
// Texts that begin with @ hold the attribute name as well as its value, while the other tables
// give the value alone.
constexpr Keyword kIrec[] = {{0, "@IREC=OFF"}, {1, "@IREC=ON"}};
constexpr Keyword kEconomode[] = {{0, "OFF"}, {1, "ON"}};
// Key 0 and unlisted keys give an empty text, which is different from OFF.
constexpr Keyword kFastPrint[] = {{0, ""}, {1, "OFF"}, {2, "ON"}};
constexpr Keyword kFaxResolutionAttribute[] = {
    {0, "@FARE=NORMAL"}, {1, "@FARE=FINE"}, {2, "@FARE=SUPERFINE"}, {3, "@FARE=ULTRAFINE"}};
// Keys 0 and 1 both give 200; only the attribute table above tells NORMAL from FINE.
constexpr Keyword kFaxResolution[] = {{0, "200"}, {1, "200"}, {2, "400"}, {3, "600"}};
constexpr Keyword kResolution[] = {{0, "600"}, {1, "1200x600"}, {2, "1200"}};
// Here 0 means ON and 2 means OFF, the reverse of most switches in these tables.
constexpr Keyword kFaxReport[] = {{0, "@TRRE=ON"}, {1, "@TRRE=ONERROR"}, {2, "@TRRE=OFF"}};
constexpr Keyword kFaxHeader[] = {{0, "@TXHE=OFF"}, {1, "@TXHE=ON"}};
constexpr Keyword kJobOffset[] = {{0, "OFF"}, {1, "ON"}, {2, "SET"}};
constexpr Keyword kStaple[] = {{0, "OFF"},       {1, "TOPLEFT"},    {2, "TOPDUAL"},
                               {3, "TOPRIGHT"},  {4, "LEFTDUAL"},   {5, "RIGHTDUAL"},
                               {6, "BOTTOMLEFT"}, {7, "BOTTOMDUAL"}, {8, "BOTTOMRIGHT"}};
// The keys of kStaple with each position turned a quarter counter-clockwise: key 1 goes from
// TOPLEFT to BOTTOMLEFT, key 2 from TOPDUAL to LEFTDUAL. A change in one table needs its turned
// match in the other.
constexpr Keyword kStapleTurned[] = {{0, "OFF"},        {1, "BOTTOMLEFT"}, {2, "LEFTDUAL"},
                                     {3, "TOPLEFT"},    {4, "BOTTOMDUAL"}, {5, "TOPDUAL"},
                                     {6, "BOTTOMRIGHT"}, {7, "RIGHTDUAL"},  {8, "TOPRIGHT"}};
constexpr Keyword kRet[] = {{0, "OFF"}, {1, "ON"}};
constexpr Keyword kSpse[] = {{0, "@SPSE=AUTO"}, {1, "@SPSE=OFF"}, {2, "@SPSE=NEAR2"}, {3, "@SPSE=BIG1"}};
constexpr Keyword kImageAdapt[] = {{0, "ON"}, {1, "OFF"}};
// Not interchangeable with kSlipSheetFeeder: key 4 is TRAY5 here and MPTRAY there, and key 7 is
// unlisted here, so it gives TRAY1.
constexpr Keyword kFrontCoverTray[] = {{1, "TRAY1"},   {3, "TRAY2"}, {2, "TRAY3"},   {257, "TRAY4"},
                                       {4, "TRAY5"},   {261, "TRAY3"}, {262, "TRAY4"}};

// Indexed by PjlTable.
constexpr std::array<std::span<const Keyword>, static_cast<std::size_t>(PjlTable::kCount)> kTables = {
    kJobMode,       kPaperDirection, kSlipSheet,  kSlipSheetFeeder,        kCollate,       kMediaType,
    kRenderMode,    kIrec,           kEconomode,  kFastPrint,              kFaxResolutionAttribute,
    kFaxResolution, kResolution,     kFaxReport,  kFaxHeader,              kJobOffset,     kStaple,
    kStapleTurned,  kRet,            kSpse,       kImageAdapt,             kFrontCoverTray};
// A new table needs its enumerator and its array entry at the same position, and this count
// raised. The checks below compare addresses, so a shifted entry at those positions stops the
// build.
static_assert(kTables.size() == 22);
static_assert(kTables[static_cast<std::size_t>(PjlTable::kFrontCoverTray)].data() == kFrontCoverTray);
static_assert(kTables[static_cast<std::size_t>(PjlTable::kStapleTurned)].data() == kStapleTurned);
static_assert(kTables[static_cast<std::size_t>(PjlTable::kFaxResolution)].data() == kFaxResolution);

// Each key has three columns of kColorProcessValues bytes, and the caller's column number picks
// one of them.
struct ColorProcessRow {
  DWORD key;
  BYTE columns[3][kColorProcessValues];
};

// The all-zero rows are real entries: key 1 returns zeros and does not fall back to key 0.
constexpr ColorProcessRow kGeneral[] = {
    {0, {{3, 3, 4, 1, 1, 1}, {3, 3, 4, 2, 2, 2}, {3, 3, 4, 2, 2, 2}}},
    {1, {{0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}}},
    {2, {{1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1}, {1, 1, 1, 2, 2, 2}}},
    {3, {{0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}}},
    {4, {{5, 5, 6, 1, 1, 1}, {5, 5, 6, 1, 1, 1}, {5, 5, 6, 2, 2, 2}}},
    {5, {{0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}}},
    {6, {{2, 2, 2, 1, 1, 1}, {2, 2, 2, 2, 2, 2}, {2, 2, 2, 2, 2, 2}}},
    {7, {{0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}}},
};
// There is no key 0 here, so key 0 gets the first column of the row for key 1.
constexpr ColorProcessRow kSystemMatching[] = {
    {1, {{8, 8, 1, 1, 1, 1}, {8, 8, 1, 2, 2, 2}, {8, 8, 1, 2, 2, 2}}},
    {2, {{8, 8, 1, 1, 1, 1}, {8, 8, 1, 2, 2, 2}, {8, 8, 1, 2, 2, 2}}},
    {3, {{8, 8, 1, 1, 1, 1}, {8, 8, 1, 2, 2, 2}, {8, 8, 1, 2, 2, 2}}},
};
// With a single row, columns 1 and 2 are reached only with key 0. Key 5 with column 1 gives the
// first column, 8, 8, 1, 1, 1, 1.
constexpr ColorProcessRow kMode4[] = {{0, {{8, 8, 1, 1, 1, 1}, {8, 8, 1, 2, 2, 2}, {8, 8, 1, 2, 2, 2}}}};
constexpr ColorProcessRow kMode1[] = {{0, {{7, 7, 7, 1, 1, 1}, {7, 7, 7, 2, 2, 2}, {7, 7, 7, 2, 2, 2}}}};

// Indexed by ColorProcessTableId.
constexpr std::array<std::span<const ColorProcessRow>, static_cast<std::size_t>(ColorProcessTableId::kCount)>
    kColorTables = {kGeneral, kSystemMatching, kMode4, kMode1};
static_assert(kColorTables[static_cast<std::size_t>(ColorProcessTableId::kMode1)].data() == kMode1);

// Attribute names share the length of a value column, so one index serves both: for kGeneral, key
// 0, column 0, index 2 pairs "@ICPR=" with 4.
constexpr std::array<const char*, kColorProcessValues> kColorProcessAttributes = {"@TCPR=", "@GCPR=", "@ICPR=",
                                                                                 "@TSCR=", "@GSCR=", "@ISCR="};

}  // namespace

// The result is a string literal that the caller must not free, and it is never null. An
// out-of-range table gives an empty text.
const char* PjlKeyword(PjlTable table, DWORD key) {
  const auto index = static_cast<std::size_t>(table);
  if (index >= kTables.size()) return "";
  const std::span<const Keyword> entries = kTables[index];
  for (const Keyword& entry : entries) {
    if (entry.key == key) return entry.text;
  }
  // For example, kStaple with key 9 gives "OFF". This needs every table to have at least one row.
  return entries.front().text;
}

const BYTE* ColorProcessValues(ColorProcessTableId table, DWORD key, DWORD column) {
  const auto index = static_cast<std::size_t>(table);
  // An unknown table id falls back to kGeneral, so the result is never null. It points to constant
  // data of kColorProcessValues bytes.
  const std::span<const ColorProcessRow> rows = kColorTables[index < kColorTables.size() ? index : 0];
  // A resolution choice the tables have no column for would read past the row.
  if (column > 2) return rows.front().columns[0];
  for (const ColorProcessRow& row : rows) {
    if (row.key == key) return row.columns[column];
  }
  // An unlisted key drops the requested column too: kGeneral with key 9 and column 2 gives 3, 3,
  // 4, 1, 1, 1.
  return rows.front().columns[0];
}

const char* ColorProcessAttribute(std::size_t index) {
  // An index past the last attribute gives an empty text instead of reading beyond the array.
  return index < kColorProcessAttributes.size() ? kColorProcessAttributes[index] : "";
}

}  // namespace lumo::render
