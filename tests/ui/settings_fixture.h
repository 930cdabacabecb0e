// A fixture with the sample printer's default DEVMODE and PrinterData, and short ways to set
// and read settings by id, for the tests of the option lists, the constraint engine and the
// conflict resolution.
#pragma once

#include <vector>

#include "lumo/core/devmode.h"
#include "lumo/core/printer_data.h"
#include "lumo/core/settings.h"
#include "ui_fixture.h"

namespace lumo::ui::testing {

class SettingsTest : public SamplePrinterTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  DEVMODEW* devmode() { return reinterpret_cast<DEVMODEW*>(devmodeBytes.data()); }
  core::PrinterData* printerData() { return &data; }

  // Writes a number with the setting's own type.
  void Set(core::SettingId id, LONG value);
  LONG Get(core::SettingId id);
  WORD TypeOf(core::SettingId id);
  // A custom paper slot (262-266) of the given size in 0.1 mm.
  void SetCustomSize(WORD paper, WORD width, WORD length);

  std::vector<BYTE> devmodeBytes;
  // The resource module, loaded as lumoui loads it, for texts, messages and the dialog.
  HMODULE resources = nullptr;
  core::PrinterData data{};
};

// A value in the layout a setting of `type` is handed around in.
struct TypedValue {
  WORD type;
  ULONG_PTR field = 0;
  TypedValue(WORD t, LONG v);
  const void* pointer() const { return &field; }
};

}  // namespace lumo::ui::testing
