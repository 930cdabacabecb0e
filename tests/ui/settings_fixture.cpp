#include "settings_fixture.h"

#include <cstring>

#include <gtest/gtest.h>

#include "lumo/core/setting_table.h"
#include "option_lists.h"
#include "win32/kernel.h"
#include "win32/testing/user.h"

namespace lumo::ui::testing {

void SettingsTest::SetUp() {
  SamplePrinterTest::SetUp();
  if (HasFatalFailure()) return;
  devmodeBytes.assign(core::kDriverDevmodeSize, 0);
  ASSERT_TRUE(core::BuildDefaultSettings(database, devmode(), &data, printerName.c_str()));
  ResetSettingTableSlots();
  LumoClearMessageBoxes();
  ASSERT_NO_FATAL_FAILURE(StageHostFile(LUMO_RES_LIBRARY, InstalledDriverDirectory() + u"LUMORES.DLL"));
  resources = LoadLibraryW((InstalledDriverDirectory() + u"LUMORES.DLL").c_str());
  ASSERT_NE(resources, nullptr);
}

void SettingsTest::TearDown() {
  if (resources != nullptr) FreeLibrary(resources);
  ReleaseAllOptionLists();
  ResetSettingTableSlots();
  LumoSetMessageBoxAnswers(nullptr, 0);
  LumoClearMessageBoxes();
  SamplePrinterTest::TearDown();
}

WORD SettingsTest::TypeOf(core::SettingId id) { return core::GetSettingPlace(id).type; }

void SettingsTest::Set(core::SettingId id, LONG value) {
  const WORD type = TypeOf(id);
  const LONG size = type == core::kSettingInt16 || type == core::kSettingUInt16 ? 2 : 4;
  ASSERT_EQ(core::SetSetting(id, devmode(), &data, type, size, &value), core::kSettingOk) << "setting " << id;
}

LONG SettingsTest::Get(core::SettingId id) {
  CurrentValue current;
  EXPECT_EQ(ReadCurrentValue(id, devmode(), &data, &current), core::kSettingOk) << "setting " << id;
  return core::ReadSettingValue(current.type, current.pointer());
}

void SettingsTest::SetCustomSize(WORD paper, WORD width, WORD length) {
  Set(static_cast<core::SettingId>(paper + 771), width);
  Set(static_cast<core::SettingId>(paper + 776), length);
}

TypedValue::TypedValue(WORD t, LONG v) : type(t) {
  const std::size_t size = t == core::kSettingInt16 || t == core::kSettingUInt16 ? 2 : 4;
  std::memcpy(&field, &v, size);
}

}  // namespace lumo::ui::testing
