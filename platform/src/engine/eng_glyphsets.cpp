// Glyph sets computed from a code page: which Unicode characters a run of character codes maps to.
#include <algorithm>
#include <cstddef>
#include <vector>

#include "win32/ddi.h"
#include "win32/kernel.h"

namespace {

struct Mapping {
  WCHAR unicode;
  HGLYPH glyph;
};

}  // namespace

namespace {

// A code page with lead bytes: its codes above 255 are lead byte * 256 + trail byte.
bool IsDoubleByte(UINT codePage) {
  for (int byte = 0x81; byte <= 0xFE; ++byte) {
    if (IsDBCSLeadByteEx(codePage, static_cast<BYTE>(byte))) return true;
  }
  return false;
}

// The one character a code stands for, or 0 when it stands for none (a lone lead byte, a pair
// that is no character).
WCHAR CharacterOf(UINT codePage, INT code) {
  char bytes[2];
  int length = 0;
  if (code > 0xFF) bytes[length++] = static_cast<char>(code >> 8);
  bytes[length++] = static_cast<char>(code & 0xFF);
  if (code <= 0xFF && IsDBCSLeadByteEx(codePage, static_cast<BYTE>(code))) return 0;
  if (code > 0xFF && !IsDBCSLeadByteEx(codePage, static_cast<BYTE>(code >> 8))) return 0;
  WCHAR unicode[2] = {};
  if (MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes, length, unicode, 2) != 1) return 0;
  return unicode[0];
}

}  // namespace

LUMO_API FD_GLYPHSET* WINAPI EngComputeGlyphSet(INT nCodePage, INT nFirstChar, INT cChars) {
  const UINT codePage = nCodePage == 0 ? GetACP() : static_cast<UINT>(nCodePage);
  const INT limit = IsDoubleByte(codePage) ? 0x10000 : 0x100;
  if (nFirstChar < 0 || cChars <= 0 || nFirstChar > limit || cChars > limit - nFirstChar) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::vector<Mapping> mappings;
  bool wide = false;
  for (INT code = nFirstChar; code < nFirstChar + cChars; ++code) {
    const WCHAR unicode = CharacterOf(codePage, code);
    if (unicode == 0 && code != 0) continue;
    mappings.push_back({unicode, static_cast<HGLYPH>(code)});
    wide = wide || code > 0xFF;
  }
  // One glyph per character: the first code that maps to it wins.
  std::stable_sort(mappings.begin(), mappings.end(),
                   [](const Mapping& a, const Mapping& b) { return a.unicode < b.unicode; });
  mappings.erase(std::unique(mappings.begin(), mappings.end(),
                             [](const Mapping& a, const Mapping& b) { return a.unicode == b.unicode; }),
                 mappings.end());
  if (mappings.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::vector<std::pair<std::size_t, std::size_t>> runs;  // first mapping, length
  for (std::size_t i = 0; i < mappings.size(); ++i) {
    if (!runs.empty() && mappings[i].unicode == mappings[i - 1].unicode + 1) {
      ++runs.back().second;
    } else {
      runs.push_back({i, 1});
    }
  }
  const std::size_t head = offsetof(FD_GLYPHSET, awcrun) + runs.size() * sizeof(WCRUN);
  const std::size_t size = head + mappings.size() * sizeof(HGLYPH);
  auto* set = static_cast<FD_GLYPHSET*>(EngAllocMem(FL_ZERO_MEMORY, static_cast<ULONG>(size), 0));
  if (set == nullptr) return nullptr;
  set->cjThis = static_cast<ULONG>(size);
  set->flAccel = wide ? GS_16BIT_HANDLES : GS_8BIT_HANDLES;
  set->cGlyphsSupported = static_cast<ULONG>(mappings.size());
  set->cRuns = static_cast<ULONG>(runs.size());
  auto* handles = reinterpret_cast<HGLYPH*>(reinterpret_cast<BYTE*>(set) + head);
  WCRUN* const runsOut = set->awcrun;  // the record carries cRuns runs
  for (std::size_t r = 0; r < runs.size(); ++r) {
    WCRUN& run = runsOut[r];
    run.wcLow = mappings[runs[r].first].unicode;
    run.cGlyphs = static_cast<USHORT>(runs[r].second);
    run.phg = handles + runs[r].first;
    for (std::size_t g = 0; g < runs[r].second; ++g) run.phg[g] = mappings[runs[r].first + g].glyph;
  }
  return set;
}
