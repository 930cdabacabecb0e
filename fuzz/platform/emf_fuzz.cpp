// Enhanced metafiles: any bytes through the reader, and what it takes played onto a small
// memory device context, scaled and mirrored.
#include <cstdint>

#include "fuzz_root.h"
#include "win32/gdi.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  lumo::fuzz::UseTemporaryRoot();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 0xFFFFFFFFu) return 0;
  HENHMETAFILE metafile = SetEnhMetaFileBits(static_cast<UINT>(size), data);
  if (metafile == nullptr) return 0;
  HDC dc = CreateCompatibleDC(nullptr);
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), 48, -48, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ previous = SelectObject(dc, bitmap);
  const RECT upright{0, 0, 48, 48};
  const RECT mirrored{40, 44, 4, 2};
  PlayEnhMetaFile(dc, metafile, &upright);
  PlayEnhMetaFile(dc, metafile, &mirrored);
  SelectObject(dc, previous);
  DeleteObject(bitmap);
  DeleteDC(dc);
  DeleteEnhMetaFile(metafile);
  return 0;
}
