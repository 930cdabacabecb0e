// The manual search's dialogs, driven through the platform's operator as a person would: the
// searching method, the search by broadcast over two agents, the search by address, and what
// each dialog refuses.
#include "manual_search.h"

#include <array>
#include <functional>
#include <algorithm>
#include <map>
#include <memory>
#include <ostream>

#include <gtest/gtest.h>

#include "auto_search.h"
#include "manual_search_dialogs.h"
#include "probe_fixture.h"
#include "resources/probe_ids.h"
#include "win32/testing.h"
#include "win32/user.h"

namespace lumo::probe::testing {
namespace {

constexpr char kAgent[] = "127.0.0.2";
constexpr char kSecondAgent[] = "127.0.0.3";
constexpr char kSegmentBroadcast[] = "127.0.0.255";
constexpr char16_t kRequest[] = u"C:\\WINDOWS\\Temp\\AC130000-TEST.TXT";
constexpr char16_t kReply[] = u"C:\\WINDOWS\\Temp\\AC130000-TEST.DAT";
constexpr char16_t kMethod[] = u"Printer Searching Method";
constexpr char16_t kBroadcast[] = u"Search by Broadcast";
constexpr char16_t kAddress[] = u"Search by Network Address";

// A person following a script: for each dialog (by caption) what to do on each visit.
class Person {
 public:
  using Step = std::function<BOOL(HWND window, int visit)>;
  void On(const std::u16string& caption, Step step) { steps_[caption] = std::move(step); }
  BOOL Act(HWND window) {
    const std::u16string caption = WindowText(window);
    const auto it = steps_.find(caption);
    if (it == steps_.end()) return FALSE;
    return it->second(window, visits_[caption]++);
  }
  int Visits(const std::u16string& caption) { return visits_[caption]; }

 private:
  std::map<std::u16string, Step> steps_;
  std::map<std::u16string, int> visits_;
};

std::vector<std::u16string> ListLines(HWND dialog, int id) {
  const HWND list = GetDlgItem(dialog, id);
  std::vector<std::u16string> lines;
  const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    WCHAR text[256] = {};
    SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    lines.emplace_back(text);
  }
  return lines;
}

void SetText(HWND dialog, int id, const char16_t* text) { SetDlgItemTextW(dialog, id, text); }

class ManualSearchTest : public ProbeTest {
 protected:
  void SetUp() override {
    ProbeTest::SetUp();
    port = FreePortOn({kAgent, kSecondAgent, kSegmentBroadcast});
    ASSERT_NE(port, 0);
    PrinterProfile first;
    first.stapler = true;
    ASSERT_TRUE(agent.Start(kAgent, port, first)) << agent.log();
    PrinterProfile other;
    other.sysObjectId = kOtherModel;
    other.descr = "Lumo LP 1200";
    ASSERT_TRUE(otherAgent.Start(kSecondAgent, port, other)) << otherAgent.log();
    relay = std::make_unique<BroadcastRelay>(kSegmentBroadcast, port, std::vector<std::string>{kAgent, kSecondAgent});
    WritePluginSettings(port, 300, 0, kSegmentBroadcast);
    state.ghInstance = ProbeResources();
    state.programDirectory = programFolder;
    state.lpszFileName = kRequest;
    state.lpSysObjectID = kFirstModelLong;
    state.szPrinterName = u"Lumo LX 5200";
    state.keys = {"QNVOptionTypeOFinisherStaple", "QNVOptionTypeITrayHCF"};
    WriteHostFile(kRequest, "the request");
    ASSERT_TRUE(state.hPlugin.Init(programFolder));
    operator_ = std::make_unique<ProbeOperator>([this](HWND window) { return person.Act(window); });
  }

  void ChooseMethod(bool broadcast) {
    person.On(kMethod, [broadcast](HWND dialog, int) {
      ClickChild(dialog, broadcast ? IDC_METHOD_BROADCAST : IDC_METHOD_ADDRESS);
      ClickChild(dialog, IDOK);
      return TRUE;
    });
  }

