// libFuzzer target: any datagram through the BER decoder, whole and in peek mode.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "dvs/snmp.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A copy of exactly the input, so that any read past it is caught.
  std::vector<std::uint8_t> bytes(data, data + size);
  IPmsSnmpTranslator* translator = pms_get_snmp_translator();
  IPmsRawPacket* raw = pms_create_raw_packet(nullptr);
  raw->set_buffer(bytes.data(), static_cast<std::uint32_t>(bytes.size()), NPmsRawPacket::eLent);
  IPmsSnmpPacket* packet = pms_create_snmp_packet(nullptr);
  if (translator->decode(raw, packet, NPmsTarget::eCommunity) == NPmcResult::eSuccess) {
    // What decodes must encode again.
    packet->get_target()->set_max_message_size(65507);
    IPmsRawPacket* out = pms_create_raw_packet(nullptr);
    translator->encode(packet, out);
    out->release();
  }
  std::int32_t status = 0, id = 0, type = 0;
  translator->peek(raw, &status, &id, NPmsTarget::eCommunity, &type);
  packet->release();
  raw->release();
  return 0;
}
