#include "tools/tq4802ctl/modbus_tcp_frame.h"

#include <QRegularExpression>

namespace tq4802ctl {

namespace {
const QLatin1String kScheme("modbus-tcp://");

Bilingual Malformed(const QString& text) {
    return Bilingual{QStringLiteral("\"%1\" is not modbus-tcp://HOST or modbus-tcp://HOST:PORT"),
                     QStringLiteral("\"%1\" 不是 modbus-tcp://主机 或 modbus-tcp://主机:端口")}
        .arg(text);
}
} // namespace

QString ModbusTcpAddress::Url() const {
    const QString shownHost = host.contains(QLatin1Char(':')) ? u'[' + host + u']' : host;
    return kScheme + shownHost + u':' + QString::number(port);
}

bool IsModbusTcpUrl(const QString& text) {
    return text.startsWith(kScheme, Qt::CaseInsensitive);
}

std::variant<ModbusTcpAddress, Bilingual> ParseModbusTcpUrl(const QString& text) {
    if (!IsModbusTcpUrl(text))
        return Malformed(text);
    // A bracketed IPv6 address, or a name or IPv4 address without ':', then an optional port.
    static const QRegularExpression form(
        QStringLiteral("^(?:\\[([0-9A-Fa-f:.]+)\\]|([A-Za-z0-9._-]+))(?::([0-9]{1,5}))?/?$"));
    const auto match = form.match(text.mid(kScheme.size()));
    if (!match.hasMatch())
        return Malformed(text);
    ModbusTcpAddress address;
    address.host = match.captured(1).isEmpty() ? match.captured(2) : match.captured(1);
    if (match.hasCaptured(3) && !match.captured(3).isEmpty()) {
        const int port = match.captured(3).toInt();
        if (port < 1 || port > 65535)
            return Malformed(text);
        address.port = static_cast<std::uint16_t>(port);
    }
    return address;
}

ByteArray MbapRequest(const ByteArray& serialFrame, std::uint16_t transactionId) {
    // Station and PDU; the last two bytes are the serial line's CRC, which TCP does not carry.
    const std::size_t unitAndPdu = serialFrame.size() >= 3 ? serialFrame.size() - 2 : 0;
    ByteArray adu;
    adu.reserve(6 + unitAndPdu);
    for (const unsigned field : {unsigned{transactionId}, 0u, static_cast<unsigned>(unitAndPdu)}) {
        adu.push_back(static_cast<std::uint8_t>(field >> 8));
        adu.push_back(static_cast<std::uint8_t>(field & 0xFF));
    }
    for (std::size_t i = 0; i < unitAndPdu; ++i)
        adu.push_back(serialFrame[i]);
    return adu;
}

std::optional<std::size_t> MbapAnswerLength(const ByteArray& bytes) {
    if (bytes.size() < kMbapHeaderLength)
        return 0;
    if (bytes[2] != 0 || bytes[3] != 0)
        return std::nullopt;                                          // protocol id 0 is Modbus
    const std::size_t length = std::size_t{bytes[4]} << 8 | bytes[5]; // unit id and PDU
    if (length < 2 || length > 1 + kMaxModbusTcpPdu)
        return std::nullopt;
    return 6 + length;
}

std::uint16_t MbapTransactionId(const ByteArray& answer) {
    return answer.size() < 2 ? 0 : static_cast<std::uint16_t>(answer[0] << 8 | answer[1]);
}

ByteArray SerialFormOf(const ByteArray& answer) {
    if (answer.size() <= 6)
        return {};
    ByteArray frame(answer.begin() + 6, answer.end());
    std::uint8_t low = 0;
    std::uint8_t high = 0;
    thermocfg::GetCRC(frame, static_cast<std::int16_t>(frame.size()), low, high);
    frame.push_back(low); // low order byte of the CRC first, as on the line
    frame.push_back(high);
    return frame;
}

} // namespace tq4802ctl