  void AnswerBoxes(std::initializer_list<int> answers) {
    const std::vector<int> list(answers);
    LumoSetMessageBoxAnswers(list.data(), static_cast<int>(list.size()));
  }

  std::u16string BoxText(int index) {
    WCHAR text[512] = {};
    WCHAR caption[128] = {};
    LumoGetMessageBox(index, caption, 128, text, 512, nullptr, nullptr);
    return std::u16string(caption) + u": " + text;
  }

  std::uint16_t port = 0;
  PrinterAgent agent;
  PrinterAgent otherAgent;
  std::unique_ptr<BroadcastRelay> relay;
  ProbeState state;
  Person person;
  std::unique_ptr<ProbeOperator> operator_;
};

TEST_F(ManualSearchTest, ABroadcastListsTheLauncherFamilyAndTheChosenPrinterIsAcquired) {
  ChooseMethod(true);
  std::vector<std::u16string> listed;
  person.On(kBroadcast, [&](HWND dialog, int visit) {
    if (visit == 0) return ClickChild(dialog, IDC_BROADCAST_SEARCH) ? TRUE : FALSE;
    if (visit == 1) {
      listed = ListLines(dialog, IDC_BROADCAST_TCPIP_LIST);
      LumoChooseRow(GetDlgItem(dialog, IDC_BROADCAST_TCPIP_LIST), 0);
      return ClickChild(dialog, IDOK) ? TRUE : FALSE;
    }
    return ClickChild(dialog, IDCANCEL) ? TRUE : FALSE;
  });
  EXPECT_EQ(RunManualSearch(state), kStatusSuccess);
  EXPECT_EQ(listed, std::vector<std::u16string>{u"127.0.0.2      Lumo LX 5200"});
  EXPECT_EQ(ReadHostFile(kReply), "127.0.0.2\n10");
  EXPECT_EQ(LumoMessageBoxCount(), 0);
}

TEST_F(ManualSearchTest, ShiftAndCtrlHeldListEveryPrinterThatAnswers) {
  LumoSetKeyState(VK_SHIFT, TRUE, FALSE);
  LumoSetKeyState(VK_CONTROL, TRUE, FALSE);
  ChooseMethod(true);
  std::vector<std::u16string> listed;
  person.On(kBroadcast, [&](HWND dialog, int visit) {
    if (visit == 0) return ClickChild(dialog, IDC_BROADCAST_SEARCH) ? TRUE : FALSE;
    listed = ListLines(dialog, IDC_BROADCAST_TCPIP_LIST);
    return ClickChild(dialog, IDCANCEL) ? TRUE : FALSE;
  });
  EXPECT_EQ(RunManualSearch(state), kStatusCancelled);
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<std::u16string>{u"127.0.0.2      Lumo LX 5200", u"127.0.0.3      Lumo LP 1200"}));
}

TEST_F(ManualSearchTest, OkWithoutASelectedPrinterShowsTheHintAndSearchesNothing) {
  ChooseMethod(true);
  AnswerBoxes({IDOK});
  person.On(kBroadcast, [&](HWND dialog, int visit) {
    return ClickChild(dialog, visit == 0 ? IDOK : IDCANCEL) ? TRUE : FALSE;
  });
  EXPECT_EQ(RunManualSearch(state), kStatusCancelled);
  ASSERT_EQ(LumoMessageBoxCount(), 1);
  EXPECT_EQ(BoxText(0), u"Auto Configuration: To retrieve configuration information, please select a printer.");
}

