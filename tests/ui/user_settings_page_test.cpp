// The saved-settings page of the document sheet, driven through the operator as a person would:
// the model's defaults always there, the sheet's settings saved under a name, an entry applied,
// edited and deleted, a damaged stored DEVMODE refused, and failures of the store shown.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "page_ids.h"
#include "sheet_person.h"
#include "user_settings_store.h"
#include "win32/registry.h"

namespace lumo::ui::testing {
namespace {

constexpr char16_t kSavedTab[] = u"Saved Settings";
constexpr WORD kPagesPerSheet = 263;

std::u16string MessageText(int index) {
  WCHAR text[512] = {};
  LumoGetMessageBox(index, nullptr, 0, text, 512, nullptr, nullptr);
  return text;
}

LRESULT Rows(HWND window) { return SendMessageW(Control(window, IDC_SAVED_LIST), LB_GETCOUNT, 0, 0); }

class SavedSettingsPageTest : public SheetJobTest {
 protected:
  void SetUp() override {
    SheetJobTest::SetUp();
    if (HasFatalFailure()) return;
    WCHAR directory[MAX_PATH] = {};
    DWORD needed = 0;
    GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(directory), sizeof directory, &needed);
    resources_ = LoadLibraryW((std::u16string(directory) + u"\\3\\LUMORES.DLL").c_str());
    ASSERT_NE(resources_, nullptr);
    ASSERT_TRUE(GetUserSettingKeyPath(resources_, Devmode(), &keyPath_));
  }
  void TearDown() override {
    LumoFailRegistryWrites(LUMO_REGISTRY_NO_FAILURE, 0);
    LumoSetMessageBoxAnswers(nullptr, 0);
    if (resources_ != nullptr) FreeLibrary(resources_);
    SheetJobTest::TearDown();
  }

  // The store as an earlier session left it: the read-only defaults, then entries of the job's
  // DEVMODE, each with its own pages per sheet.
  void Store(const std::vector<std::pair<std::u16string, LONG>>& entries) {
    UserSettingsList list;
    auto add = [&](const std::u16string& name, DWORD readOnly) {
      auto entry = std::make_unique<UserSettingEntry>();
      std::memset(entry.get(), 0, sizeof *entry);
      name.copy(entry->name, kUserSettingNameChars - 1);
      entry->readOnly = readOnly;
      std::memcpy(entry->devmode, devmode.data(), sizeof entry->devmode);
      entry->devmodeBytes = sizeof entry->devmode;
      list.entries.push_back(std::move(entry));
    };
    add(u"Printer defaults", 1);
    const std::vector<BYTE> kept = devmode;
    for (const auto& [name, pages] : entries) {
      Set(kPagesPerSheet, static_cast<DWORD>(pages));
      add(name, 0);
    }
    devmode = kept;
    ASSERT_TRUE(SaveUserSettings(keyPath_, list));
  }

  std::vector<std::u16string> StoredNames() {
    UserSettingsList list;
    LoadUserSettings(keyPath_, &list);
    std::vector<std::u16string> names;
    for (const auto& entry : list.entries) names.emplace_back(entry->name);
    return names;
  }

  void Answer(std::vector<int> answers) {
    answers_ = std::move(answers);
    LumoSetMessageBoxAnswers(answers_.data(), static_cast<int>(answers_.size()));
  }

