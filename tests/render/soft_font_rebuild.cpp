// Soft fonts read back from a job, and TrueType files rebuilt from them.
#include "soft_font_rebuild.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace lumo::render::testing {
namespace {

constexpr std::uint8_t kBeginFontHeader = 0x4F;
constexpr std::uint8_t kReadFontHeader = 0x50;
constexpr std::uint8_t kBeginChar = 0x52;
constexpr std::uint8_t kReadChar = 0x53;
constexpr std::uint16_t kFontName = 0xA8;
constexpr std::uint16_t kCharCode = 0xA2;

using Bytes = std::vector<std::uint8_t>;

// Big-endian, so the bytes 01 02 give 258. There is no range check: at + 1 must lie inside the
// vector.
std::uint16_t Get16(const Bytes& b, std::size_t at) { return static_cast<std::uint16_t>((b[at] << 8) | b[at + 1]); }
std::uint32_t Get32(const Bytes& b, std::size_t at) {
  return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) | b[at + 3];
}
void Add16(Bytes* b, std::uint16_t v) {
  b->push_back(static_cast<std::uint8_t>(v >> 8));
  b->push_back(static_cast<std::uint8_t>(v));
}
void Add32(Bytes* b, std::uint32_t v) {
  Add16(b, static_cast<std::uint16_t>(v >> 16));
  Add16(b, static_cast<std::uint16_t>(v));
}

std::string NameOf(const xl::Operation& op) {
  const xl::Attribute* name = op.find(kFontName);
  return name != nullptr ? name->value.text() : std::string();
}

struct Glyph {
  std::int16_t lsb = 0;
  std::uint16_t advance = 0;
  Bytes outline;
};

// The glyph id, metrics and outline of a format-1 character.
bool ParseChar(const Bytes& data, std::uint16_t* id, Glyph* glyph) {
  if (data.size() < 10 || data[0] != 1) return false;
  // The second byte decides the length of the head, 12 bytes for 2 and otherwise 10. The glyph id
  // fills its last two bytes, at offset 10 or 8, and the outline follows directly; it may be
  // empty.
  const std::size_t head = data[1] == 2 ? 12 : 10;
  if (data.size() < head) return false;
  glyph->lsb = static_cast<std::int16_t>(Get16(data, 4));
  glyph->advance = Get16(data, 6);
  *id = Get16(data, head - 2);
  glyph->outline.assign(data.begin() + head, data.end());
  return true;
}

}  // namespace

std::map<std::string, DownloadedFont> ReadSoftFonts(const std::vector<xl::Operation>& ops) {
  std::map<std::string, DownloadedFont> fonts;
  // The names from the latest begin operators are remembered here, because the read operators that
  // follow are filed under them.
  std::string header, character;
  for (const auto& op : ops) {
    if (op.tag == kBeginFontHeader) {
      header = NameOf(op);
      fonts[header].headers++;
      // A font begun again under the same name collects a new header, while its earlier characters
      // stay in the list and the count goes up.
      fonts[header].header.clear();
    } else if (op.tag == kReadFontHeader) {
      fonts[header].header.insert(fonts[header].header.end(), op.data.begin(), op.data.end());
    } else if (op.tag == kBeginChar) {
      character = NameOf(op);
    } else if (op.tag == kReadChar) {
      const xl::Attribute* code = op.find(kCharCode);
      fonts[character].chars.push_back({static_cast<std::uint16_t>(code != nullptr ? code->value.at(0) : 0), op.data});
    }
  }
  return fonts;
}

std::vector<std::uint16_t> DownloadedGlyphIds(const DownloadedFont& font) {
  // The set drops repeats and also puts the ids in ascending order.
  std::set<std::uint16_t> ids;
  for (const auto& c : font.chars) {
    std::uint16_t id = 0;
    Glyph glyph;
    if (ParseChar(c.data, &id, &glyph)) ids.insert(id);
  }
  return {ids.begin(), ids.end()};
}

