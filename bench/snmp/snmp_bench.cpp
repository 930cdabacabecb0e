// dvsSnmp beside net-snmp: the same 30-var-bind GetResponse built and parsed by both libraries,
// and synchronous Get round trips to the same private agent.
#include <benchmark/benchmark.h>

// net-snmp's headers expect these first.
#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "snmp_test_support.h"
#include "snmpd_agent.h"

namespace {

using namespace lumo::snmp::testing;

// Compares two SNMP libraries on three tasks: encoding a response, decoding it, and fetching one
// value from a live agent. Both encoders take their names and values from TableOid and ValueText,
// and the three decoders all read the bytes that EncodedResponse makes with our encoder. The
// net-snmp benchmarks call InitNetSnmp before anything else of that library. The round trips share
// the one agent process behind Agent, and the shared setup stays outside the timed loops.
constexpr int kVarBinds = 30;

std::string ValueText(int n) { return TableValue(n); }

// Ours: a Response PDU with 30 OCTET STRING var binds and its v2c target.
struct OurResponse {
  // The type and request id match those in NetSnmpResponse, and rows 1 to 30 are appended in the
  // same order; a change here must be made there too, or the two encoders no longer do the same
  // work.
  OurResponse() {
    pdu.reset(pms_create_pdu(nullptr));
    pdu->set_type(NPmsPdu::eResponse);
    pdu->set_request_id(12345);
    for (int n = 1; n <= kVarBinds; ++n) pdu->append(Oid(TableOid(n).c_str()), Text(ValueText(n).c_str()));
    target.reset(MakeTarget(NPmsTarget::eV2c, "public", 0, 1000, 0, 65507));
  }
  Ptr<IPmsPdu> pdu;
  Ptr<IPmsSnmpTarget> target;
};

// The work sits in the initialiser of a static, so it runs on the first call and later calls cost
// only a check.
void InitNetSnmp() {
  static bool done = [] {
    // The environment and the two flags must be set before init_snmp, which reads its
    // configuration from them.
    setenv("MIBS", "", 1);
    setenv("SNMPCONFPATH", "/nonexistent", 1);
    setenv("SNMP_PERSISTENT_DIR", "/tmp/lumo-snmp-bench", 1);
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DONT_PERSIST_STATE, 1);
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DISABLE_PERSISTENT_LOAD, 1);
    init_snmp("lumo-bench");
    return true;
  }();
  (void)done;
}

// net-snmp: the same PDU.
netsnmp_pdu* NetSnmpResponse() {
  netsnmp_pdu* pdu = snmp_pdu_create(SNMP_MSG_RESPONSE);
  pdu->version = SNMP_VERSION_2c;
  pdu->reqid = 12345;
  // A heap copy, because snmp_free_pdu frees the community string; a literal here would be passed
  // to free.
  pdu->community = reinterpret_cast<u_char*>(strdup("public"));
  pdu->community_len = 6;
  for (int n = 1; n <= kVarBinds; ++n) {
    oid name[MAX_OID_LEN];
    // Goes in as the capacity of name and comes back as the number of parts read, so it has to be
    // reset for every row.
    size_t name_length = MAX_OID_LEN;
    std::string dotted = TableOid(n);
    // The leading dot marks the name as absolute, so that it is not read relative to a prefix.
    dotted.insert(dotted.begin(), '.');
    read_objid(dotted.c_str(), name, &name_length);
    std::string value = ValueText(n);
    // Name and value are copied into the PDU, so both locals may go at the end of the pass.
    snmp_pdu_add_variable(pdu, name, name_length, ASN_OCTET_STR, value.data(), value.size());
  }
  return pdu;
}

netsnmp_session NetSnmpSession() {
  netsnmp_session session;
  snmp_sess_init(&session);
  session.version = SNMP_VERSION_2c;
  // Points at a literal, so the session's owner must not free it.
  session.community = reinterpret_cast<u_char*>(const_cast<char*>("public"));
  session.community_len = 6;
  return session;
}

void BM_Encode_Ours(benchmark::State& state) {
  OurResponse response;
  Ptr<IPmsRawPacket> raw(pms_create_raw_packet(nullptr));
  IPmsSnmpTranslator* translator = pms_get_snmp_translator();
  for (auto _ : state) {
    // The same PDU, target and raw packet serve every pass, so building them is not part of the
    // figure.
    if (translator->encode(response.pdu.get(), response.target.get(), raw.get()) != NPmcResult::eSuccess) {
      state.SkipWithError("encode failed");
      break;
    }
    benchmark::DoNotOptimize(raw->get_data());
  }
  state.counters["bytes"] = raw->get_data_length();
}
BENCHMARK(BM_Encode_Ours);

void BM_Encode_NetSnmp(benchmark::State& state) {
  InitNetSnmp();
  netsnmp_pdu* pdu = NetSnmpResponse();
  netsnmp_session session = NetSnmpSession();
  size_t size = 65536;
  // Must come from malloc: snmp_build may reallocate the buffer when the message does not fit.
  auto* buffer = static_cast<u_char*>(std::malloc(size));
  size_t length = 0;
  for (auto _ : state) {
    // Starts at zero on each pass, because the encoder counts up from it; afterwards it is the
    // length of the message.
    size_t offset = 0;
    size_t buffer_size = size;
    if (snmp_build(&buffer, &buffer_size, &offset, &session, pdu) != 0) {
      state.SkipWithError("snmp_build failed");
      break;
    }
    // Carries a size grown by snmp_build over to the next pass, so that it still matches the
    // buffer.
    size = buffer_size;
    length = offset;
    benchmark::DoNotOptimize(buffer);
  }
  state.counters["bytes"] = static_cast<double>(length);
  std::free(buffer);
  snmp_free_pdu(pdu);
}
BENCHMARK(BM_Encode_NetSnmp);

