// System metrics and colours of the headless desktop, in the classic Windows 2000 scheme.
#include <array>
#include <mutex>

#include "internal/reset.h"
#include "user/window_table.h"
#include "win32/gdi.h"
#include "win32/kernel.h"

namespace lumo::platform::detail {
namespace {

// Answers system metric and colour queries from constant tables, so a size or colour does not
// depend on a real display. The double-byte metric is the exception and is worked out from the
// active code page. Colours share one index range between value lookups and brushes. Brushes are
// created on first request and kept in a cache guarded by a mutex, which the reset function
// empties.
struct Metric {
  int index;
  int value;
};

// Sizes of the classic look at 96 dots per inch.
constexpr Metric kMetrics[] = {
    {SM_CXSCREEN, kScreenWidth},  {SM_CYSCREEN, kScreenHeight}, {SM_CXVSCROLL, 16},      {SM_CYHSCROLL, 16},
    {SM_CYCAPTION, 19},           {SM_CXBORDER, 1},             {SM_CYBORDER, 1},        {SM_CXDLGFRAME, 3},
    {SM_CYDLGFRAME, 3},           {SM_CYVTHUMB, 16},            {SM_CXHTHUMB, 16},       {SM_CXICON, 32},
    {SM_CYICON, 32},              {SM_CXCURSOR, 32},            {SM_CYCURSOR, 32},       {SM_CYMENU, 19},
    {SM_CXFULLSCREEN, kScreenWidth}, {SM_CYFULLSCREEN, kScreenHeight - 19}, {SM_MOUSEPRESENT, 1},
    {SM_CYVSCROLL, 16},           {SM_CXHSCROLL, 16},           {SM_SWAPBUTTON, 0},      {SM_CXMIN, 112},
    {SM_CYMIN, 27},               {SM_CXSIZE, 18},              {SM_CYSIZE, 18},         {SM_CXFRAME, 4},
    {SM_CYFRAME, 4},              {SM_CXDOUBLECLK, 4},          {SM_CYDOUBLECLK, 4},     {SM_CXEDGE, 2},
    {SM_CYEDGE, 2},               {SM_CXSMICON, 16},            {SM_CYSMICON, 16},       {SM_CYSMCAPTION, 15},
    {SM_CXMENUCHECK, 13},         {SM_CYMENUCHECK, 13},         {SM_CXVIRTUALSCREEN, kScreenWidth},
    {SM_CYVIRTUALSCREEN, kScreenHeight}, {SM_CMONITORS, 1},     {SM_CXFOCUSBORDER, 1},   {SM_CYFOCUSBORDER, 1},
    {SM_REMOTESESSION, 0},
};

// One more than the highest colour index, 28, so the tables hold 29 slots. A new colour must go in
// at its own index, because lookups use the position directly.
constexpr int kColorCount = COLOR_GRADIENTINACTIVECAPTION + 1;

// The "Windows Standard" scheme; index 25 is no colour.
constexpr std::array<COLORREF, kColorCount> kColors = {
    RGB(212, 208, 200), RGB(58, 110, 165),  RGB(10, 36, 106),   RGB(128, 128, 128), RGB(212, 208, 200),
    RGB(255, 255, 255), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(255, 255, 255),
    RGB(212, 208, 200), RGB(212, 208, 200), RGB(128, 128, 128), RGB(10, 36, 106),   RGB(255, 255, 255),
    RGB(212, 208, 200), RGB(128, 128, 128), RGB(128, 128, 128), RGB(0, 0, 0),       RGB(212, 208, 200),
    RGB(255, 255, 255), RGB(64, 64, 64),    RGB(212, 208, 200), RGB(0, 0, 0),       RGB(255, 255, 225),
    0,                  RGB(0, 0, 128),     RGB(166, 202, 240), RGB(192, 192, 192),
};

// Both colour functions depend on this check before they index a table. Index 25 has a placeholder
// 0 there, which keeps 26 to 28 in their places.
bool IsColor(int index) { return index >= 0 && index < kColorCount && index != 25; }

struct Brushes {
  std::mutex mutex;
  // A null slot means that no brush has been made for the colour yet.
  std::array<HBRUSH, kColorCount> brushes{};
};

Brushes& SystemBrushes() {
  static Brushes brushes;
  return brushes;
}

// Leaves the slots null, so the next request for a colour makes a new brush.
void ResetBrushes() {
  Brushes& all = SystemBrushes();
  std::lock_guard lock(all.mutex);
  all.brushes.fill(nullptr);
}
const ResetRegistrar kReset(ResetBrushes);

}  // namespace
}  // namespace lumo::platform::detail

using namespace lumo::platform::detail;

LUMO_API int WINAPI GetSystemMetrics(int nIndex) {
  // Code pages 932, 936, 949 and 950 are the double-byte ones for Japanese, Chinese and Korean;
  // with 1252 the answer is 0.
  if (nIndex == SM_DBCSENABLED) {
    const UINT codePage = GetACP();
    return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950 ? 1 : 0;
  }
  for (const Metric& metric : kMetrics)
    if (metric.index == nIndex) return metric.value;
  // An unknown index gives 0, the same answer as a listed metric whose value is 0.
  return 0;
}

LUMO_API DWORD WINAPI GetSysColor(int nIndex) {
  // The 0 for a bad index equals RGB(0, 0, 0), so a caller cannot tell it from black.
  return IsColor(nIndex) ? kColors[static_cast<std::size_t>(nIndex)] : 0;
}

LUMO_API HBRUSH WINAPI GetSysColorBrush(int nIndex) {
  if (!IsColor(nIndex)) return nullptr;
  Brushes& all = SystemBrushes();
  // Held over the check and the creation, so two threads cannot both make a brush for one slot.
  std::lock_guard lock(all.mutex);
  HBRUSH& brush = all.brushes[static_cast<std::size_t>(nIndex)];
  // A brush a caller deleted after all is made again rather than handed out stale.
  if (brush == nullptr || GetObjectType(brush) != OBJ_BRUSH) brush = CreateSolidBrush(kColors[static_cast<std::size_t>(nIndex)]);
  return brush;
}
