// Records that create, select and delete the metafile's objects: pens (realised at the scale
// of the moment they draw), brushes including pattern brushes, palettes, and the stock objects.
#include <cstring>
#include <vector>

#include "emf/emf_dib.h"
#include "emf/emf_player.h"

namespace lumo::platform::emf {
namespace {

bool IsStock(DWORD index) { return (index & ENHMETA_STOCK_OBJECT) != 0; }
int StockIndex(DWORD index) { return static_cast<int>(index & ~ENHMETA_STOCK_OBJECT); }

bool IsStockPen(int index) { return index == WHITE_PEN || index == BLACK_PEN || index == NULL_PEN || index == DC_PEN; }

// The slot a create record fills: whatever it held before is freed first.
PlayedObject& Fresh(Player& p, DWORD index) {
  PlayedObject& object = p.objects()[index];
  if (object.handle != nullptr) DeleteObject(object.handle);
  object = PlayedObject{};
  p.SetHandle(index, nullptr);
  return object;
}

Outcome CreatePenRecord(Player& p, const Record& r) {
  const DWORD index = r.U32(8);
  auto pen = std::make_shared<PenDescription>();
  pen->style = r.U32(12);
  pen->width = r.I32(16);
  pen->color = r.U32(24);
  PlayedObject& object = Fresh(p, index);
  object.kind = PlayedObject::Kind::kPen;
  object.pen = std::move(pen);
  return Outcome::kPlayed;
}

Outcome ExtCreatePenRecord(Player& p, const Record& r) {
  const DWORD index = r.U32(8);
  auto pen = std::make_shared<PenDescription>();
  pen->extended = true;
  pen->style = r.U32(28);
  pen->width = r.U32(32);
  pen->brushStyle = r.U32(36);
  pen->color = r.U32(40);
  pen->hatch = r.U32(44);
  const DWORD dashes = r.U32(48);
  for (DWORD i = 0; i < dashes; ++i) pen->dashes.push_back(r.U32(52 + i * 4));
  PlayedObject& object = Fresh(p, index);
  object.kind = PlayedObject::Kind::kPen;
  object.pen = std::move(pen);
  return Outcome::kPlayed;
}

Outcome CreateBrushRecord(Player& p, const Record& r) {
  const DWORD index = r.U32(8);
  const UINT style = r.U32(12);
  const COLORREF color = r.U32(16);
  const int hatch = r.I32(20);
  HBRUSH brush = nullptr;
  switch (style) {
    case BS_SOLID: brush = CreateSolidBrush(color); break;
    case BS_NULL: brush = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)); break;
    case BS_HATCHED: brush = CreateHatchBrush(hatch, color); break;
    default: return Outcome::kFailed;
  }
  PlayedObject& object = Fresh(p, index);
  if (brush == nullptr) return Outcome::kFailed;
  object.kind = PlayedObject::Kind::kBrush;
  // The stock null brush stays the object table's: the player does not delete it.
  object.handle = style == BS_NULL ? nullptr : brush;
  p.SetHandle(index, brush);
  return Outcome::kPlayed;
}

// A DIB pattern or monochrome brush: the packed bitmap of the record.
Outcome CreatePatternBrushRecord(Player& p, const Record& r) {
  const DWORD index = r.U32(8);
  PackedBitmap packed;
  if (!PackDib(r, 16, r.U32(12), &packed)) return Outcome::kFailed;
  // A monochrome brush paints its 0 bits in the text colour and its 1 bits in the background's.
  if (r.type == EMR_CREATEMONOBRUSH && packed.Info()->bmiHeader.biBitCount == 1) {
    packed.SetColour(0, p.state().textColor);
    packed.SetColour(1, p.state().bkColor);
  }
  HBRUSH brush = CreateDIBPatternBrushPt(packed.Info(), DIB_RGB_COLORS);
  PlayedObject& object = Fresh(p, index);
  if (brush == nullptr) return Outcome::kFailed;
  object.kind = PlayedObject::Kind::kBrush;
  object.handle = brush;
  p.SetHandle(index, brush);
  return Outcome::kPlayed;
}

Outcome CreateFontRecord(Player& p, const Record& r) {
  auto font = std::make_shared<LOGFONTW>();
  std::memcpy(font.get(), r.bytes + 12, sizeof(LOGFONTW));
  font->lfFaceName[LF_FACESIZE - 1] = 0;
  PlayedObject& object = Fresh(p, r.U32(8));
  object.kind = PlayedObject::Kind::kFont;
  object.font = std::move(font);
  return Outcome::kPlayed;
}

