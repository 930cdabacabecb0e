// The saved settings' store and their match rule: subkeys in list order, texts within their
// fields, no passcode in the machine's registry, deletion that stops at a key that will not go,
// the whole-DEVMODE check of Apply, and which settings decide that two DEVMODEs are the same.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "settings_fixture.h"
#include "user_settings_match.h"
#include "user_settings_page.h"
#include "user_settings_store.h"
#include "win32/registry.h"
#include "win32/testing.h"

namespace lumo::ui::testing {
namespace {

class UserSettingsStoreTest : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(GetUserSettingKeyPath(resources, devmode(), &keyPath));
  }
  void TearDown() override {
    LumoFailRegistryWrites(LUMO_REGISTRY_NO_FAILURE, 0);
    SettingsTest::TearDown();
  }

  std::unique_ptr<UserSettingEntry> Entry(const std::u16string& name) {
    auto entry = std::make_unique<UserSettingEntry>();
    std::memset(entry.get(), 0, sizeof *entry);
    name.copy(entry->name, kUserSettingNameChars - 1);
    std::memcpy(entry->devmode, devmode(), sizeof entry->devmode);
    entry->devmodeBytes = sizeof entry->devmode;
    return entry;
  }

  std::vector<std::u16string> Subkeys() {
    std::vector<std::u16string> names;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return names;
    for (DWORD i = 0;; ++i) {
      WCHAR name[64] = {};
      DWORD chars = 64;
      if (RegEnumKeyExW(key, i, name, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
      names.emplace_back(name);
    }
    RegCloseKey(key);
    return names;
  }

  // A value of the first entry replaced, as another program might leave it.
  void SetFirstEntryValue(const char16_t* value, DWORD type, const void* bytes, DWORD size) {
    HKEY entry = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, (keyPath + u"\\flag01").c_str(), 0, KEY_ALL_ACCESS, &entry),
              ERROR_SUCCESS);
    const LONG status = RegSetValueExW(entry, value, 0, type, static_cast<const BYTE*>(bytes), size);
    RegCloseKey(entry);
    ASSERT_EQ(status, ERROR_SUCCESS);
  }

  std::u16string keyPath;
};

TEST_F(UserSettingsStoreTest, TheKeyIsUnderTheModel) {
  const std::u16string model(reinterpret_cast<core::DriverDevmode*>(devmode())->dmPrivate.modelName);
  EXPECT_EQ(keyPath, u"SOFTWARE\\Lumo\\Printer Driver\\" + model + u"\\UserSetting\\1.1.2.0");
}

// Twelve entries take flag01 to flag12; one deleted, the rest move up and leave no stale key.
TEST_F(UserSettingsStoreTest, EntriesKeepTheirOrderAndADeletionMovesTheRestUp) {
  UserSettingsList list;
  for (int i = 1; i <= 12; ++i) list.entries.push_back(Entry(u"Entry " + std::u16string(1, u'A' + i)));
  ASSERT_TRUE(SaveUserSettings(keyPath, list));
  std::vector<std::u16string> expected;
  for (int i = 1; i <= 12; ++i) {
    const std::string name = (i < 10 ? "flag0" : "flag") + std::to_string(i);
    expected.emplace_back(name.begin(), name.end());
  }
  EXPECT_EQ(Subkeys(), expected);
  list.entries.erase(list.entries.begin() + 4);
  ASSERT_TRUE(DeleteUserSettingKeys(keyPath));
  ASSERT_TRUE(SaveUserSettings(keyPath, list));
  expected.pop_back();
  EXPECT_EQ(Subkeys(), expected);
  UserSettingsList back;
  LoadUserSettings(keyPath, &back);
  ASSERT_EQ(back.entries.size(), 11u);
  EXPECT_EQ(std::u16string(back.entries[4]->name), u"Entry G");
  EXPECT_EQ(back.current, back.entries[0].get());
}

