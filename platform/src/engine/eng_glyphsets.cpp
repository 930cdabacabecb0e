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

LUMO_API FD_GLYPHSET* WINAPI EngComputeGlyphSet(INT nCodePage, INT nFirstChar, INT cChars) {
  if (nFirstChar < 0 || cChars <= 0 || nFirstChar + cChars > 256) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const UINT codePage = nCodePage == 0 ? CP_ACP : static_cast<UINT>(nCodePage);
  std::vector<Mapping> mappings;
  for (INT code = nFirstChar; code < nFirstChar + cChars; ++code) {
    const char byte = static_cast<char>(code);
    WCHAR unicode = 0;
    if (MultiByteToWideChar(codePage, 0, &byte, 1, &unicode, 1) != 1) continue;
    mappings.push_back({unicode, static_cast<HGLYPH>(code)});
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
  set->flAccel = GS_8BIT_HANDLES;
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
