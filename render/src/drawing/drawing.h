// Brushes, pens, paths and clipping: the DDI object arguments of drawing calls turned into PCL
// XL graphics state and path operators, through the writer's state cache.
#pragma once

#include "colour/color_convert.h"
#include "device/render_pdev.h"

namespace lumo::render {

// ---- Brushes (brush_realize.cpp, brush_select.cpp) ----

// Pattern format codes of a realised brush.
enum RealizedFormat : DWORD {
  kRealized1Bit = 1,
  kRealized4Bit = 2,
  kRealized8Bit = 3,
  kRealized24Bit = 5,
};

// The driver's stored form of a GDI brush, allocated through BRUSHOBJ_pvAllocRbrush and owned
// by the engine: this header, the pattern rows, then the palette (32-bit entries).
struct RealizedBrush {
  LONG width;
  LONG height;
  DWORD format;         // RealizedFormat
  DWORD flags;          // the pattern surface's bitmap flags with bit 0 set
  DWORD paletteCount;   // entries stored
  DWORD paletteOffset;  // from the start of the record
  DWORD hatch;          // the engine's hatch index; 0..5 a standard hatch (no rows stored)
};

// The largest palette an indexed pattern can use (8 bits a pixel).
inline constexpr DWORD kMaxBrushPalette = 256;

// The pattern rows of a realised brush.
const BYTE* RealizedRows(const RealizedBrush* brush);
// Palette entry `index`, or black when the brush stored fewer entries: a short palette must
// never be read past its end.
DWORD RealizedPaletteEntry(const RealizedBrush* brush, DWORD index);

// Source types of SelectBrush and the colour writers.
enum SourceType : int { kPenSource = 1, kBrushSource = 2, kPenAndBrush = 3 };

// Chooses solid colour, hatch, two-colour or colour pattern for the pen or brush or both, and
// sets ROP and transparency; 1, or 0 when a non-solid brush cannot be realised.
int SelectBrush(RenderPdev* pdev, int type, const POINTL* origin, BRUSHOBJ* brush, ROP4 rop4);
// colour: 0x00RRGGBB (blue in the low byte). 1, 0 when the colour conversion fails.
int SetSolidColor(RenderPdev* pdev, DWORD color, int type, int objectClass);

// ---- Pens (pen_attributes.cpp) ----

int SetLineAttributes(RenderPdev* pdev, const LINEATTRS* attrs);
// The frame in which geometric lines are drawn: rotation in degrees and the scales.
struct PenTransform {
  LONG angle;
  float scaleX;
  float scaleY;
};
void ComputePenTransform(RenderPdev* pdev, const LINEATTRS* attrs, XFORMOBJ* xform, PenTransform* out);
float PythagoreanSum(float a, float b);
int SetFillModeFromFlags(RenderPdev* pdev, FLONG options);
ROP4 MixToRop4(MIX mix);
MIX Rop4ToMix(ROP4 rop4);
// Pens draw with 0xA0, 0xAA, 0xF0 and 0xFA only; every other ROP3 becomes 0xF0.
BYTE PenRop(int type, BYTE rop3);
// A length in 1/18432 inch as millimetres.
float UnitsToMillimetres(DWORD units);
// Magnification of patterns by kind (0 hatch, 1 pattern, 2 dash unit) from settings 455 and 456.
DWORD PatternScale(RenderPdev* pdev, int kind);

// ---- Paths and clipping (path_emit.cpp, clip_set.cpp, path_entries.cpp) ----

void NormalizeRect(RECTL* out, LONG x0, LONG y0, LONG x1, LONG y1);

enum EmitMode : int { kEmitStroke = 1, kEmitFill = 2, kEmitStrokeAndFill = 3, kEmitClip = 4 };
// Writes the path (from the object, or else from flat records) as NewPath and subpath operators;
// 1, or 0 (ERROR_INVALID_PARAMETER for a Bezier run that is not whole curves).
int EmitPath(RenderPdev* pdev, PATHOBJ* path, const FlatSubpath* records, DWORD recordCount, bool* emitted,
             int mode);

int SetClip(RenderPdev* pdev, CLIPOBJ* clip, const RECTL* bounds);
void ResetClipCache(RenderPdev* pdev);

// True when the path's first subpath is one closed axis-aligned rectangle; its normalised box in
// pixels goes to *box.
bool PathIsRectangle(PATHOBJ* path, RECTL* box);

}  // namespace lumo::render
