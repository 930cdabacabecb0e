// The test driver's DrvTextOut: logs what the engine handed over (the glyphs with their
// positions, the string's flags, the font object's fields, its IFIMETRICS, transform and file,
// the first glyph's image, the clip, the rectangles and the mix), then answers TRUE, or hands
// the call back through EngTextOut while ROOT/testdriver.punt exists.
#include <cstdio>
#include <filesystem>
#include <string>

#include "test_driver_log.h"
#include "win32/ddi.h"
#include "win32/kernel.h"
#include "win32/testing.h"

namespace {

// Turns one text call into a single log line of key=value fields, built up in a string and written
// once at the end. The helpers render wide text, rectangles and flag words, with non-ASCII
// characters written as '?' so that the log stays plain ASCII. The glyph enumeration runs first,
// because the image field written later needs the first glyph it found. Only after logging is it
// decided whether to answer directly or pass the same arguments on to the engine.
std::string Narrow(const WCHAR* text) {
  std::string out;
  for (; text != nullptr && *text != 0; ++text) out += *text < 0x80 ? static_cast<char>(*text) : '?';
  return out;
}

std::string Rect(const RECTL& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

// The 16 characters hold the longest 32-bit result, "0xFFFFFFFF" and its terminator, 11 in all;
// 255 gives "0xFF".
std::string Hex(ULONG value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", value);
  return text;
}

}  // namespace

LUMO_API BOOL WINAPI DrvTextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra,
                                RECTL* prclOpaque, BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg,
                                MIX mix) {
  std::string line = "TextOut n=" + std::to_string(pstro->cGlyphs) + " accel=" + Hex(pstro->flAccel) +
                     " inc=" + std::to_string(pstro->ulCharInc) + " bk=" + Rect(pstro->rclBkGround) +
                     " whole=" + (pstro->pgp != nullptr ? "1" : "0") + " glyphs=";
  ULONG total = 0;
  // Restarts the enumeration so that the loop sees the string from its first glyph.
  STROBJ_vEnumStart(pstro);
  BOOL more = TRUE;
  ULONG batches = 0;
  GLYPHDEF* first = nullptr;
  while (more) {
    ULONG count = 0;
    GLYPHPOS* batch = nullptr;
    more = STROBJ_bEnum(pstro, &count, &batch);
    ++batches;
    for (ULONG i = 0; i < count; ++i) {
      line += std::to_string(batch[i].hg) + "@" + std::to_string(batch[i].ptl.x) + "," +
              std::to_string(batch[i].ptl.y) + ";";
      if (first == nullptr) first = batch[i].pgdf;
    }
    total += count;
    // An empty batch ends the loop even if the enumeration claims there is more, so it cannot spin
    // forever.
    if (count == 0) break;
  }
  line += " batches=" + std::to_string(batches) + " total=" + std::to_string(total);
  // The copy takes exactly cGlyphs characters and adds the terminator that Narrow stops at, so the
  // source needs none of its own.
  line += " text=" + std::string(pstro->pwszOrg != nullptr ? Narrow(std::u16string(pstro->pwszOrg, pstro->cGlyphs).c_str()) : "none");
  line += " font: type=" + Hex(pfo->flFontType) + " face=" + std::to_string(pfo->iFace) + " uniq=" +
          std::to_string(pfo->iUniq) + " ppi=" + std::to_string(pfo->sizLogResPpi.cx) + " style=" +
          std::to_string(pfo->ulStyleSize);
  if (IFIMETRICS* ifi = FONTOBJ_pifi(pfo)) {
    // The name offsets count bytes from the start of the structure, hence the byte pointer.
    const auto* base = reinterpret_cast<const BYTE*>(ifi);
    line += " ifi: face=" + Narrow(reinterpret_cast<const WCHAR*>(base + ifi->dpwszFaceName)) + " family=" +
            Narrow(reinterpret_cast<const WCHAR*>(base + ifi->dpwszFamilyName)) + " em=" +
            std::to_string(ifi->fwdUnitsPerEm) + " charset=" + std::to_string(ifi->jWinCharSet) + " sel=" +
            Hex(ifi->fsSelection) + " asc=" + std::to_string(ifi->fwdWinAscender);
  }
  XFORML xform{};
  if (XFORMOBJ* pxo = FONTOBJ_pxoGetXform(pfo); pxo != nullptr && XFORMOBJ_iGetXform(pxo, &xform) != DDI_ERROR) {
    char text[96];
    std::snprintf(text, sizeof text, " xform=%.5f,%.5f,%.5f,%.5f", xform.eM11, xform.eM12, xform.eM21, xform.eM22);
    line += text;
  }
  ULONG fileSize = 0;
  if (FONTOBJ_pvTrueTypeFontFile(pfo, &fileSize) != nullptr) line += " file=" + std::to_string(fileSize);
  if (first != nullptr && first->pgb != nullptr) {
    line += " bits=" + std::to_string(first->pgb->ptlOrigin.x) + "," + std::to_string(first->pgb->ptlOrigin.y) + "," +
            std::to_string(first->pgb->sizlBitmap.cx) + "x" + std::to_string(first->pgb->sizlBitmap.cy);
  }
  line += " clip=" + std::string(pco == nullptr ? "none" : std::to_string(pco->iDComplexity));
  if (pco != nullptr) line += " cbounds=" + Rect(pco->rclBounds);
  line += " opaque=" + std::string(prclOpaque != nullptr ? Rect(*prclOpaque) : "none");
  int extras = 0;
  // The list of extra rectangles ends at one whose four fields are all zero; the OR is zero just
  // for that one.
  for (RECTL* r = prclExtra; r != nullptr && (r->left | r->top | r->right | r->bottom) != 0; ++r) ++extras;
  line += " extras=" + std::to_string(extras);
  line += " fore=" + Hex(pboFore != nullptr ? pboFore->iSolidColor : 0) +
          " back=" + Hex(pboOpaque != nullptr ? pboOpaque->iSolidColor : 0) + " mix=" + Hex(mix);
  testdriver::Log(line);
  // Looked up on every call, so a test can switch the behaviour between two calls by creating or
  // removing the file.
  if (std::filesystem::exists(std::string(LumoGetRoot()) + "/testdriver.punt")) {
    return EngTextOut(pso, pstro, pfo, pco, prclExtra, prclOpaque, pboFore, pboOpaque, pptlOrg, mix);
  }
  return TRUE;
}