TEST_F(UserSettingsStoreTest, TextsComeBackWholeAndThePasscodeIsNeverStored) {
  UserSettingsList list;
  list.entries.push_back(Entry(std::u16string(32, u'N')));
  std::u16string(255, u'c').copy(list.entries[0]->comment, 255);
  auto* stored = reinterpret_cast<core::DriverDevmode*>(list.entries[0]->devmode);
  std::u16string(u"1234").copy(stored->dmPrivate.holdPasscode, 4);
  ASSERT_TRUE(SaveUserSettings(keyPath, list));
  UserSettingsList back;
  LoadUserSettings(keyPath, &back);
  ASSERT_EQ(back.entries.size(), 1u);
  EXPECT_EQ(std::u16string(back.entries[0]->name), std::u16string(32, u'N'));
  EXPECT_EQ(std::u16string(back.entries[0]->comment), std::u16string(255, u'c'));
  EXPECT_EQ(reinterpret_cast<core::DriverDevmode*>(back.entries[0]->devmode)->dmPrivate.holdPasscode[0], 0);
  EXPECT_TRUE(IsWholeDriverDevmode(back.entries[0]->devmode, back.entries[0]->devmodeBytes));
}

// Texts stored as long as their whole fields, without terminators, are cut before the
// terminator's place: the name at 32 characters, the comment at 255.
TEST_F(UserSettingsStoreTest, TextsFillingTheirFieldsAreCutThere) {
  UserSettingsList list;
  list.entries.push_back(Entry(u"Whole"));
  ASSERT_TRUE(SaveUserSettings(keyPath, list));
  const std::u16string name(kUserSettingNameChars, u'N'), comment(kUserSettingCommentChars, u'c');
  const auto bytes = [](const std::u16string& text) { return static_cast<DWORD>(text.size() * sizeof(char16_t)); };
  ASSERT_NO_FATAL_FAILURE(SetFirstEntryValue(u"PrintName", REG_SZ, name.data(), bytes(name)));
  ASSERT_NO_FATAL_FAILURE(SetFirstEntryValue(u"Comment", REG_SZ, comment.data(), bytes(comment)));
  UserSettingsList back;
  LoadUserSettings(keyPath, &back);
  ASSERT_EQ(back.entries.size(), 1u);
  EXPECT_EQ(std::u16string(back.entries[0]->name), std::u16string(kUserSettingNameChars - 1, u'N'));
  EXPECT_EQ(std::u16string(back.entries[0]->comment), std::u16string(kUserSettingCommentChars - 1, u'c'));
}

// A subkey that cannot be deleted ends the deletion at once, instead of being found first again
// for ever.
TEST_F(UserSettingsStoreTest, ADeletionThatFailsStops) {
  UserSettingsList list;
  for (const char16_t* name : {u"One", u"Two", u"Three"}) list.entries.push_back(Entry(name));
  ASSERT_TRUE(SaveUserSettings(keyPath, list));
  LumoFailRegistryWrites(1, ERROR_ACCESS_DENIED);
  EXPECT_FALSE(DeleteUserSettingKeys(keyPath));
  LumoFailRegistryWrites(LUMO_REGISTRY_NO_FAILURE, 0);
  EXPECT_EQ(Subkeys().size(), 2u);
}

TEST_F(UserSettingsStoreTest, ASaveThatCannotWriteSaysSo) {
  UserSettingsList list;
  list.entries.push_back(Entry(u"One"));
  LumoFailRegistryWrites(0, ERROR_ACCESS_DENIED);
  EXPECT_FALSE(SaveUserSettings(keyPath, list));
}

// Only this driver's whole DEVMODE with its header may be applied.
TEST_F(UserSettingsStoreTest, OnlyAWholeDevmodeMayBeApplied) {
  std::vector<BYTE> bytes(reinterpret_cast<BYTE*>(devmode()), reinterpret_cast<BYTE*>(devmode()) + 2040);
  EXPECT_TRUE(IsWholeDriverDevmode(bytes.data(), bytes.size()));
  EXPECT_FALSE(IsWholeDriverDevmode(bytes.data(), 2039));
  std::vector<BYTE> zeros(2040, 0);
  EXPECT_FALSE(IsWholeDriverDevmode(zeros.data(), zeros.size()));
  std::vector<BYTE> version = bytes;
  version[offsetof(DEVMODEW, dmSpecVersion)] ^= 0x10;
  EXPECT_FALSE(IsWholeDriverDevmode(version.data(), version.size()));
  std::vector<BYTE> extra = bytes;
  extra[offsetof(DEVMODEW, dmDriverExtra)] ^= 0x01;
  EXPECT_FALSE(IsWholeDriverDevmode(extra.data(), extra.size()));
}

