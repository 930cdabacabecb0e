// Font objects and the calls that read a font: creation, enumeration of the catalogue, face
// name, metrics, widths, glyph indexes and the font file's bytes.
#include "gdi/gdi_fonts.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include "internal/text.h"
#include "win32/kernel.h"

namespace lumo::platform::detail {

namespace {

// The em of a font asked for with height 0: 12 points.
constexpr int kDefaultPoints = 12;

double ScaleY(const DcState& state) {
  return std::fabs(static_cast<double>(state.viewportExt.cy) / state.windowExt.cy);
}

LOGFONTW MakeLogFont(LONG height, LONG weight, const char16_t* face) {
  LOGFONTW font{};
  font.lfHeight = height;
  font.lfWeight = weight;
  font.lfCharSet = DEFAULT_CHARSET;
  for (int i = 0; face[i] != 0 && i < LF_FACESIZE - 1; ++i) font.lfFaceName[i] = face[i];
  return font;
}

// Device pixels back to logical units along y (and x).
LONG ToLogicalY(const DcState& state, double pixels) {
  const double scale = ScaleY(state);
  return static_cast<LONG>(std::lround(scale > 0 ? pixels / scale : pixels));
}
LONG ToLogicalX(const DcState& state, double pixels) {
  const double scale = ScaleX(state, 1.0);
  return static_cast<LONG>(std::lround(scale > 0 ? pixels / scale : pixels));
}

void FillTextMetrics(const DcState& state, const fonts::FontInstance& font, const LOGFONTW& logFont,
                     TEXTMETRICW* tm) {
  const fonts::TextMetrics& m = font.metrics();
  const fonts::FontMatch& match = font.match();
  *tm = TEXTMETRICW{};
  tm->tmAscent = ToLogicalY(state, m.ascent);
  tm->tmDescent = ToLogicalY(state, m.descent);
  tm->tmHeight = tm->tmAscent + tm->tmDescent;
  tm->tmInternalLeading = ToLogicalY(state, m.internalLeading);
  tm->tmExternalLeading = ToLogicalY(state, m.externalLeading);
  tm->tmAveCharWidth = ToLogicalX(state, m.aveCharWidth);
  tm->tmMaxCharWidth = ToLogicalX(state, m.maxCharWidth);
  tm->tmWeight = match.simBold ? FW_BOLD : match.face->weight;
  tm->tmOverhang = 0;
  tm->tmDigitizedAspectX = 96;
  tm->tmDigitizedAspectY = 96;
  tm->tmFirstChar = static_cast<WCHAR>(m.firstChar);
  tm->tmLastChar = static_cast<WCHAR>(m.lastChar);
  tm->tmDefaultChar = static_cast<WCHAR>(m.defaultChar);
  tm->tmBreakChar = static_cast<WCHAR>(m.breakChar);
  tm->tmItalic = (match.face->italic || match.simItalic) ? 1 : 0;
  tm->tmUnderlined = logFont.lfUnderline;
  tm->tmStruckOut = logFont.lfStrikeOut;
  // The low bit set means a variable pitch, the opposite of its name.
  tm->tmPitchAndFamily = static_cast<BYTE>((match.face->pitchAndFamily & 0xF0) | TMPF_VECTOR | TMPF_TRUETYPE |
                                           (match.face->fixedPitch ? 0 : TMPF_FIXED_PITCH));
  tm->tmCharSet = match.charSet;
}

void CopyName(WCHAR* to, std::size_t room, std::u16string_view name) {
  const std::size_t n = std::min(name.size(), room - 1);
  std::copy_n(name.data(), n, to);
  to[n] = 0;
}

}  // namespace

const fonts::FontMatch& GdiFont::Match() {
  std::lock_guard<std::mutex> guard(lock_);
  if (!match_) match_ = fonts::MatchFont(logFont);
  return *match_;
}

std::shared_ptr<fonts::FontInstance> GdiFont::Realize(const Dc& dc) {
  const fonts::FontMatch& match = Match();
  if (match.face == nullptr) return nullptr;
  const DcState& state = dc.state;
  fonts::Realization how;
  const int fallback = std::max(1, kDefaultPoints * dc.LogPixelsY() / 72);
  how.emPixels = fonts::EmPixelsFor(match, logFont.lfHeight * ScaleY(state), fallback);
  how.escapement = ((logFont.lfEscapement % 3600) + 3600) % 3600;
  how.simBold = match.simBold;
  how.simItalic = match.simItalic;
  std::lock_guard<std::mutex> guard(lock_);
  if (logFont.lfWidth != 0) {
    // lfWidth asks for an average character width: widen or narrow the natural one to it.
    auto plain = instances_.find(fonts::Realization{how.emPixels, 1.0, 0, how.simBold, how.simItalic});
    std::shared_ptr<fonts::FontInstance> natural =
        plain != instances_.end() ? plain->second
                                  : fonts::FontInstance::Create(match, {how.emPixels, 1.0, 0, how.simBold, how.simItalic});
    if (natural != nullptr && natural->metrics().aveCharWidth > 0) {
      how.widthScale = std::fabs(ScaleX(state, logFont.lfWidth)) / natural->metrics().aveCharWidth;
    }
  }
  auto found = instances_.find(how);
  if (found != instances_.end()) return found->second;
  auto font = fonts::FontInstance::Create(match, how);
  if (font != nullptr) instances_.emplace(how, font);
  return font;
}

std::shared_ptr<GdiObject> StockFont(int index) {
  auto font = std::make_shared<GdiFont>();
  switch (index) {
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case SYSTEM_FIXED_FONT:
      font->logFont = MakeLogFont(-13, FW_NORMAL, u"Courier New");
      font->logFont.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
      break;
    case SYSTEM_FONT:
      font->logFont = MakeLogFont(16, FW_BOLD, u"Arial");
      break;
    default:
      font->logFont = MakeLogFont(-12, FW_NORMAL, u"Arial");
      break;
  }
  return font;
}

std::shared_ptr<GdiFont> SelectedFont(const Dc& dc) {
  HGDIOBJ handle = dc.state.font.handle();
  if (handle == nullptr) handle = GetStockObject(SYSTEM_FONT);
  return Find<GdiFont>(handle, {OBJ_FONT});
}

}  // namespace lumo::platform::detail

