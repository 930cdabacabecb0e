// DrawTextW and DrawTextA: text laid out in a rectangle, with line breaks, word wrapping,
// alignment, mnemonic underlines, tab expansion and end ellipses.
#include <algorithm>
#include <string>
#include <vector>

#include "user/draw_classic.h"
#include "win32/gdi.h"
#include "win32/kernel.h"
#include "win32/user.h"

namespace lumo::platform::detail {
namespace {

constexpr int kTabCharacters = 8;

struct Line {
  std::u16string text;
  int underline = -1;  // index in text of the mnemonic character, -1 for none
};

int Extent(HDC hdc, const std::u16string& text) {
  if (text.empty()) return 0;
  SIZE size{};
  GetTextExtentPoint32W(hdc, text.data(), static_cast<int>(text.size()), &size);
  return size.cx;
}

// Removes the "&" marks; the character after a single one is the mnemonic.
Line TakePrefixes(const std::u16string& text, UINT format) {
  Line line;
  if (format & DT_NOPREFIX) {
    line.text = text;
    return line;
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'&' && i + 1 < text.size()) {
      ++i;
      if (text[i] != u'&' && line.underline < 0 && !(format & DT_HIDEPREFIX))
        line.underline = static_cast<int>(line.text.size());
    } else if (text[i] == u'&') {
      continue;  // a last lone mark shows nothing
    }
    line.text.push_back(text[i]);
  }
  return line;
}

std::u16string ExpandTabs(HDC hdc, const std::u16string& text, int averageWidth, int characters) {
  const int stop = std::max(1, averageWidth * characters);
  std::u16string out;
  for (char16_t c : text) {
    if (c != u'\t') {
      out.push_back(c);
      continue;
    }
    const int width = Extent(hdc, out);
    const int target = (width / stop + 1) * stop;
    // Spaces up to the next stop; at least one so the tab never vanishes, and no more than
    // the stop holds, so a font whose space has no width cannot keep this going.
    const int space = std::max(1, Extent(hdc, u" "));
    for (int added = 0; added == 0 || (Extent(hdc, out) < target && added <= stop / space); ++added) out.push_back(u' ');
  }
  return out;
}

// Splits at line breaks (unless single-line) and, with DT_WORDBREAK, at the last space that
// keeps a line within the width; a word wider than the width stands alone on its line.
std::vector<std::u16string> SplitLines(HDC hdc, const std::u16string& text, UINT format, int width) {
  std::vector<std::u16string> paragraphs;
  if (format & DT_SINGLELINE) {
    std::u16string joined;
    for (char16_t c : text)
      if (c != u'\r' && c != u'\n') joined.push_back(c);
    paragraphs.push_back(joined);
  } else {
    std::u16string current;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == u'\r' || text[i] == u'\n') {
        paragraphs.push_back(current);
        current.clear();
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      } else {
        current.push_back(text[i]);
      }
    }
    paragraphs.push_back(current);
  }
  if (!(format & DT_WORDBREAK) || (format & DT_SINGLELINE)) return paragraphs;
  std::vector<std::u16string> lines;
  for (const std::u16string& paragraph : paragraphs) {
    std::size_t start = 0;
    while (true) {
      std::u16string rest = paragraph.substr(start);
      if (Extent(hdc, rest) <= width) {
        lines.push_back(rest);
        break;
      }
      std::size_t cut = std::u16string::npos;
      for (std::size_t space = rest.find(u' '); space != std::u16string::npos; space = rest.find(u' ', space + 1)) {
        if (Extent(hdc, rest.substr(0, space)) > width) break;
        cut = space;
      }
      if (cut == std::u16string::npos) {
        cut = rest.find(u' ');
        if (cut == std::u16string::npos) {
          lines.push_back(rest);
          break;
        }
      }
      lines.push_back(rest.substr(0, cut));
      start += cut;
      while (start < paragraph.size() && paragraph[start] == u' ') ++start;
      if (start >= paragraph.size()) break;
    }
  }
  return lines;
}

// Shortens the text until it and "..." fit the width.
std::u16string WithEllipsis(HDC hdc, const std::u16string& text, int width) {
  if (Extent(hdc, text) <= width) return text;
  std::u16string kept = text;
  while (!kept.empty() && Extent(hdc, kept + u"...") > width) kept.pop_back();
  return kept + u"...";
}

