// Default builds over variants of the sample model: where the build must fail, where it
// goes on without a default, and where long names are cut to their fields.
#include <cstring>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "lumo/core/setting_table.h"
#include "platform_fixture.h"
#include "settings_test_support.h"

namespace lumo::core {
namespace {

using namespace lumo::core::testing;
using nlohmann::json;

void RemoveList(json& d, WORD setting) {
  auto& lists = d.at("lists");
  for (auto it = lists.begin(); it != lists.end(); ++it) {
    if (JsonSetting(*it) == setting) {
      lists.erase(it);
      return;
    }
  }
  FAIL() << "no list " << setting;
}

json& List(json& d, WORD setting) {
  for (auto& list : d.at("lists")) {
    if (JsonSetting(list) == setting) return list;
  }
  throw std::runtime_error("no list");
}

struct Variant {
  const char* name;
  std::function<void(json&)> change;
  int expectBuilt;
  std::function<void(const SettingBuffers&)> check;
};

class DefaultBuildVariants : public lumo::testing::PlatformTest, public ::testing::WithParamInterface<Variant> {};

TEST_P(DefaultBuildVariants, BuildsOrStopsAsDescribed) {
  const Variant& v = GetParam();
  SetModelDbCountryCode(1);
  json description = SampleDescription();
  v.change(description);
  const std::u16string path = InstallModel(Encode(description));
  OpenDatabase db;
  ASSERT_EQ(db.Open(path), kModelDbOk);
  SettingBuffers b;
  std::u16string deviceName = u"Office Laser";
  if (std::string(v.name) == "LongDeviceName") deviceName = std::u16string(40, u'd');
  EXPECT_EQ(BuildDefaultSettings(db.get(), b.devmode(), b.printerData(), deviceName.c_str()), v.expectBuilt);
  if (v.check) v.check(b);
}

bool PrivatePartIsZero(const SettingBuffers& b) {
  for (std::size_t i = 220; i < 2040; ++i) {
    if (b.dm[i] != 0) return false;
  }
  return true;
}

INSTANTIATE_TEST_SUITE_P(
    Sample, DefaultBuildVariants,
    ::testing::Values(
        Variant{"Unchanged", [](json&) {}, 1, nullptr},
        Variant{"NoPaperSourceList", [](json& d) { RemoveList(d, 264); }, 1,
                [](const SettingBuffers& b) { EXPECT_EQ(b.At<WORD>(true, 318), 0); }},
        Variant{"NoFastPrintLists",
                [](json& d) {
                  RemoveList(d, 1069);
                  RemoveList(d, 1070);
                },
                1,
                [](const SettingBuffers& b) {
                  EXPECT_EQ(b.At<WORD>(false, 1168), 0);
                  EXPECT_EQ(b.At<WORD>(false, 1170), 0);
                  EXPECT_EQ(b.At<DWORD>(true, 1720), 0x71035033u);
                }},
        Variant{"NoTrueTypeModeStopsAtRecord17", [](json& d) { RemoveList(d, 329); }, 0,
                [](const SettingBuffers& b) {
                  EXPECT_EQ(b.At<SHORT>(true, 92), 2);  // 15, before 17, was written
                  EXPECT_EQ(b.At<SHORT>(true, 98), 0);  // 17 was not
                  EXPECT_TRUE(PrivatePartIsZero(b));
                }},
        Variant{"NoPaperList", [](json& d) { RemoveList(d, 8); }, 0,
                [](const SettingBuffers& b) { EXPECT_EQ(b.At<WORD>(true, 102), 0); }},
        Variant{"NoStampFaceList", [](json& d) { RemoveList(d, 360); }, 0,
                [](const SettingBuffers& b) { EXPECT_EQ(b.At<WORD>(true, 1238), 0); }},
        Variant{"NoColorClass", [](json& d) { d["info"]["colorClass"] = 0; }, 0,
                [](const SettingBuffers& b) { EXPECT_EQ(b.At<SHORT>(true, 92), 0); }},
        Variant{"DefaultChoiceZero",
                [](json& d) {
                  json& list = List(d, 7);
                  list.erase("default");
                  list["defaultIndex"] = 0;
                },
                0, [](const SettingBuffers& b) { EXPECT_EQ(b.At<SHORT>(true, 76), 0); }},
        Variant{"LongModelNameIsCut", [](json& d) { d["modelName"] = std::string(40, 'M'); }, 1,
                [](const SettingBuffers& b) { EXPECT_EQ(b.TextAt(true, 224, 32), std::u16string(31, u'M')); }},
        Variant{"LongPaperNameIsCut",
                [](json& d) {
                  for (auto& paper : d.at("papers")) {
                    if (paper.at("id") == 1) paper["name"] = std::string(40, 'L');
                  }
                },
                1, [](const SettingBuffers& b) { EXPECT_EQ(b.TextAt(true, 102, 32), std::u16string(31, u'L')); }},
        Variant{"LongDeviceName", [](json&) {}, 1,
                [](const SettingBuffers& b) { EXPECT_EQ(b.TextAt(true, 0, 32), std::u16string(31, u'd')); }},
        Variant{"StampColorFromCustomColor",
                [](json& d) {
                  json& list = List(d, 400);
                  list["type"] = "u32";
                  list["choices"].push_back({{"name", "Custom"}, {"value", "0xFFFFFFFF"}});
                  list["default"] = "0xFFFFFFFF";
                },
                1,
                [](const SettingBuffers& b) {
                  EXPECT_EQ(b.At<DWORD>(true, 1370), 0x0000FFu);  // 369 from the model default of 370
                  EXPECT_EQ(b.At<DWORD>(true, 1404), 0xFFFFFFu);  // 370's own default is its handler's
                }}),
    [](const auto& info) { return std::string(info.param.name); });

struct CountryCase {
  DWORD country;
  SHORT paper;
  SHORT length;
  SHORT width;
  const char16_t* form;
};

class CountryRule : public lumo::testing::PlatformTest, public ::testing::WithParamInterface<CountryCase> {};

TEST_P(CountryRule, DefaultPaperFollowsTheCountry) {
  const CountryCase c = GetParam();
  SetModelDbCountryCode(c.country);
  OpenDatabase db;
  ASSERT_EQ(db.Open(InstallSampleModel()), kModelDbOk);
  SettingBuffers b;
  ASSERT_EQ(BuildDefaultSettings(db.get(), b.devmode(), b.printerData(), u"P"), 1);
  EXPECT_EQ(b.At<SHORT>(true, 78), c.paper);
  EXPECT_EQ(b.At<SHORT>(true, 80), c.length);
  EXPECT_EQ(b.At<SHORT>(true, 82), c.width);
  EXPECT_EQ(b.TextAt(true, 102, 32), c.form);
  EXPECT_EQ(b.At<WORD>(false, 1176), static_cast<WORD>(c.width));  // custom size 1 starts as the default paper
  EXPECT_EQ(b.At<WORD>(true, 344), 0);                             // 382 keeps the model's default
  SetModelDbCountryCode(1);
}

INSTANTIATE_TEST_SUITE_P(Countries, CountryRule,
                         ::testing::Values(CountryCase{1, 1, 2794, 2159, u"Letter"},
                                           CountryCase{2, 1, 2794, 2159, u"Letter"},
                                           CountryCase{50, 1, 2794, 2159, u"Letter"},
                                           CountryCase{55, 1, 2794, 2159, u"Letter"},
                                           CountryCase{59, 1, 2794, 2159, u"Letter"},
                                           CountryCase{500, 1, 2794, 2159, u"Letter"},
                                           CountryCase{520, 1, 2794, 2159, u"Letter"},
                                           CountryCase{599, 1, 2794, 2159, u"Letter"},
                                           CountryCase{3, 9, 2970, 2100, u"A4"},
                                           CountryCase{49, 9, 2970, 2100, u"A4"},
                                           CountryCase{60, 9, 2970, 2100, u"A4"},
                                           CountryCase{81, 9, 2970, 2100, u"A4"},
                                           CountryCase{600, 9, 2970, 2100, u"A4"}));

TEST(SettingValues, CompareByType) {
  const DWORD high = 0xFFFF;
  const DWORD one = 1;
  EXPECT_EQ(CompareSettingValues(kSettingUInt16, &high, &one), 1);
  EXPECT_EQ(CompareSettingValues(kSettingInt16, &high, &one), -1);
  const DWORD big = 0x80000000u;
  EXPECT_EQ(CompareSettingValues(kSettingUInt32, &big, &one), 1);
  EXPECT_EQ(CompareSettingValues(kSettingInt32, &big, &one), -1);
  EXPECT_EQ(CompareSettingValues(kSettingFlag32, &one, &one), 0);
  EXPECT_EQ(CompareSettingValues(kSettingText, u"abc", u"abd"), -1);
  EXPECT_EQ(CompareSettingValues(kSettingText, u"b", u"abc"), 1);
  EXPECT_EQ(CompareSettingValues(kSettingText, u"same", u"same"), 0);
  EXPECT_EQ(CompareSettingValues(kSettingFloat, &one, &one), 2);
  EXPECT_EQ(CompareSettingValues(kSettingUInt16, nullptr, &one), 2);
  EXPECT_EQ(ReadSettingValue(kSettingInt16, &high), -1);
  EXPECT_EQ(ReadSettingValue(kSettingUInt16, &high), 0xFFFF);
  EXPECT_EQ(ReadSettingValue(kSettingText, &high), 0);
  EXPECT_EQ(ReadSettingValue(kSettingUInt32, nullptr), 0);
  EXPECT_EQ(SettingValueSize(0, kSettingText, -1), 0);
  EXPECT_EQ(SettingValueSize(reinterpret_cast<SettingValue>(u"abc"), kSettingText, -1), 8);
  EXPECT_EQ(SettingValueSize(0, kSettingInt16, 99), 2);
}

TEST(SettingTable, OrderAndDescriptors) {
  const SettingTableEntry* table = GetSettingTable();
  EXPECT_EQ(table[0].id, 1u);
  EXPECT_EQ(table[8].id, 19u);
  EXPECT_EQ(table[kSettingTableSize - 1].id, 1119u);
  int models = 0, constants = 0, handlers = 0;
  for (std::size_t i = 0; i < kSettingTableSize; ++i) {
    if (table[i].descriptor == nullptr) {
      ++models;
    } else if (table[i].descriptor->handler == nullptr) {
      ++constants;
    } else {
      ++handlers;
    }
  }
  EXPECT_EQ(models, 223);
  EXPECT_EQ(constants, 2);
  EXPECT_EQ(handlers, 78);
  for (SettingId id : {20, 21, 326, 328, 357, 448, 511}) EXPECT_EQ(FindSettingEntry(id), nullptr) << id;
  EXPECT_EQ(FindSettingEntry(336)->descriptor, FindSettingEntry(1059)->descriptor);
}

TEST(SettingTable, ChoiceDescriptions) {
  // 330 is a pair of 1 and 0; 12 a range up to the model's copies (without a model: 0).
  ChoiceListHeader header{};
  ChoiceKindReply kindReply{&header};
  SettingHandler pair = FindSettingHandler(330);
  ASSERT_NE(pair, nullptr);
  ASSERT_EQ(pair(nullptr, kRequestChoiceKind, 330, &kindReply), 1);
  EXPECT_EQ(header.kind, kChoicePair);
  EXPECT_EQ(header.count, 2);
  const WCHAR* text = nullptr;
  const void* value = nullptr;
  ChoiceReply choice{nullptr, &text, &value, 0, 1};
  ASSERT_EQ(pair(nullptr, kRequestChoice, 330, &choice), 1);
  EXPECT_EQ(choice.type, kSettingFlag32);
  EXPECT_EQ(ReadSettingValue(kSettingFlag32, value), 0);
  choice.n = 2;
  EXPECT_EQ(pair(nullptr, kRequestChoice, 330, &choice), 0);

  SettingHandler texts = FindSettingHandler(431);
  ASSERT_EQ(texts(nullptr, kRequestChoiceKind, 431, &kindReply), 1);
  EXPECT_EQ(header.kind, kChoiceText);
  EXPECT_EQ(header.count, 3);
  choice.n = 1;
  ASSERT_EQ(texts(nullptr, kRequestChoice, 431, &choice), 1);
  EXPECT_EQ(ReadSettingValue(kSettingUInt32, value), 4);
  choice.n = 2;
  ASSERT_EQ(texts(nullptr, kRequestChoice, 431, &choice), 1);
  EXPECT_EQ(choice.type, kSettingText);
  EXPECT_EQ(std::u16string(text), u"");
}

}  // namespace
}  // namespace lumo::core