TEST_F(ManualSearchTest, AnIpxBroadcastIsACommunicationError) {
  ChooseMethod(true);
  AnswerBoxes({IDOK});
  // Each visit acts once: a click is input the dialog handles after the visit.
  person.On(kBroadcast, [&](HWND dialog, int visit) {
    if (visit == 0) return ClickChild(dialog, IDC_BROADCAST_IPX) ? TRUE : FALSE;
    if (visit == 1) {
      EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, IDC_BROADCAST_IPX_LIST)));
      EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, IDC_BROADCAST_TCPIP_LIST)));
      return ClickChild(dialog, IDC_BROADCAST_SEARCH) ? TRUE : FALSE;
    }
    return ClickChild(dialog, IDCANCEL) ? TRUE : FALSE;
  });
  EXPECT_EQ(RunManualSearch(state), kStatusCancelled);
  ASSERT_EQ(LumoMessageBoxCount(), 1);
  EXPECT_EQ(BoxText(0), u"Searching for a Printer: Communication error. The operation cannot continue.");
  // The protocol chosen is remembered for the next opening.
  EXPECT_EQ(state.memory.broadcastProtocol, 1);
}

TEST_F(ManualSearchTest, AUserDefinedBroadcastAddressIsSearchedAndANumberAbove255IsRefusedWhileTyping) {
  ChooseMethod(true);
  std::vector<std::u16string> listed;
  std::u16string afterTyping;
  person.On(kBroadcast, [&](HWND dialog, int visit) {
    switch (visit) {
      case 0:
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_BROADCAST_NUMBER1)));
        return ClickChild(dialog, IDC_BROADCAST_USER_DEFINED) ? TRUE : FALSE;
      case 1:
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDC_BROADCAST_NUMBER1)));
        SetText(dialog, IDC_BROADCAST_NUMBER4, u"");
        SetFocus(GetDlgItem(dialog, IDC_BROADCAST_NUMBER4));
        return LumoTypeText(u"300");
      case 2:
        afterTyping = ItemText(dialog, IDC_BROADCAST_NUMBER4);
        SetText(dialog, IDC_BROADCAST_NUMBER1, u"127");
        SetText(dialog, IDC_BROADCAST_NUMBER2, u"0");
        SetText(dialog, IDC_BROADCAST_NUMBER3, u"0");
        SetText(dialog, IDC_BROADCAST_NUMBER4, u"255");
        return ClickChild(dialog, IDC_BROADCAST_SEARCH) ? TRUE : FALSE;
      case 3:
        listed = ListLines(dialog, IDC_BROADCAST_TCPIP_LIST);
        [[fallthrough]];
      default:
        return ClickChild(dialog, IDCANCEL) ? TRUE : FALSE;
    }
  });
  EXPECT_EQ(RunManualSearch(state), kStatusCancelled);
  EXPECT_EQ(afterTyping, u"30");
  EXPECT_EQ(listed, std::vector<std::u16string>{u"127.0.0.2      Lumo LX 5200"});
  EXPECT_EQ(state.memory.broadcastNumbers[0], u"127");
  EXPECT_TRUE(state.memory.userDefined);
}

// Each search dialog and where it keeps its four address numbers.
struct KeptNumbers {
  const char* name;
  bool broadcast;
  const char16_t* caption;
  int firstField;
  std::array<std::u16string, 4> ManualSearchMemory::*kept;
};

void PrintTo(const KeptNumbers& c, std::ostream* os) { *os << c.name; }

class KeptAddressNumbers : public ManualSearchTest, public ::testing::WithParamInterface<KeptNumbers> {};

// The numbers kept from the last opening are all shown again: setting the first field must not
// put the other fields' empty texts into what is kept before they are shown.
TEST_P(KeptAddressNumbers, AreShownAgainWhole) {
  const KeptNumbers c = GetParam();
  ChooseMethod(c.broadcast);
  state.memory.userDefined = true;
  state.memory.*c.kept = {u"10", u"1", u"2", u"255"};
  std::vector<std::u16string> shown;
  person.On(c.caption, [&](HWND dialog, int) {
    for (int i = 0; i < 4; ++i) shown.push_back(ItemText(dialog, c.firstField + i));
    return ClickChild(dialog, IDCANCEL) ? TRUE : FALSE;
  });
  EXPECT_EQ(RunManualSearch(state), kStatusCancelled);
  EXPECT_EQ(shown, (std::vector<std::u16string>{u"10", u"1", u"2", u"255"}));
  EXPECT_EQ((state.memory.*c.kept)[3], u"255");
}

