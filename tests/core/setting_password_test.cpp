// The account password: clear to get and set by id, protected inside the PrinterData.
#include <array>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "lumo/core/settings.h"
#include "platform_fixture.h"
#include "win32/security.h"

namespace lumo::core {
namespace {

// Exercises setting 1096, a password kept in a 66-byte field (33 WCHARs) at offset 1528 of the
// PrinterData. The tests fill the field through SetSetting or with raw bytes, then compare two
// views of it: the bytes themselves, and the text that GetSetting hands back. Sizes passed and
// returned are in bytes and include the terminator.
class AccountPassword : public lumo::testing::PlatformTest {
 protected:
  PrinterData pd{};
  BYTE* Field() { return reinterpret_cast<BYTE*>(&pd) + 1528; }
  // Tries odd offsets too, so text at an unaligned position is also found. The bound keeps the
  // compare inside the field: u"s3cret" takes 12 bytes, so the last start is 54.
  bool FieldContains(const std::u16string& text) {
    const BYTE* field = Field();
    for (std::size_t at = 0; at + 2 * text.size() <= 66; at += 1) {
      if (std::memcmp(field + at, text.data(), 2 * text.size()) == 0) return true;
    }
    return false;
  }
  std::u16string Get() {
    WORD type = 0;
    LONG size = 0;
    const WCHAR* text = nullptr;
    EXPECT_EQ(GetSetting(1096, nullptr, &pd, &type, &size, &text), kSettingOk);
    EXPECT_EQ(type, kSettingText);
    if (text == nullptr) return u"<null>";
    EXPECT_EQ(size, static_cast<LONG>(2 * std::char_traits<char16_t>::length(text) + 2));
    return text;
  }
};

TEST_F(AccountPassword, StoredProtectedAndHandedOutInClear) {
  const std::u16string password = u"s3cret-pw12";
  const WCHAR* p = password.c_str();
  // 24 is 11 characters of 2 bytes plus a 2-byte terminator.
  ASSERT_EQ(SetSetting(1096, nullptr, &pd, kSettingText, 24, &p), kSettingOk);
  EXPECT_FALSE(FieldContains(password));
  EXPECT_FALSE(FieldContains(u"s3cret"));
  WCHAR field[33];
  std::memcpy(field, Field(), sizeof field);
  EXPECT_TRUE(LumoIsProtectedText(field, 33));
  EXPECT_EQ(Get(), password);
  // The get hands out a copy, not the field.
  WORD type;
  LONG size;
  const WCHAR* text = nullptr;
  ASSERT_EQ(GetSetting(1096, nullptr, &pd, &type, &size, &text), kSettingOk);
  EXPECT_NE(reinterpret_cast<const BYTE*>(text), Field());
}

TEST_F(AccountPassword, TwelveCharactersFitThirteenDoNot) {
  const std::u16string twelve(12, u'p');
  const WCHAR* p = twelve.c_str();
  ASSERT_EQ(SetSettingChecked(1096, nullptr, &pd, -1, kSettingText, &p), 1);
  EXPECT_EQ(Get(), twelve);
  // Snapshot of the protected form of the twelve characters. The refused set of 13 characters (28
  // bytes) must leave all 66 bytes as they were.
  const std::array<BYTE, 66> before = [&] {
    std::array<BYTE, 66> b;
    std::memcpy(b.data(), Field(), 66);
    return b;
  }();
  const std::u16string thirteen(13, u'q');
  p = thirteen.c_str();
  EXPECT_EQ(SetSetting(1096, nullptr, &pd, kSettingText, 28, &p), kSettingTextTooLong);
  EXPECT_EQ(0, std::memcmp(before.data(), Field(), 66));
}

TEST_F(AccountPassword, EmptyPasswordClearsTheField) {
  const WCHAR* p = u"abcd";
  ASSERT_EQ(SetSetting(1096, nullptr, &pd, kSettingText, 10, &p), kSettingOk);
  p = u"";
  ASSERT_EQ(SetSetting(1096, nullptr, &pd, kSettingText, 2, &p), kSettingOk);
  EXPECT_EQ(Get(), u"");
  for (int i = 0; i < 66; ++i) ASSERT_EQ(Field()[i], 0) << i;
}

TEST_F(AccountPassword, BlockWithClearPasswordIsStillRead) {
  const std::u16string legacy = u"oldpass";
  // Writes around SetSetting, so the field holds plain text that the get must return unchanged.
  std::memcpy(Field(), legacy.c_str(), 2 * legacy.size() + 2);
  EXPECT_EQ(Get(), legacy);
}

TEST_F(AccountPassword, AlteredProtectedFormFailsInsteadOfGivingGarbage) {
  const WCHAR* p = u"abcd1234";
  ASSERT_EQ(SetSetting(1096, nullptr, &pd, kSettingText, 18, &p), kSettingOk);
  // Flips one bit in the eleventh WCHAR of the protected form. The get must then fail and leave
  // the text pointer null.
  Field()[20] ^= 0x01;
  WORD type;
  LONG size;
  const WCHAR* text = nullptr;
  EXPECT_NE(GetSetting(1096, nullptr, &pd, &type, &size, &text), kSettingOk);
  EXPECT_EQ(text, nullptr);
}

}  // namespace
}  // namespace lumo::core