Outcome CreatePaletteRecord(Player& p, const Record& r) {
  const DWORD index = r.U32(8);
  const std::size_t count = r.bytes[14] | (r.bytes[15] << 8);
  PlayedObject& object = Fresh(p, index);
  object.kind = PlayedObject::Kind::kPalette;
  object.palette.resize(count);
  if (count != 0) std::memcpy(object.palette.data(), r.bytes + 16, count * sizeof(PALETTEENTRY));
  return Outcome::kPlayed;
}

Outcome SetPaletteEntriesRecord(Player& p, const Record& r) {
  PlayedObject& object = p.objects()[r.U32(8)];
  if (object.kind != PlayedObject::Kind::kPalette) return Outcome::kFailed;
  const std::size_t start = r.U32(12), count = r.U32(16);
  if (start > object.palette.size() || count > object.palette.size() - start) return Outcome::kFailed;
  if (count != 0) std::memcpy(object.palette.data() + start, r.bytes + 20, count * sizeof(PALETTEENTRY));
  return Outcome::kPlayed;
}

Outcome ResizePaletteRecord(Player& p, const Record& r) {
  PlayedObject& object = p.objects()[r.U32(8)];
  if (object.kind != PlayedObject::Kind::kPalette || r.U32(12) > 1024) return Outcome::kFailed;
  object.palette.resize(r.U32(12));
  return Outcome::kPlayed;
}

// Palettes change nothing on a device of true colours: selecting one only has to name one.
Outcome SelectPaletteRecord(Player& p, const Record& r) {
  const DWORD index = r.U32(8);
  if (IsStock(index)) return Outcome::kPlayed;
  return p.objects()[index].kind == PlayedObject::Kind::kPalette ? Outcome::kPlayed : Outcome::kFailed;
}

Outcome SelectObjectRecord(Player& p, const Record& r) {
  const DWORD index = r.U32(8);
  if (IsStock(index)) {
    const int stock = StockIndex(index);
    if (IsStockPen(stock)) {
      auto pen = std::make_shared<PenDescription>();
      pen->stock = stock;
      p.state().pen = std::move(pen);
      p.PenChanged();
      return Outcome::kPlayed;
    }
    HGDIOBJ object = GetStockObject(stock);
    // Stock fonts and palettes the platform does not keep change nothing when selected.
    if (object == nullptr || stock == DEFAULT_PALETTE) return Outcome::kPlayed;
    if (GetObjectType(object) == OBJ_FONT) {
      p.state().font = nullptr;
      p.FontChanged();
    }
    return SelectObject(p.dc(), object) != nullptr ? Outcome::kPlayed : Outcome::kFailed;
  }
  PlayedObject& object = p.objects()[index];
  switch (object.kind) {
    case PlayedObject::Kind::kPen:
      p.state().pen = object.pen;
      p.PenChanged();
      return Outcome::kPlayed;
    case PlayedObject::Kind::kBrush: {
      HGDIOBJ handle = object.handle != nullptr ? object.handle : GetStockObject(NULL_BRUSH);
      return SelectObject(p.dc(), handle) != nullptr ? Outcome::kPlayed : Outcome::kFailed;
    }
    case PlayedObject::Kind::kFont:
      p.state().font = object.font;
      p.FontChanged();
      return Outcome::kPlayed;
    case PlayedObject::Kind::kPalette: return Outcome::kPlayed;
    default: return Outcome::kFailed;  // an empty slot
  }
}

// A selected object dies when it is deselected: the destination defers its end.
Outcome DeleteObjectRecord(Player& p, const Record& r) {
  const DWORD index = r.U32(8);
  PlayedObject& object = p.objects()[index];
  if (object.kind == PlayedObject::Kind::kNone) return Outcome::kFailed;
  if (object.handle != nullptr) DeleteObject(object.handle);
  object = PlayedObject{};
  p.SetHandle(index, nullptr);
  return Outcome::kPlayed;
}

}  // namespace

void AddObjectRecords(HandlerTable& t) {
  t[EMR_CREATEPEN] = CreatePenRecord;
  t[EMR_EXTCREATEPEN] = ExtCreatePenRecord;
  t[EMR_CREATEBRUSHINDIRECT] = CreateBrushRecord;
  t[EMR_CREATEDIBPATTERNBRUSHPT] = CreatePatternBrushRecord;
  t[EMR_CREATEMONOBRUSH] = CreatePatternBrushRecord;
  t[EMR_EXTCREATEFONTINDIRECTW] = CreateFontRecord;
  t[EMR_CREATEPALETTE] = CreatePaletteRecord;
  t[EMR_SETPALETTEENTRIES] = SetPaletteEntriesRecord;
  t[EMR_RESIZEPALETTE] = ResizePaletteRecord;
  t[EMR_SELECTPALETTE] = SelectPaletteRecord;
  t[EMR_SELECTOBJECT] = SelectObjectRecord;
  t[EMR_DELETEOBJECT] = DeleteObjectRecord;
}

}  // namespace lumo::platform::emf