INSTANTIATE_TEST_SUITE_P(Dialogs, KeptAddressNumbers,
                         ::testing::Values(KeptNumbers{"Broadcast", true, kBroadcast, IDC_BROADCAST_NUMBER1,
                                                       &ManualSearchMemory::broadcastNumbers},
                                           KeptNumbers{"Address", false, kAddress, IDC_ADDRESS_NUMBER1,
                                                       &ManualSearchMemory::addressNumbers}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ManualSearchTest, AnAddressSearchAcquiresThePrinterAtTheTypedAddress) {
  ChooseMethod(false);
  person.On(kAddress, [&](HWND dialog, int visit) {
    if (visit > 0) return ClickChild(dialog, IDCANCEL) ? TRUE : FALSE;
    SetText(dialog, IDC_ADDRESS_NUMBER1, u"127");
    SetText(dialog, IDC_ADDRESS_NUMBER2, u"000");
    SetText(dialog, IDC_ADDRESS_NUMBER3, u"0");
    SetText(dialog, IDC_ADDRESS_NUMBER4, u"2");
    return ClickChild(dialog, IDOK) ? TRUE : FALSE;
  });
  EXPECT_EQ(RunManualSearch(state), kStatusSuccess);
  EXPECT_EQ(ReadHostFile(kReply), "127.0.0.2\n10");
}

TEST_F(ManualSearchTest, APrinterOfAnotherModelAtTheTypedAddressIsRefused) {
  ChooseMethod(false);
  AnswerBoxes({IDOK});
  person.On(kAddress, [&](HWND dialog, int visit) {
    if (visit > 0) return ClickChild(dialog, IDCANCEL) ? TRUE : FALSE;
    SetText(dialog, IDC_ADDRESS_NUMBER1, u"127");
    SetText(dialog, IDC_ADDRESS_NUMBER2, u"0");
    SetText(dialog, IDC_ADDRESS_NUMBER3, u"0");
    SetText(dialog, IDC_ADDRESS_NUMBER4, u"3");
    return ClickChild(dialog, IDOK) ? TRUE : FALSE;
  });
  EXPECT_EQ(RunManualSearch(state), kStatusCancelled);
  ASSERT_EQ(LumoMessageBoxCount(), 1);
  EXPECT_EQ(BoxText(0), u"Search by Network Address: The specified network printer is not a Lumo LX 5200 printer.");
  EXPECT_FALSE(HostFileExists(kReply));
}

struct InvalidAddress {
  bool ipx;
  const char16_t* fields[4];
};

class InvalidAddresses : public ManualSearchTest, public ::testing::WithParamInterface<InvalidAddress> {};

TEST_P(InvalidAddresses, AreRefusedWithoutSearching) {
  ChooseMethod(false);
  AnswerBoxes({IDOK});
  person.On(kAddress, [&](HWND dialog, int visit) {
    if (visit > 0) return ClickChild(dialog, IDCANCEL) ? TRUE : FALSE;
    if (GetParam().ipx) {
      ClickChild(dialog, IDC_ADDRESS_IPX);
      SetText(dialog, IDC_ADDRESS_IPX_NETWORK, GetParam().fields[0]);
      SetText(dialog, IDC_ADDRESS_IPX_NODE, GetParam().fields[1]);
    } else {
      for (int i = 0; i < 4; ++i) SetText(dialog, IDC_ADDRESS_NUMBER1 + i, GetParam().fields[i]);
    }
    return ClickChild(dialog, IDOK) ? TRUE : FALSE;
  });
  EXPECT_EQ(RunManualSearch(state), kStatusCancelled);
  ASSERT_EQ(LumoMessageBoxCount(), 1);
  EXPECT_EQ(BoxText(0), u"Network Address: Invalid network address.");
}

INSTANTIATE_TEST_SUITE_P(
    Fields, InvalidAddresses,
    ::testing::Values(InvalidAddress{false, {u"127", u"", u"0", u"2"}},
                      InvalidAddress{false, {u"127", u"0", u"x", u"2"}},
                      InvalidAddress{false, {u"127", u"0", u"0", u"256"}},
                      InvalidAddress{true, {u"0000a0b0", u"00c0d0e0f0a", nullptr, nullptr}},   // node of 11
                      InvalidAddress{true, {u"0000a0b0", u"00c0d0e0f0ag", nullptr, nullptr}},  // a "g"
                      InvalidAddress{true, {u"0000a0b", u"00c0d0e0f0a1", nullptr, nullptr}}));

TEST_F(ManualSearchTest, TheIpxFieldsTakeOnlyHexadecimalDigitsInLowerCase) {
  ChooseMethod(false);
  std::u16string typed;
  person.On(kAddress, [&](HWND dialog, int visit) {
    if (visit == 0) return ClickChild(dialog, IDC_ADDRESS_IPX) ? TRUE : FALSE;
    if (visit == 1) {
      SetFocus(GetDlgItem(dialog, IDC_ADDRESS_IPX_NODE));
      return LumoTypeText(u"Ab-G1 f");
    }
    typed = ItemText(dialog, IDC_ADDRESS_IPX_NODE);
    return ClickChild(dialog, IDCANCEL) ? TRUE : FALSE;
  });
  EXPECT_EQ(RunManualSearch(state), kStatusCancelled);
  EXPECT_EQ(typed, u"ab1f");
}

TEST_F(ManualSearchTest, InAddressOnlyModeNeitherDialogOffersIpx) {
  state.wADCEWS = true;
  bool broadcastIpx = true, addressIpx = true;
  person.On(kMethod, [&](HWND dialog, int visit) {
    ClickChild(dialog, visit == 0 ? IDC_METHOD_BROADCAST : IDC_METHOD_ADDRESS);
    return ClickChild(dialog, visit < 2 ? IDOK : IDCANCEL) ? TRUE : FALSE;
  });
  person.On(kBroadcast, [&](HWND dialog, int) {
    broadcastIpx = IsWindowEnabled(GetDlgItem(dialog, IDC_BROADCAST_IPX));
    return ClickChild(dialog, IDC_BACK) ? TRUE : FALSE;
  });
  person.On(kAddress, [&](HWND dialog, int) {
    addressIpx = IsWindowEnabled(GetDlgItem(dialog, IDC_ADDRESS_IPX)) ||
                 IsWindowEnabled(GetDlgItem(dialog, IDC_ADDRESS_IPX_NODE));
    return ClickChild(dialog, IDCANCEL) ? TRUE : FALSE;
  });
  EXPECT_EQ(RunManualSearch(state), kStatusCancelled);
  EXPECT_FALSE(broadcastIpx);
  EXPECT_FALSE(addressIpx);
  // Back led to the method dialog again.
  EXPECT_EQ(person.Visits(kMethod), 2);
}

TEST_F(ManualSearchTest, AcceptingTheOfferAfterAFailedAutomaticSearchAnswersTheRequest) {
  AnswerBoxes({IDYES});
  ChooseMethod(false);
  person.On(kAddress, [&](HWND dialog, int visit) {
    if (visit > 0) return ClickChild(dialog, IDCANCEL) ? TRUE : FALSE;
    const char16_t* numbers[] = {u"127", u"0", u"0", u"2"};
    for (int i = 0; i < 4; ++i) SetText(dialog, IDC_ADDRESS_NUMBER1 + i, numbers[i]);
    return ClickChild(dialog, IDOK) ? TRUE : FALSE;
  });
  state.hPlugin.Release();
  ProbeRequest request;
  request.port = "IP_127.0.0.4";  // nobody there
  request.sysObjectId = kFirstModelLong;
  request.keys = state.keys;
  EXPECT_TRUE(ADCAutoSearch(state, request));
  EXPECT_EQ(ReadHostFile(kReply), "127.0.0.2\n10");
}

}  // namespace
}  // namespace lumo::probe::testing
