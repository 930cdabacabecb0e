// Colour conversion of text, graphics and image colours per object class, with the job's
// colour tables.
#pragma once

#include "win32/base.h"

namespace lumo::render {

struct RenderPdev;

enum ObjectClass : int { kGraphicsClass = 0, kTextClass = 1, kImageClass = 2 };

// Results of the conversions: 1 gray (the buffer now holds one byte a pixel), 2 colour (three
// bytes a pixel), 0 failure.
constexpr int kConvertedGray = 1;
constexpr int kConvertedColor = 2;

// One blue-green-red pixel in place (brush, pen and text colours).
int ConvertSolidColor(RenderPdev* pdev, BYTE* pixel, int objectClass);
// width x height blue-green-red pixels in place; byteCount receives the size of the result.
int ConvertPixelsForClass(RenderPdev* pdev, BYTE* pixels, DWORD width, DWORD height, DWORD* byteCount,
                          int objectClass);
// As ConvertPixelsForClass, and a colour result is turned into red-green-blue order.
int ConvertPixelsToOutput(RenderPdev* pdev, BYTE* pixels, DWORD width, DWORD height, DWORD* byteCount,
                          int objectClass);

}  // namespace lumo::render