  HMODULE resources_ = nullptr;
  std::u16string keyPath_;
  std::vector<int> answers_;
};

TEST_F(SavedSettingsPageTest, AFreshModelHasItsDefaultsAndTheirSummary) {
  Person person;
  person.TabNamed(kSavedTab)
      .See([](HWND sheet) {
        EXPECT_EQ(Rows(sheet), 1);
        EXPECT_FALSE(IsWindowEnabled(Control(sheet, IDC_SAVED_DELETE))) << "the defaults cannot be deleted";
        EXPECT_FALSE(IsWindowEnabled(Control(sheet, IDC_SAVED_EDIT)));
        HWND tree = Control(sheet, IDC_SAVED_SUMMARY);
        EXPECT_GT(SendMessageW(tree, TVM_GETCOUNT, 0, 0), 50);
      })
      .Press(IDCANCEL);
  EXPECT_EQ(DocumentSheet(), IDCANCEL);
  EXPECT_TRUE(person.done());
  EXPECT_EQ(StoredNames(), (std::vector<std::u16string>{u"Printer defaults"}));
}

TEST_F(SavedSettingsPageTest, TheSheetsSettingsAreSavedUnderANameAndShownAsCurrent) {
  Person person;
  person.TabNamed(kSavedTab)
      .Click(IDC_SAVED_ADD)
      .Type(IDC_SAVED_NAME_CHOICE, u"Draft")
      .Type(IDC_SAVED_COMMENT, u"For proofs")
      .Click(IDC_DIALOG_OK)
      .See([](HWND sheet) {
        HWND list = Control(sheet, IDC_SAVED_LIST);
        EXPECT_EQ(Rows(sheet), 2);
        WCHAR name[40] = {};
        SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(SendMessageW(list, LB_GETCURSEL, 0, 0)),
                     reinterpret_cast<LPARAM>(name));
        EXPECT_EQ(std::u16string(name), u"Draft") << "the entry that equals the sheet's settings";
        WCHAR comment[64] = {};
        GetWindowTextW(Control(sheet, IDC_SAVED_ENTRY_COMMENT), comment, 64);
        EXPECT_EQ(std::u16string(comment), u"For proofs");
      })
      .Press(IDOK);
  ASSERT_EQ(DocumentSheet(), IDOK);
  EXPECT_TRUE(person.done());
  EXPECT_EQ(StoredNames(), (std::vector<std::u16string>{u"Printer defaults", u"Draft"}));
}

TEST_F(SavedSettingsPageTest, AnAppliedEntryBecomesTheDocumentsSettings) {
  ASSERT_NO_FATAL_FAILURE(Store({{u"Four up", 3}}));
  Answer({IDYES});
  Person person;
  person.TabNamed(kSavedTab).Row(IDC_SAVED_LIST, 1).Click(IDC_SAVED_APPLY).Press(IDOK);
  ASSERT_EQ(DocumentSheet(), IDOK);
  EXPECT_TRUE(person.done());
  ASSERT_EQ(LumoMessageBoxCount(), 1);
  EXPECT_NE(MessageText(0).find(u"Four up"), std::u16string::npos);
  EXPECT_EQ(Get(kPagesPerSheet), 3);
}

// A whole stored DEVMODE comes in as an application's would, through the checks of its values:
// 5,000 copies, more than the model prints, are not taken, while the entry's other settings are.
TEST_F(SavedSettingsPageTest, AnAppliedEntryHoldsOnlyValuesOfTheModel) {
  constexpr WORD kCopies = 12;
  Set(kCopies, 5000);
  ASSERT_NO_FATAL_FAILURE(Store({{u"Too many", 3}}));
  Set(kCopies, 2);
  Answer({IDYES});
  Person person;
  person.TabNamed(kSavedTab).Row(IDC_SAVED_LIST, 1).Click(IDC_SAVED_APPLY).Press(IDOK);
  ASSERT_EQ(DocumentSheet(), IDOK);
  EXPECT_TRUE(person.done());
  EXPECT_EQ(Get(kPagesPerSheet), 3);
  EXPECT_EQ(Get(kCopies), 1) << "the model's default";
}

// A stored DEVMODE cut short is no DEVMODE of this driver: Apply refuses it and says so.
TEST_F(SavedSettingsPageTest, ADamagedStoredDevmodeIsRefused) {
  ASSERT_NO_FATAL_FAILURE(Store({{u"Broken", 3}}));
  HKEY entry = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, (keyPath_ + u"\\flag02").c_str(), 0, KEY_ALL_ACCESS, &entry),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(entry, u"DevMode", 0, REG_BINARY, devmode.data(), 300), ERROR_SUCCESS);
  RegCloseKey(entry);
  Answer({IDYES, IDOK});
  Person person;
  person.TabNamed(kSavedTab).Row(IDC_SAVED_LIST, 1).Click(IDC_SAVED_APPLY).Press(IDOK);
  ASSERT_EQ(DocumentSheet(), IDOK);
  EXPECT_TRUE(person.done());
  ASSERT_EQ(LumoMessageBoxCount(), 2);
  EXPECT_NE(MessageText(1).find(u"damaged"), std::u16string::npos) << std::string(MessageText(1).begin(),
                                                                                    MessageText(1).end());
  EXPECT_EQ(Get(kPagesPerSheet), 0) << "the document keeps its own settings";
}

