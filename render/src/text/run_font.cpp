// The character transform and the font name of a glyph run.
#include "text/run_state.h"

#include <cstdio>
#include <cstring>

#include "text/char_math.h"

namespace lumo::render::text {
namespace {

DWORD FloatBits(float value) {
  DWORD bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

}  // namespace

void ComputeCharTransform(float m11, float m12, float m21, float m22, RunCharState* state) {
  state->charScaleX = VectorLength(m11, m12);
  const float s2 = VectorLength(m21, m22);
  const int a1 = VectorAngle(m11, -m12);
  const int a2 = VectorAngle(m21, -m22);
  state->charAngle = static_cast<WORD>(a1);
  state->charShearY = 0.0f;
  const int d = ((a1 - a2) % 360 + 360) % 360;
  if (d == 90) {
    state->charScaleY = s2;
    state->charShearX = 0.0f;
  } else if (d == 270) {
    state->charScaleY = -s2;
    state->charShearX = 0.0f;
  } else if (d == 0 || d == 180) {
    state->charScaleY = 0.0f;
    state->charShearX = 0.0f;
  } else {
    const float r = DegreesToRadians(static_cast<float>(d));
    state->charShearX = state->charScaleX != 0.0f ? -(s2 * CosineApprox(r)) / state->charScaleX : 0.0f;
    state->charScaleY = s2 * SineApprox(r);
  }
}

void FaceNameBytes(const WCHAR* faceName, char (&face)[kFaceNameBytes + 1]) {
  std::memset(face, 0, sizeof face);
  if (faceName == nullptr) return;
  ULONG length = 0;
  while (length < 256 && faceName[length] != 0) ++length;
  ULONG written = 0;
  EngUnicodeToMultiByteN(face, kFaceNameBytes, &written, const_cast<PWSTR>(faceName), length * sizeof(WCHAR));
  face[written < kFaceNameBytes ? written : kFaceNameBytes] = '\0';
}

void BuildSoftFontName(FontMode mode, const char* face, USHORT fsSelection, FLONG flFontType, RunCharState* state) {
  char* name = state->fontName;
  const std::size_t room = sizeof state->fontName;
  if (mode == kOutlineFontMode) {
    state->symbolSet = 590;
    std::snprintf(name, room, "%s:OL%s%s", face, (fsSelection & FM_SEL_BOLD) ? ":B" : "",
                  (fsSelection & FM_SEL_ITALIC) ? ":I" : "");
    return;
  }
  state->symbolSet = 309;
  std::snprintf(name, room, "%s:%08X:%04X:%08X:BM%s%s", face, static_cast<unsigned>(FloatBits(state->charSize)),
                static_cast<unsigned>(state->charAngle), static_cast<unsigned>(FloatBits(state->charScaleX)),
                (flFontType & FO_SIM_BOLD) ? ":B" : "", (flFontType & FO_SIM_ITALIC) ? ":I" : "");
  state->charAngle = 0;
  state->charScaleX = 1.0f;
}

}  // namespace lumo::render::text
