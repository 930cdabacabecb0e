// Logical fonts as GDI objects: the LOGFONTW an application made, matched to a catalogue face on
// first use, and realised once per size and direction that a device context asks for.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "fonts/font_instance.h"
#include "gdi/gdi_dc.h"
#include "gdi/gdi_objects.h"

namespace lumo::platform::detail {

struct GdiFont : GdiObject {
  LOGFONTW logFont{};

  const fonts::FontMatch& Match();
  // The font as the device context draws it now (its mapping, its resolution); null when no
  // font is installed or the face cannot be read.
  std::shared_ptr<fonts::FontInstance> Realize(const Dc& dc);

 private:
  std::mutex lock_;
  std::optional<fonts::FontMatch> match_;
  std::map<fonts::Realization, std::shared_ptr<fonts::FontInstance>> instances_;
};

// The stock font of a GetStockObject index.
std::shared_ptr<GdiObject> StockFont(int index);
// The font selected into the device context (the system font when none was).
std::shared_ptr<GdiFont> SelectedFont(const Dc& dc);

}  // namespace lumo::platform::detail