Bytes EncodedResponse() {
  OurResponse response;
  return Encode(response.pdu.get(), response.target.get());
}

void BM_Decode_Ours_ReusedPdu(benchmark::State& state) {
  Bytes message = EncodedResponse();
  Ptr<IPmsRawPacket> raw(pms_create_raw_packet(nullptr));
  // The buffer is only lent; message is declared before raw and is therefore destroyed after it.
  raw->set_buffer(message.data(), static_cast<std::uint32_t>(message.size()), NPmsRawPacket::eLent);
  Ptr<IPmsPdu> pdu(pms_create_pdu(nullptr));
  Ptr<IPmsSnmpTarget> target(pms_create_snmp_target(0, nullptr));
  IPmsSnmpTranslator* translator = pms_get_snmp_translator();
  for (auto _ : state) {
    if (translator->decode(raw.get(), pdu.get(), target.get(), -1) != NPmcResult::eSuccess) {
      state.SkipWithError("decode failed");
      break;
    }
    benchmark::DoNotOptimize(pdu->get_var_bind_list());
  }
}
BENCHMARK(BM_Decode_Ours_ReusedPdu);

// Creates and destroys a packet inside the loop, so that cost is counted, as it is for net-snmp,
// which also makes a PDU per message.
void BM_Decode_Ours_NewPdu(benchmark::State& state) {
  Bytes message = EncodedResponse();
  Ptr<IPmsRawPacket> raw(pms_create_raw_packet(nullptr));
  raw->set_buffer(message.data(), static_cast<std::uint32_t>(message.size()), NPmsRawPacket::eLent);
  IPmsSnmpTranslator* translator = pms_get_snmp_translator();
  for (auto _ : state) {
    Ptr<IPmsSnmpPacket> packet(pms_create_snmp_packet(nullptr));
    if (translator->decode(raw.get(), packet.get(), 0) != NPmcResult::eSuccess) {
      state.SkipWithError("decode failed");
      break;
    }
    benchmark::DoNotOptimize(packet->get_pdu());
  }
}
BENCHMARK(BM_Decode_Ours_NewPdu);

void BM_Decode_NetSnmp(benchmark::State& state) {
  InitNetSnmp();
  Bytes message = EncodedResponse();
  netsnmp_session session = NetSnmpSession();
  for (auto _ : state) {
    netsnmp_pdu* pdu = snmp_pdu_create(0);
    Bytes copy = message;  // the parser may write into its input
    if (snmp_parse(nullptr, &session, pdu, copy.data(), copy.size()) != 0) {
      state.SkipWithError("snmp_parse failed");
      // The break skips the free at the end of the loop, so this path needs its own.
      snmp_free_pdu(pdu);
      break;
    }
    benchmark::DoNotOptimize(pdu->variables);
    snmp_free_pdu(pdu);
  }
}
BENCHMARK(BM_Decode_NetSnmp);

// One agent for every round-trip benchmark of the run.
SnmpdAgent& Agent() {
  // Both statics are set up on the first call, agent before started. With no benchmark state at
  // hand to report to, a failed start ends the run.
  static SnmpdAgent agent;
  static bool started = agent.Start();
  if (!started) std::abort();
  return agent;
}

void BM_GetRoundTrip_Ours(benchmark::State& state) {
  std::uint16_t port = Agent().port();
  Ptr<IPmsSnmpRequestSession> session(pms_create_snmp_request_session(nullptr));
  Ptr<IPmsSnmpTarget> target(MakeTarget(NPmsTarget::eV2c, "public", port, 1000, 1, 1472));
  for (auto _ : state) {
    Ptr<IPmsPdu> pdu(MakePdu(NPmsPdu::eGetRequest, {"1.3.6.1.2.1.1.1.0"}));
    if (session->request(pdu.get(), target.get()) != NPmcResult::eSuccess) {
      state.SkipWithError("request failed");
      break;
    }
  }
  state.counters["per_second"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GetRoundTrip_Ours)->UseRealTime();

void BM_GetRoundTrip_NetSnmp(benchmark::State& state) {
  InitNetSnmp();
  std::string peer = "udp:127.0.0.1:" + std::to_string(Agent().port());
  netsnmp_session settings = NetSnmpSession();
  // peer must stay alive until snmp_open has copied the settings.
  settings.peername = const_cast<char*>(peer.c_str());
  // In microseconds, so one second.
  settings.timeout = 1000000;
  settings.retries = 1;
  netsnmp_session* session = snmp_open(&settings);
  if (session == nullptr) {
    state.SkipWithError("snmp_open failed");
    return;
  }
  oid name[MAX_OID_LEN];
  size_t name_length = MAX_OID_LEN;
  read_objid(".1.3.6.1.2.1.1.1.0", name, &name_length);
  for (auto _ : state) {
    netsnmp_pdu* pdu = snmp_pdu_create(SNMP_MSG_GET);
    snmp_add_null_var(pdu, name, name_length);
    netsnmp_pdu* response = nullptr;
    // Takes over pdu whether or not it succeeds, which is why only the response is freed here.
    int status = snmp_synch_response(session, pdu, &response);
    if (response != nullptr) snmp_free_pdu(response);
    if (status != STAT_SUCCESS) {
      state.SkipWithError("snmp_synch_response failed");
      break;
    }
  }
  // Reached after a failed request too, since the loop leaves by break and not by return.
  snmp_close(session);
  state.counters["per_second"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GetRoundTrip_NetSnmp)->UseRealTime();

}  // namespace

// Expands to main, so it has to stand outside the unnamed namespace.
BENCHMARK_MAIN();
