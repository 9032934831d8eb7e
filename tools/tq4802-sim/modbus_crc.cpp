/*
 * Works out the checksum bit by bit, without a table, for frames to be sent and frames received.
 */
#include "tools/tq4802-sim/modbus_crc.h"

namespace tq4802sim {

std::uint16_t crc16Modbus(const std::uint8_t* data, std::size_t n) {
    std::uint16_t crc = 0xFFFF;
    for (std::size_t i = 0; i < n; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001)
                            : static_cast<std::uint16_t>(crc >> 1);
    }
    return crc;
}

Bytes withCrc(Bytes bytes) {
    const std::uint16_t crc = crc16Modbus(bytes.data(), bytes.size());
    bytes.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(crc >> 8));
    return bytes;
}

bool crcIsRight(const Bytes& frame) {
    // The shortest frame is station, function code and two CRC bytes; the test also keeps size() -
    // 2 from wrapping below zero.
    if (frame.size() < 4)
        return false;
    const std::uint16_t crc = crc16Modbus(frame.data(), frame.size() - 2);
    return frame[frame.size() - 2] == (crc & 0xFF) && frame[frame.size() - 1] == (crc >> 8);
}

} // namespace tq4802sim
