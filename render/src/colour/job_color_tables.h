// The colour objects of one job, kept in the RenderPdev from the first page to the end of the job:
// the colour matching transforms and the brightness, saturation and contrast of each object class.
#pragma once

namespace lumo::render {

struct RenderPdev;
struct ColorLutTransform;
struct ColorAdjustMatrix;
struct ColorGainOffset;

// Every pointer is in the device's private heap and null between jobs. Images have no gain.
struct JobColorTables {
  ColorLutTransform* graphicsTransform;  // text and graphics colours, palettes of images
  ColorLutTransform* imageTransform;     // direct-colour images
  ColorAdjustMatrix* textMatrix;
  ColorGainOffset* textGain;
  ColorAdjustMatrix* graphicsMatrix;
  ColorGainOffset* graphicsGain;
  ColorAdjustMatrix* imageMatrix;
};

// 1, or 0 when a preset does not exist, memory runs out, or the user declines to print without a
// profile that cannot be used. What was allocated stays for FreeJobColorTables.
int BuildJobColorTables(RenderPdev* pdev);
// 1; every pointer is null afterwards.
int FreeJobColorTables(RenderPdev* pdev);

}  // namespace lumo::render