TEST_F(SavedSettingsPageTest, AnEntryIsRenamedAndDeleted) {
  ASSERT_NO_FATAL_FAILURE(Store({{u"Old", 1}, {u"Other", 2}}));
  Answer({IDYES});
  Person person;
  person.TabNamed(kSavedTab)
      .Row(IDC_SAVED_LIST, 1)
      .Click(IDC_SAVED_EDIT)
      .Type(IDC_SAVED_NAME, u"Renamed")
      .Click(IDC_DIALOG_OK)
      .Row(IDC_SAVED_LIST, 2)
      .Click(IDC_SAVED_DELETE)
      .See([](HWND sheet) { EXPECT_EQ(Rows(sheet), 2); })
      .Press(IDOK);
  ASSERT_EQ(DocumentSheet(), IDOK);
  EXPECT_TRUE(person.done());
  EXPECT_EQ(StoredNames(), (std::vector<std::u16string>{u"Printer defaults", u"Renamed"}));
}

// A name another entry has is refused by the edit dialog, which stays open.
TEST_F(SavedSettingsPageTest, TheEditDialogRefusesATakenName) {
  ASSERT_NO_FATAL_FAILURE(Store({{u"Mine", 1}, {u"Yours", 2}}));
  Answer({IDOK});
  Person person;
  person.TabNamed(kSavedTab)
      .Row(IDC_SAVED_LIST, 1)
      .Click(IDC_SAVED_EDIT)
      .Type(IDC_SAVED_NAME, u"Yours")
      .Click(IDC_DIALOG_OK)
      .See([](HWND dialog) { EXPECT_NE(GetDlgItem(dialog, IDC_SAVED_NAME), nullptr) << "still the dialog"; })
      .Click(IDC_DIALOG_CANCEL)
      .Press(IDCANCEL);
  EXPECT_EQ(DocumentSheet(), IDCANCEL);
  EXPECT_TRUE(person.done());
  EXPECT_EQ(LumoMessageBoxCount(), 1);
  EXPECT_EQ(StoredNames(), (std::vector<std::u16string>{u"Printer defaults", u"Mine", u"Yours"}));
}

// A store that cannot be written is told, and the page shows what the store holds: a deletion
// that fails stops at once, a save that fails leaves out the entry it could not store.
TEST_F(SavedSettingsPageTest, FailuresOfTheStoreAreShownAndThePageShowsWhatIsStored) {
  ASSERT_NO_FATAL_FAILURE(Store({{u"Kept", 1}}));
  Answer({IDYES, IDOK, IDOK});
  Person person;
  person.TabNamed(kSavedTab)
      .Then([](HWND) {
        LumoFailRegistryWrites(0, ERROR_ACCESS_DENIED);
        return true;
      })
      .Row(IDC_SAVED_LIST, 1)
      .Click(IDC_SAVED_DELETE)
      .See([](HWND sheet) { EXPECT_EQ(Rows(sheet), 2) << "nothing was deleted"; })
      .Click(IDC_SAVED_ADD)
      .Type(IDC_SAVED_NAME_CHOICE, u"Lost")
      .Click(IDC_DIALOG_OK)
      .See([](HWND sheet) { EXPECT_EQ(Rows(sheet), 2) << "the entry that could not be stored is not shown"; })
      .Press(IDCANCEL);
  EXPECT_EQ(DocumentSheet(), IDCANCEL);
  EXPECT_TRUE(person.done());
  LumoFailRegistryWrites(LUMO_REGISTRY_NO_FAILURE, 0);
  ASSERT_EQ(LumoMessageBoxCount(), 3);
  EXPECT_NE(MessageText(1).find(u"could not be deleted"), std::u16string::npos);
  EXPECT_NE(MessageText(2).find(u"could not be stored"), std::u16string::npos);
  EXPECT_EQ(StoredNames(), (std::vector<std::u16string>{u"Printer defaults", u"Kept"}));
}

}  // namespace
}  // namespace lumo::ui::testing
