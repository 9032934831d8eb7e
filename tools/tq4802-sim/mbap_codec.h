#pragma once
// Modbus TCP on the simulator's listener: a request is the MBAP header (transaction id,
// protocol id 0, the length of what follows, unit id) and the PDU. The module itself speaks the
// serial form (station, PDU, CRC), so requests are turned into it and answers back. Pure.

#include "tools/tq4802-sim/modbus_crc.h"

#include <cstddef>
#include <optional>

namespace tq4802sim {

inline constexpr std::size_t kMbapHeader = 7;

// The length of the request that bytes begin with, header included: 0 while the header is not
// complete; nullopt when bytes cannot begin a Modbus request (the connection is out of step).
std::optional<std::size_t> mbapRequestLength(const Bytes& bytes);
// A whole request in the serial form: unit id as the station, the PDU, its CRC.
Bytes serialFrameOfMbap(const Bytes& request);
// The module's serial answer to a request, as the Modbus TCP answer to it: the request's
// transaction id, protocol id 0, the length, the station as unit id, the PDU; no CRC.
Bytes mbapOfSerialAnswer(const Bytes& answer, const Bytes& request);

} // namespace tq4802sim
