// Upgrade of a printer's stored PrinterData from an earlier version.
#include "printer_upgrade.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lumo/core/settings.h"
#include "lumo/core/spooler_data.h"
#include "lumo/core/tracked_memory.h"
#include "ui_fixture.h"
#include "win32/registry.h"
#include "win32/spooler.h"

namespace lumo::ui::testing {
namespace {

class PrinterUpgrade : public SamplePrinterTest {
 protected:
  // Stores `bytes` as the PrinterData blob, chunk by chunk, as an earlier driver left it.
  void StoreBlob(const std::vector<BYTE>& bytes) {
    std::u16string sizeName = u"PrinterDataSize";
    DWORD size = static_cast<DWORD>(bytes.size());
    ASSERT_EQ(SetPrinterDataW(printer, sizeName.data(), REG_DWORD, reinterpret_cast<LPBYTE>(&size), 4),
              static_cast<DWORD>(ERROR_SUCCESS));
    for (std::size_t at = 0, k = 1; at < bytes.size(); at += 768, ++k) {
      std::u16string name = u"PrinterData" + std::u16string(1, char16_t(u'0' + k));
      ASSERT_EQ(SetPrinterDataW(printer, name.data(), REG_BINARY, const_cast<BYTE*>(bytes.data() + at),
                                static_cast<DWORD>(std::min<std::size_t>(768, bytes.size() - at))),
                static_cast<DWORD>(ERROR_SUCCESS));
    }
  }

  std::vector<BYTE> StoredBlob() {
    DWORD count = 0;
    BYTE* blob = nullptr;
    if (!core::ReadPrinterDataBlob(printer, &count, core::kBlobPrinterData, 0, &blob, 0)) return {};
    std::vector<BYTE> bytes(blob, blob + count);
    core::TrackedFree(blob);
    return bytes;
  }
};

bool Contains(const std::vector<BYTE>& bytes, const std::u16string& text) {
  const auto* begin = reinterpret_cast<const BYTE*>(text.data());
  return std::search(bytes.begin(), bytes.end(), begin, begin + text.size() * 2) != bytes.end();
}

// An earlier driver stored a shorter block with the password in clear.
TEST_F(PrinterUpgrade, AnOlderShortBlockIsEnlargedAndItsClearPasswordProtected) {
  constexpr WORD kOldSize = 1600;
  std::vector<BYTE> old(kOldSize, 0);
  core::PrinterData fields{};
  fields.size = kOldSize;
  fields.version = 0x1101;
  fields.installedOptionBits = 0x50;
  const std::u16string password = u"legacy1";
  std::memcpy(fields.accountPassword, password.c_str(), (password.size() + 1) * 2);
  std::memcpy(old.data(), &fields, kOldSize);
  ASSERT_NO_FATAL_FAILURE(StoreBlob(old));

  ASSERT_EQ(UpgradePrinterData(printer, database), 1);
  const std::vector<BYTE> stored = StoredBlob();
  ASSERT_EQ(stored.size(), 1732u);
  core::PrinterData upgraded{};
  std::memcpy(&upgraded, stored.data(), stored.size());
  EXPECT_EQ(upgraded.size, 1732);
  EXPECT_EQ(upgraded.version, 0x1102);
  EXPECT_EQ(upgraded.installedOptionBits, 0x50u);
  EXPECT_TRUE(std::all_of(stored.begin() + 1600, stored.end(), [](BYTE b) { return b == 0; }));
  EXPECT_FALSE(Contains(stored, password)) << "the clear password was carried forward";
  WCHAR* clear = nullptr;
  WORD type = 0;
  LONG size = 0;
  ASSERT_EQ(core::GetSetting(1096, nullptr, &upgraded, &type, &size, &clear), core::kSettingOk);
  EXPECT_EQ(std::u16string(clear), password);
}

TEST_F(PrinterUpgrade, ACurrentBlockIsWrittenBackUnchanged) {
  core::PrinterData current{};
  current.size = 1732;
  current.version = 0x1102;
  current.installedOptionBits = 0x12345;
  const WCHAR* text = u"pw";
  ASSERT_EQ(core::SetSetting(1096, nullptr, &current, core::kSettingText, 6, &text), core::kSettingOk);
  std::vector<BYTE> bytes(sizeof current);
  std::memcpy(bytes.data(), &current, sizeof current);
  ASSERT_NO_FATAL_FAILURE(StoreBlob(bytes));
  ASSERT_EQ(UpgradePrinterData(printer, database), 1);
  EXPECT_EQ(StoredBlob(), bytes);
}

TEST_F(PrinterUpgrade, WithoutAStoredBlockTheModelDefaultsAreWritten) {
  ASSERT_EQ(UpgradePrinterData(printer, database), 1);
  const std::vector<BYTE> stored = StoredBlob();
  ASSERT_EQ(stored.size(), 1732u);
  EXPECT_EQ(stored[4] | (stored[5] << 8), 0x1102);
  std::u16string name = u"FontSubTableSize";
  DWORD type = 0, needed = 0, value = 0;
  EXPECT_EQ(GetPrinterDataW(printer, name.data(), &type, reinterpret_cast<LPBYTE>(&value), 4, &needed),
            static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(UpgradePrinterData(nullptr, database), 0);
}

}  // namespace
}  // namespace lumo::ui::testing