Bytes RebuildTrueType(const DownloadedFont& font) {
  const Bytes& h = font.header;
  // The directory starts at byte 14 and takes 12 bytes plus six records of 16, which makes the
  // 108.
  if (h.size() < 14 + 108 || h[8] != 'G' || h[9] != 'T') return {};
  std::map<std::string, Bytes> tables;
  for (int i = 0; i < 6; ++i) {
    const std::size_t record = 14 + 12 + 16 * i;
    std::string tag(reinterpret_cast<const char*>(&h[record]), 4);
    // Records with an all-zero tag are empty slots, and 'gdir' is not carried over into the
    // rebuilt file.
    if (tag == std::string(4, '\0') || tag == "gdir") continue;
    // Record offsets count from the start of the directory, so 14 is added to index into the
    // header.
    const std::size_t offset = 14 + Get32(h, record + 8);
    const std::size_t length = Get32(h, record + 12);
    // A table that runs past the header gives up the whole rebuild instead of yielding a cut-off
    // table.
    if (offset + length > h.size()) return {};
    tables[tag] = Bytes(h.begin() + offset, h.begin() + offset + length);
  }
  if (!tables.count("maxp") || !tables.count("head")) return {};
  const std::uint16_t glyphs = Get16(tables["maxp"], 4);
  std::vector<Glyph> byId(glyphs);
  for (const auto& c : font.chars) {
    std::uint16_t id = 0;
    Glyph glyph;
    // A glyph sent twice keeps its last version, and ids outside the 'maxp' count are dropped.
    // Glyphs that were not sent stay empty with zero metrics.
    if (ParseChar(c.data, &id, &glyph) && id < glyphs) byId[id] = glyph;
  }
  Bytes glyf, loca, hmtx;
  for (std::uint16_t g = 0; g < glyphs; ++g) {
    // Each offset is noted before its outline is added and padded, so outlines of 10 and 0 bytes
    // give 0, 12 and the closing 12. Equal neighbours mark an empty glyph.
    Add32(&loca, static_cast<std::uint32_t>(glyf.size()));
    glyf.insert(glyf.end(), byId[g].outline.begin(), byId[g].outline.end());
    while (glyf.size() % 4 != 0) glyf.push_back(0);
    Add16(&hmtx, byId[g].advance);
    Add16(&hmtx, static_cast<std::uint16_t>(byId[g].lsb));
  }
  Add32(&loca, static_cast<std::uint32_t>(glyf.size()));
  tables["glyf"] = glyf;
  tables["loca"] = loca;
  tables["hmtx"] = hmtx;
  Bytes& head = tables["head"];
  // The source's 'head' may have announced short offsets, but the 'loca' built above has four-byte
  // entries.
  head[50] = 0;
  head[51] = 1;  // long loca
  Bytes hhea(36, 0);
  hhea[0] = 0;
  hhea[1] = 1;  // version 1.0
  // The long metric count equals the glyph count, matching the four bytes written to 'hmtx' for
  // each glyph.
  hhea[34] = static_cast<std::uint8_t>(glyphs >> 8);
  hhea[35] = static_cast<std::uint8_t>(glyphs);
  tables["hhea"] = hhea;

  Bytes out;
  Add32(&out, 0x00010000);
  Add16(&out, static_cast<std::uint16_t>(tables.size()));
  Add16(&out, 0);
  Add16(&out, 0);
  Add16(&out, 0);
  // Table data begins after the directory, at byte 156 for nine tables.
  std::size_t offset = 12 + 16 * tables.size();
  Bytes data;
  for (const auto& [tag, body] : tables) {  // std::map keeps the records in tag order
    out.insert(out.end(), tag.begin(), tag.end());
    Add32(&out, 0);
    Add32(&out, static_cast<std::uint32_t>(offset + data.size()));
    // The record holds the length without padding; the padding only makes the next table start on
    // a multiple of four.
    Add32(&out, static_cast<std::uint32_t>(body.size()));
    data.insert(data.end(), body.begin(), body.end());
    while (data.size() % 4 != 0) data.push_back(0);
  }
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

}  // namespace lumo::render::testing
