// The resident font table: names and code ranges of the printers' fonts, and their missing-
// character bitmaps built from the generated coverage of the fonts that stand in for them.
#include "fonts/resident_fonts.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <span>

namespace lumo::render::fonts {
namespace {

struct CoverageRange {
  WORD first;
  WORD last;
};

#include "resident_coverage.inc"

struct ResidentFontSource {
  const char* name;
  WORD firstCode;
  WORD lastCode;
  std::span<const CoverageRange> coverage;
};

constexpr WORD kLatinLast = 0x2219;

constexpr ResidentFontSource kResidentFonts[kResidentFontCount] = {
    {"TKRFMincho     H", 0x20, 0xFFE5, kCoverage_japanese}, {"TKRFMinchoP    H", 0x20, 0xFFE5, kCoverage_japanese},
    {"TKRFMincho     V", 0x20, 0xFFE5, kCoverage_japanese}, {"TKRFMinchoP    V", 0x20, 0xFFE5, kCoverage_japanese},
    {"TKRFGothic     H", 0x20, 0xFFE5, kCoverage_japanese}, {"TKRFGothicP    H", 0x20, 0xFFE5, kCoverage_japanese},
    {"TKRFGothic     V", 0x20, 0xFFE5, kCoverage_japanese}, {"TKRFGothicP    V", 0x20, 0xFFE5, kCoverage_japanese},
    {"Century         ", 0x20, 0xF002, kCoverage_serif},
    {"Arial           ", 0x20, kLatinLast, kCoverage_sans},  {"Arial         Bd", 0x20, kLatinLast, kCoverage_sans},
    {"Arial       BdIt", 0x20, kLatinLast, kCoverage_sans},  {"Arial         It", 0x20, kLatinLast, kCoverage_sans},
    {"CourierNew      ", 0x20, 0x266B, kCoverage_mono},
    {"CourierNew    Bd", 0x20, kLatinLast, kCoverage_mono},  {"CourierNew  BdIt", 0x20, kLatinLast, kCoverage_mono},
    {"CourierNew    It", 0x20, kLatinLast, kCoverage_mono},  {"TimesNewRmn     ", 0x20, kLatinLast, kCoverage_serif},
    {"TimesNewRmn   Bd", 0x20, kLatinLast, kCoverage_serif}, {"TimesNewRmn BdIt", 0x20, kLatinLast, kCoverage_serif},
    {"TimesNewRmn   It", 0x20, kLatinLast, kCoverage_serif},
    {"Symbol          ", 0x20, 0xFF, kCoverage_symbol},      {"Wingdings       ", 0x20, 0xFF, kCoverage_symbol},
    {"TKHFMincho     H", 0x01, 0xFFE5, kCoverage_japanese}, {"TKHFMincho     V", 0x01, 0xFFE5, kCoverage_japanese},
    {"TKHFGothic     H", 0x01, 0xFFE5, kCoverage_japanese}, {"TKHFGothic     V", 0x01, 0xFFE5, kCoverage_japanese},
    {"CS Trim         ", 0x20, 0xFB02, kCoverage_sans},      {"CS Trim       Bd", 0x20, 0xFB02, kCoverage_sans},
    {"CS Trim     BdIt", 0x20, 0xFB02, kCoverage_sans},      {"CS Trim       It", 0x20, 0xFB02, kCoverage_sans},
    {"CS Courier      ", 0x20, 0xFB02, kCoverage_mono},      {"CS Courier    Bd", 0x20, 0xFB02, kCoverage_mono},
    {"CS Courier  BdIt", 0x20, 0xFB02, kCoverage_mono},      {"CS Courier    It", 0x20, 0xFB02, kCoverage_mono},
    {"CS Times        ", 0x20, 0xFB02, kCoverage_serif},     {"CS Times      Bd", 0x20, 0xFB02, kCoverage_serif},
    {"CS Times    BdIt", 0x20, 0xFB02, kCoverage_serif},     {"CS Times      It", 0x20, 0xFB02, kCoverage_serif},
    {"CS Symbol       ", 0x20, 0xFF, kCoverage_symbol},
};

void Build(ResidentFont* table) {
  for (int i = 0; i < kResidentFontCount; ++i) {
    const ResidentFontSource& source = kResidentFonts[i];
    ResidentFont& font = table[i];
    font.flag = i + 1 < kResidentFontCount ? 1 : 0;
    std::strncpy(font.name, source.name, sizeof font.name - 1);
    font.firstCode = source.firstCode;
    font.lastCode = source.lastCode;
    std::memset(font.missing, 0xFF, sizeof font.missing);
    for (const CoverageRange& range : source.coverage)
      for (DWORD code = range.first; code <= range.last; ++code)
        font.missing[code / 8] &= static_cast<BYTE>(~(0x80 >> (code % 8)));
  }
}

}  // namespace

const ResidentFont* ResidentFontTable() {
  static std::once_flag once;
  static std::unique_ptr<ResidentFont[]> table;
  std::call_once(once, [] {
    table.reset(new ResidentFont[kResidentFontCount]());
    Build(table.get());
  });
  return table.get();
}

const ResidentFont* FindResidentFont(const char* name) {
  const ResidentFont* table = ResidentFontTable();
  for (int i = 0; i < kResidentFontCount; ++i) {
    if (std::strncmp(table[i].name, name, sizeof table[i].name) == 0) return &table[i];
    if (table[i].flag == 0) break;
  }
  return nullptr;
}

bool ResidentFontLacks(const ResidentFont& font, WORD code) {
  return (font.missing[code / 8] & (0x80 >> (code % 8))) != 0;
}

}  // namespace lumo::render::fonts