using namespace lumo::platform::detail;
namespace fonts = lumo::platform::fonts;

LUMO_API HFONT WINAPI CreateFontIndirectW(const LOGFONTW* lplf) {
  if (lplf == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto font = std::make_shared<GdiFont>();
  font->logFont = *lplf;
  font->logFont.lfFaceName[LF_FACESIZE - 1] = 0;
  return static_cast<HFONT>(InsertObject(OBJ_FONT, font));
}

LUMO_API HFONT WINAPI CreateFontW(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight,
                                  DWORD bItalic, DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet,
                                  DWORD iOutPrecision, DWORD iClipPrecision, DWORD iQuality,
                                  DWORD iPitchAndFamily, LPCWSTR pszFaceName) {
  LOGFONTW font{};
  font.lfHeight = cHeight;
  font.lfWidth = cWidth;
  font.lfEscapement = cEscapement;
  font.lfOrientation = cOrientation;
  font.lfWeight = cWeight;
  font.lfItalic = static_cast<BYTE>(bItalic != 0);
  font.lfUnderline = static_cast<BYTE>(bUnderline != 0);
  font.lfStrikeOut = static_cast<BYTE>(bStrikeOut != 0);
  font.lfCharSet = static_cast<BYTE>(iCharSet);
  font.lfOutPrecision = static_cast<BYTE>(iOutPrecision);
  font.lfClipPrecision = static_cast<BYTE>(iClipPrecision);
  font.lfQuality = static_cast<BYTE>(iQuality);
  font.lfPitchAndFamily = static_cast<BYTE>(iPitchAndFamily);
  if (pszFaceName != nullptr) {
    for (int i = 0; i < LF_FACESIZE - 1 && pszFaceName[i] != 0; ++i) font.lfFaceName[i] = pszFaceName[i];
  }
  return CreateFontIndirectW(&font);
}

namespace {

// One enumeration record of a face in a charset, with its metrics at the default size.
int Report(HDC hdc, const std::u16string& familyName, const fonts::CatalogFace& face, BYTE charSet, bool extended,
           FONTENUMPROCW proc, LPARAM lParam) {
  LOGFONTW request{};
  CopyName(request.lfFaceName, LF_FACESIZE, familyName);
  request.lfWeight = face.weight;
  request.lfItalic = face.italic ? 1 : 0;
  request.lfCharSet = charSet;
  fonts::FontMatch match = fonts::MatchFont(request);
  auto dc = hdc != nullptr ? FindDc(hdc) : nullptr;
  const int logPixels = dc != nullptr ? dc->LogPixelsY() : 96;
  auto font = fonts::FontInstance::Create(match, {std::max(1, kDefaultPoints * logPixels / 72), 1.0, 0, false, false});
  if (font == nullptr) return 1;
  DcState identity;
  ENUMLOGFONTEXW elf{};
  NEWTEXTMETRICEXW ntm{};
  TEXTMETRICW tm{};
  FillTextMetrics(dc != nullptr ? dc->state : identity, *font, request, &tm);
  std::memcpy(&ntm.ntmTm, &tm, sizeof(tm));
  ntm.ntmTm.ntmFlags = (face.italic ? NTM_ITALIC : 0) | (face.weight >= 600 ? NTM_BOLD : 0) |
                       (!face.italic && face.weight < 600 ? NTM_REGULAR : 0);
  ntm.ntmTm.ntmSizeEM = static_cast<UINT>(font->metrics().unitsPerEm);
  ntm.ntmTm.ntmCellHeight = static_cast<UINT>(font->metrics().ascent + font->metrics().descent);
  ntm.ntmTm.ntmAvgWidth = static_cast<UINT>(font->metrics().aveCharWidth);
  ntm.ntmFontSig.fsCsb[0] = (face.ansi ? 0x1u : 0u) | (face.shiftJis ? 0x20000u : 0u) | (face.symbol ? 0x80000000u : 0u);
  elf.elfLogFont = request;
  elf.elfLogFont.lfHeight = tm.tmHeight;
  elf.elfLogFont.lfWidth = tm.tmAveCharWidth;
  elf.elfLogFont.lfPitchAndFamily = face.pitchAndFamily;
  elf.elfLogFont.lfOutPrecision = OUT_STROKE_PRECIS;
  elf.elfLogFont.lfClipPrecision = CLIP_STROKE_PRECIS;
  elf.elfLogFont.lfQuality = DRAFT_QUALITY;
  CopyName(elf.elfFullName, LF_FULLFACESIZE,
           familyName + (face.style.empty() || face.style == u"Regular" ? u"" : u" " + face.style));
  CopyName(elf.elfStyle, LF_FACESIZE, face.style);
  CopyName(elf.elfScript, LF_FACESIZE,
           charSet == SHIFTJIS_CHARSET ? u"Japanese" : charSet == SYMBOL_CHARSET ? u"Symbol" : u"Western");
  (void)extended;  // both forms share the layout's head; the Ex records carry the script too
  return proc(&elf.elfLogFont, reinterpret_cast<const TEXTMETRICW*>(&ntm), TRUETYPE_FONTTYPE, lParam);
}

int Enumerate(HDC hdc, std::u16string_view family, BYTE charSet, bool everyCharSet, bool extended,
              FONTENUMPROCW proc, LPARAM lParam) {
  int answer = 0;
  const std::u16string wanted = FoldCase(family);
  for (const fonts::CatalogFamily& entry : fonts::Families()) {
    if (!wanted.empty() && FoldCase(entry.name) != wanted) continue;
    // Without a family: one record per family; with one: each of its styles.
    const std::size_t styles = wanted.empty() ? 1 : entry.faces.size();
    for (std::size_t s = 0; s < styles; ++s) {
      const fonts::CatalogFace& face = *entry.faces[s];
      for (BYTE set : fonts::CharSetsOf(face)) {
        if (!everyCharSet && set != charSet) continue;
        answer = Report(hdc, entry.name, face, set, extended, proc, lParam);
        if (answer == 0) return 0;
        if (!extended) break;  // the plain form reports one charset per face
      }
    }
  }
  return answer;
}

}  // namespace

LUMO_API int WINAPI EnumFontFamiliesW(HDC hdc, LPCWSTR lpszFamily, FONTENUMPROCW lpProc, LPARAM lParam) {
  if (lpProc == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const std::u16string family = lpszFamily != nullptr ? std::u16string(lpszFamily) : std::u16string();
  return Enumerate(hdc, family, DEFAULT_CHARSET, true, false, lpProc, lParam);
}

LUMO_API int WINAPI EnumFontFamiliesExW(HDC hdc, LPLOGFONTW lpLogfont, FONTENUMPROCW lpProc, LPARAM lParam,
                                        DWORD dwFlags) {
  if (lpLogfont == nullptr || lpProc == nullptr || dwFlags != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::u16string family(lpLogfont->lfFaceName, Length16(lpLogfont->lfFaceName) < LF_FACESIZE
                                                   ? Length16(lpLogfont->lfFaceName)
                                                   : LF_FACESIZE);
  return Enumerate(hdc, family, lpLogfont->lfCharSet, lpLogfont->lfCharSet == DEFAULT_CHARSET, true, lpProc,
                   lParam);
}

LUMO_API int WINAPI GetTextFaceW(HDC hdc, int c, LPWSTR lpName) {
  auto dc = FindDc(hdc);
  if (dc == nullptr) return 0;
  auto font = SelectedFont(*dc);
  if (font == nullptr) return 0;
  const std::u16string& name = font->Match().faceName;
  if (lpName == nullptr) return static_cast<int>(name.size()) + 1;
  if (c <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  CopyName(lpName, static_cast<std::size_t>(c), name);
  return static_cast<int>(std::min<std::size_t>(name.size(), static_cast<std::size_t>(c) - 1)) + 1;
}

LUMO_API BOOL WINAPI GetTextMetricsW(HDC hdc, LPTEXTMETRICW lptm) {
  auto dc = FindDc(hdc);
  if (dc == nullptr) return FALSE;
  if (lptm == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto font = SelectedFont(*dc);
  auto realized = font != nullptr ? font->Realize(*dc) : nullptr;
  if (realized == nullptr) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  FillTextMetrics(dc->state, *realized, font->logFont, lptm);
  return TRUE;
}

LUMO_API BOOL WINAPI GetCharWidth32W(HDC hdc, UINT iFirst, UINT iLast, LPINT lpBuffer) {
  auto dc = FindDc(hdc);
  if (dc == nullptr) return FALSE;
  if (lpBuffer == nullptr || iFirst > iLast || iLast > 0xFFFF) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto font = SelectedFont(*dc);
  auto realized = font != nullptr ? font->Realize(*dc) : nullptr;
  if (realized == nullptr) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  for (UINT c = iFirst; c <= iLast; ++c) {
    lpBuffer[c - iFirst] = ToLogicalX(dc->state, realized->Advance(realized->GlyphIndex(static_cast<char16_t>(c))));
  }
  return TRUE;
}

LUMO_API DWORD WINAPI GetGlyphIndicesW(HDC hdc, LPCWSTR lpstr, int c, LPWORD pgi, DWORD fl) {
  auto dc = FindDc(hdc);
  if (dc == nullptr) return GDI_ERROR;
  if (lpstr == nullptr || pgi == nullptr || c < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return GDI_ERROR;
  }
  auto font = SelectedFont(*dc);
  auto realized = font != nullptr ? font->Realize(*dc) : nullptr;
  if (realized == nullptr) return GDI_ERROR;
  for (int i = 0; i < c; ++i) {
    const unsigned glyph = realized->GlyphIndex(lpstr[i]);
    pgi[i] = glyph == 0 && (fl & GGI_MARK_NONEXISTING_GLYPHS) != 0 ? 0xFFFF : static_cast<WORD>(glyph);
  }
  return static_cast<DWORD>(c);
}

LUMO_API DWORD WINAPI GetFontData(HDC hdc, DWORD dwTable, DWORD dwOffset, PVOID pvBuffer, DWORD cjBuffer) {
  auto dc = FindDc(hdc);
  if (dc == nullptr) return GDI_ERROR;
  auto font = SelectedFont(*dc);
  auto realized = font != nullptr ? font->Realize(*dc) : nullptr;
  if (realized == nullptr) return GDI_ERROR;
  std::vector<std::uint8_t> table;
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  if (dwTable == 0) {
    data = realized->file()->data();
    size = realized->file()->size();
  } else {
    // The tag's first character is the DWORD's low byte.
    const FT_ULong tag = FT_MAKE_TAG(dwTable & 0xFF, (dwTable >> 8) & 0xFF, (dwTable >> 16) & 0xFF, dwTable >> 24);
    std::lock_guard<std::recursive_mutex> guard(fonts::FreeTypeLock());
    FT_ULong length = 0;
    if (FT_Load_Sfnt_Table(realized->face(), tag, 0, nullptr, &length) != 0) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return GDI_ERROR;
    }
    table.resize(length);
    if (length != 0 && FT_Load_Sfnt_Table(realized->face(), tag, 0, table.data(), &length) != 0) return GDI_ERROR;
    data = table.data();
    size = table.size();
  }
  if (dwOffset > size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return GDI_ERROR;
  }
  const std::size_t available = size - dwOffset;
  if (pvBuffer == nullptr) return static_cast<DWORD>(available);
  const std::size_t copied = std::min<std::size_t>(available, cjBuffer);
  std::memcpy(pvBuffer, data + dwOffset, copied);
  return static_cast<DWORD>(copied);
}
