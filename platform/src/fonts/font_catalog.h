// The catalogue of installed fonts (listed by fontconfig, described by FreeType) and the
// matching of a LOGFONTW to one of its faces. Arial, Times New Roman and Courier New are met by
// their metric-compatible stand-ins, which then answer to the name that was asked for.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "win32/gdi.h"

namespace lumo::platform::fonts {

// One face of an installed file.
struct CatalogFace {
  std::string path;  // host path
  long index = 0;    // face index inside a collection
  std::u16string family;
  std::u16string style;
  std::u16string fullName;
  int weight = FW_NORMAL;
  bool italic = false;
  bool fixedPitch = false;
  bool trueType = false;  // glyf outlines
  bool ansi = false;      // covers the Latin letters
  bool shiftJis = false;  // covers Japanese kana and kanji
  bool symbol = false;    // a symbol font (its codes in U+F000..U+F0FF)
  BYTE pitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
};

// A family as applications see it: its name (an alias's name for a stand-in) and its faces.
struct CatalogFamily {
  std::u16string name;
  std::vector<std::shared_ptr<const CatalogFace>> faces;
};

// The outcome of matching a LOGFONTW.
struct FontMatch {
  std::shared_ptr<const CatalogFace> face;
  std::u16string faceName;  // what GetTextFaceW and IFIMETRICS report ('@' kept for vertical faces)
  bool vertical = false;    // the face was asked for with a leading '@'
  bool simBold = false;
  bool simItalic = false;
  BYTE charSet = ANSI_CHARSET;
};

// The families of the current catalogue, sorted by name, aliases included; empty when no font
// is installed.
std::vector<CatalogFamily> Families();
// The best face for the request; face null when the catalogue is empty.
FontMatch MatchFont(const LOGFONTW& request);
// The charsets a face answers to in enumeration.
std::vector<BYTE> CharSetsOf(const CatalogFace& face);

// Replaces the catalogue by the fonts of one host directory (null or empty: the installed
// fonts again). False when the directory holds no usable font.
bool UseFontDirectory(const char* hostDir);
// The installed fonts again, listed when next asked for.
void ForgetFontDirectory();

}  // namespace lumo::platform::fonts