int DrawTextCore(HDC hdc, const std::u16string& source, LPRECT rect, UINT format) {
  // With DT_TABSTOP the second byte of the format is the tab size in characters, not flags.
  int tabCharacters = kTabCharacters;
  if (format & DT_TABSTOP) {
    tabCharacters = std::max(1, static_cast<int>((format >> 8) & 0xFF));
    format &= ~static_cast<UINT>(0xFF00);
  }
  TEXTMETRICW metrics{};
  if (!GetTextMetricsW(hdc, &metrics)) return 0;
  const int lineHeight = metrics.tmHeight + ((format & DT_EXTERNALLEADING) ? metrics.tmExternalLeading : 0);
  const int width = rect->right - rect->left;

  // Prefixes are taken before lines are split, so a mnemonic keeps its line.
  const Line whole = TakePrefixes(source, format);
  std::u16string text = whole.text;
  if (format & DT_EXPANDTABS) text = ExpandTabs(hdc, text, metrics.tmAveCharWidth, tabCharacters);
  std::vector<std::u16string> lines = SplitLines(hdc, text, format, width);

  // Where the mnemonic falls after splitting: count characters through the lines. Expanded
  // tabs move it, so only text without tabs keeps its underline exactly.
  int underlineLine = -1;
  int underlineAt = -1;
  if (whole.underline >= 0 && text.size() == whole.text.size()) {
    std::size_t seen = 0;
    const std::size_t target = static_cast<std::size_t>(whole.underline);
    std::size_t position = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::size_t found = text.find(lines[i], position);
      if (found == std::u16string::npos) break;
      seen = found;
      if (target >= seen && target < seen + lines[i].size()) {
        underlineLine = static_cast<int>(i);
        underlineAt = static_cast<int>(target - seen);
        break;
      }
      position = found + lines[i].size();
    }
  }
  if (format & DT_END_ELLIPSIS)
    for (auto& line : lines) line = WithEllipsis(hdc, line, width);

  int widest = 0;
  for (const auto& line : lines) widest = std::max(widest, Extent(hdc, line));
  const int height = lineHeight * static_cast<int>(lines.size());
  if (format & DT_CALCRECT) {
    rect->right = rect->left + widest;
    rect->bottom = rect->top + height;
    return height;
  }

  int top = rect->top;
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER) top = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
    else if (format & DT_BOTTOM) top = rect->bottom - lineHeight;
  }
  const UINT align = SetTextAlign(hdc, TA_LEFT | TA_TOP | TA_NOUPDATECP);
  const UINT options = (format & DT_NOCLIP) ? 0 : ETO_CLIPPED;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::u16string& line = lines[i];
    const int lineWidth = Extent(hdc, line);
    int left = rect->left;
    if (format & DT_CENTER) left = rect->left + (width - lineWidth) / 2;
    else if (format & DT_RIGHT) left = rect->right - lineWidth;
    const int y = top + lineHeight * static_cast<int>(i);
    if (!(format & DT_PREFIXONLY) && !line.empty())
      ExtTextOutW(hdc, left, y, options, rect, line.data(), static_cast<UINT>(line.size()), nullptr);
    if (static_cast<int>(i) == underlineLine && underlineAt < static_cast<int>(line.size())) {
      const int from = left + Extent(hdc, line.substr(0, static_cast<std::size_t>(underlineAt)));
      const int to = left + Extent(hdc, line.substr(0, static_cast<std::size_t>(underlineAt) + 1));
      RECT under{from, y + metrics.tmAscent + 1, to, y + metrics.tmAscent + 2};
      if (!(format & DT_NOCLIP)) IntersectRect(&under, &under, rect);
      const HBRUSH ink = CreateSolidBrush(GetTextColor(hdc));
      FillRect(hdc, &under, ink);
      DeleteObject(ink);
    }
  }
  SetTextAlign(hdc, align);
  if (format & DT_VCENTER || format & DT_BOTTOM) return top - rect->top + height;
  return height;
}

}  // namespace
}  // namespace lumo::platform::detail

using namespace lumo::platform::detail;

LUMO_API int WINAPI DrawTextW(HDC hdc, LPCWSTR lpchText, int cchText, LPRECT lpRect, UINT format) {
  if (hdc == nullptr || lpRect == nullptr || (lpchText == nullptr && cchText != 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const int length = cchText < 0 ? lstrlenW(lpchText) : cchText;
  return DrawTextCore(hdc, std::u16string(lpchText != nullptr ? lpchText : u"", static_cast<std::size_t>(length)), lpRect,
                      format);
}

LUMO_API int WINAPI DrawTextA(HDC hdc, LPCSTR lpchText, int cchText, LPRECT lpRect, UINT format) {
  if (hdc == nullptr || lpRect == nullptr || (lpchText == nullptr && cchText != 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const int length = cchText < 0 ? lstrlenA(lpchText) : cchText;
  std::u16string wide;
  if (length > 0) {
    const int needed = MultiByteToWideChar(CP_ACP, 0, lpchText, length, nullptr, 0);
    if (needed <= 0) return 0;
    wide.resize(static_cast<std::size_t>(needed));
    MultiByteToWideChar(CP_ACP, 0, lpchText, length, wide.data(), needed);
  }
  return DrawTextCore(hdc, wide, lpRect, format);
}