TEST(UserSettingItemHeightTest, TheAscentIsScaledAndAZeroDenominatorLeavesItAsItIs) {
  const WORD threeHalves[] = {3, 2}, byZero[] = {3, 0};
  const auto* scaled = reinterpret_cast<const BYTE*>(threeHalves);
  EXPECT_EQ(UserSettingItemHeight(12, scaled, sizeof threeHalves, 16), 18u);
  EXPECT_EQ(UserSettingItemHeight(8, scaled, sizeof threeHalves, 16), 16u) << "at least half an icon";
  EXPECT_EQ(UserSettingItemHeight(20, reinterpret_cast<const BYTE*>(byZero), sizeof byZero, 16), 20u);
  EXPECT_EQ(UserSettingItemHeight(20, scaled, 2, 16), 20u) << "a resource too short to hold both words";
  EXPECT_EQ(UserSettingItemHeight(20, nullptr, 0, 16), 20u);
}

// A stored DEVMODE cut short loads as far as it goes, and is no whole DEVMODE then.
TEST_F(UserSettingsStoreTest, AStoredDevmodeCutShortIsNotWhole) {
  UserSettingsList list;
  list.entries.push_back(Entry(u"Short"));
  ASSERT_TRUE(SaveUserSettings(keyPath, list));
  ASSERT_NO_FATAL_FAILURE(SetFirstEntryValue(u"DevMode", REG_BINARY, devmode(), 300));
  UserSettingsList back;
  LoadUserSettings(keyPath, &back);
  ASSERT_EQ(back.entries.size(), 1u);
  EXPECT_EQ(back.entries[0]->devmodeBytes, 300u);
  EXPECT_FALSE(IsWholeDriverDevmode(back.entries[0]->devmode, back.entries[0]->devmodeBytes));
}

struct MatchCase {
  const char* name;
  WORD setting;
  LONG value;
  bool same;
};

void PrintTo(const MatchCase& c, std::ostream* os) { *os << c.name; }

class SameDevmodeTest : public SettingsTest, public ::testing::WithParamInterface<MatchCase> {};

TEST_P(SameDevmodeTest, OnlyTheDocumentsSettingsDecide) {
  std::vector<BYTE> other = devmodeBytes;
  ASSERT_NO_FATAL_FAILURE(Set(GetParam().setting, GetParam().value));
  EXPECT_EQ(SameDevmodeSettings(devmode(), reinterpret_cast<DEVMODEW*>(other.data()), 0) != 0, GetParam().same);
}

INSTANTIATE_TEST_SUITE_P(Settings, SameDevmodeTest,
                         ::testing::Values(MatchCase{"StampFrameTakesNoPart", 355, 2, true},
                                           MatchCase{"StampCornersTakeNoPart", 404, 1, true},
                                           MatchCase{"StampSizeDecides", 361, 2, false},
                                           MatchCase{"PagesPerSheetDecide", 263, 4, false},
                                           MatchCase{"AFlagOfThePrivateWordDecides", 512, 1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsTest, TheStampTextDecidesByItsCharactersAndTheMonitorOnlyWithTheMonitor) {
  std::vector<BYTE> other = devmodeBytes;
  auto* mine = reinterpret_cast<core::DriverDevmode*>(devmode());
  auto* theirs = reinterpret_cast<core::DriverDevmode*>(other.data());
  std::u16string(u"SAME").copy(mine->dmPrivate.stampText, 4);
  std::u16string(u"SAME").copy(theirs->dmPrivate.stampText, 4);
  theirs->dmPrivate.stampText[10] = u'x';  // past the terminator
  EXPECT_EQ(SameDevmodeSettings(devmode(), &theirs->dmPublic, 0), 1);
  theirs->dmPrivate.stampText[1] = u'X';
  EXPECT_EQ(SameDevmodeSettings(devmode(), &theirs->dmPublic, 0), 0);
  theirs->dmPrivate.stampText[1] = u'A';
  theirs->dmPrivate.jobMonitorOn = !mine->dmPrivate.jobMonitorOn;
  EXPECT_EQ(SameDevmodeSettings(devmode(), &theirs->dmPublic, 0), 1);
  EXPECT_EQ(SameDevmodeSettings(devmode(), &theirs->dmPublic, 1), 0);
}

}  // namespace
}  // namespace lumo::ui::testing
