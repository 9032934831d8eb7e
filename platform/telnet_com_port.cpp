/*
 * Builds and takes apart the byte stream of a Telnet link that carries a serial line. Outgoing
 * data and command values are escaped here, while the Decoder, a state machine that keeps its
 * place between calls, separates incoming data from events. Option events are meant for
 * Negotiation::answer, which returns the bytes to send back or nothing. Negotiation::start has to
 * come first, because it marks the requests whose answers need no reply.
 */
#include "platform/telnet_com_port.h"

namespace platform::telnet {

QByteArray escapeData(const char* data, std::size_t len) {
    QByteArray out;
    out.reserve(static_cast<qsizetype>(len + len / 64 + 8));
    const char* run = data;
    for (std::size_t i = 0; i < len; ++i)
        if (static_cast<std::uint8_t>(data[i]) == kIac) {
            out.append(run, data + i + 1 - run);
            out.append(static_cast<char>(kIac));
            run = data + i + 1;
        }
    out.append(run, data + len - run);
    return out;
}

// Turns a partial send back into a count of data bytes. For A, 255, B and sent 2, the wire count
// goes 1, then 3, so the result is 1: only half of the doubled IAC has gone.
std::size_t dataBytesCarried(const char* data, std::size_t len, std::size_t sent) {
    std::size_t wire = 0;
    for (std::size_t i = 0; i < len; ++i) {
        wire += static_cast<std::uint8_t>(data[i]) == kIac ? 2 : 1;
        if (wire > sent)
            return i;
    }
    return len;
}

QByteArray optionCommand(std::uint8_t verb, std::uint8_t option) {
    QByteArray out;
    out.append(static_cast<char>(kIac));
    out.append(static_cast<char>(verb));
    out.append(static_cast<char>(option));
    return out;
}

// An undoubled 255 in the value would be read as the start of a command. Command 1 with 115200
// gives 255 250 44 1 0 1 194 0 255 240.
QByteArray comPortCommand(std::uint8_t command, const QByteArray& value) {
    QByteArray out;
    out.append(static_cast<char>(kIac));
    out.append(static_cast<char>(kSb));
    out.append(static_cast<char>(kOptionComPort));
    out.append(static_cast<char>(command));
    out.append(escapeData(value.constData(), static_cast<std::size_t>(value.size())));
    out.append(static_cast<char>(kIac));
    out.append(static_cast<char>(kSe));
    return out;
}

QByteArray baudRateValue(std::uint32_t rate) {
    QByteArray v(4, '\0');
    for (int i = 0; i < 4; ++i)
        v[i] = static_cast<char>((rate >> (24 - 8 * i)) & 0xFF);
    return v;
}

std::optional<std::uint32_t> baudRateOf(const QByteArray& value) {
    if (value.size() != 4)
        return std::nullopt;
    std::uint32_t rate = 0;
    // The cast to unsigned matters where char is signed: byte 0xC2 would otherwise extend to
    // 0xFFFFFFC2 and overwrite the higher bytes of the rate.
    for (char c : value)
        rate = (rate << 8) | static_cast<std::uint8_t>(c);
    return rate;
}

void Decoder::feed(const char* bytes, std::size_t len, QByteArray& data,
                   std::vector<Event>& events) {
    const char* run = nullptr; // start of a stretch of plain data, appended in one piece
    auto flush = [&](const char* end) {
        if (run)
            data.append(run, end - run);
        run = nullptr;
    };
    for (std::size_t i = 0; i < len; ++i) {
        const std::uint8_t b = static_cast<std::uint8_t>(bytes[i]);
        switch (state_) {
        case State::Data:
            if (b == kIac) {
                flush(bytes + i);
                state_ = State::Command;
            } else if (!run) {
                run = bytes + i;
            }
            break;
        case State::Command:
            if (b == kIac) {
                // The first IAC already flushed the run, so this single 255 lands in its right
                // place, and the next data byte opens a new run.
                data.append(static_cast<char>(kIac));
                state_ = State::Data;
            } else if (b == kWill || b == kWont || b == kDo || b == kDont) {
                verb_ = b;
                state_ = State::Option;
            } else if (b == kSb) {
                state_ = State::SubOption;
            } else {
                state_ = State::Data; // NOP, GA, a stray SE, ...
            }
            break;
        case State::Option:
            events.push_back(Event{Event::Kind::Option, verb_, b, {}});
            state_ = State::Data;
            break;
        case State::SubOption:
            sub_ = Event{Event::Kind::SubNegotiation, 0, b, {}};
            state_ = State::SubData;
            break;
        // Past the limit bytes are dropped, but the state still waits for IAC SE, so the rest of a
        // long value never leaks into the data.
        case State::SubData:
            if (b == kIac)
                state_ = State::SubIac;
            else if (static_cast<std::size_t>(sub_.payload.size()) < kMaxSubNegotiation)
                sub_.payload.append(static_cast<char>(b));
            break;
        case State::SubIac:
            if (b == kSe) {
                events.push_back(std::move(sub_));
                sub_ = Event{};
                state_ = State::Data;
            } else {
                // IAC IAC is a 255 of the value; any other command inside is dropped.
                if (b == kIac && static_cast<std::size_t>(sub_.payload.size()) < kMaxSubNegotiation)
                    sub_.payload.append(static_cast<char>(kIac));
                state_ = State::SubData;
            }
            break;
        }
    }
    // run points into the caller's buffer and cannot outlive this call, unlike the state.
    flush(bytes + len);
}

bool Negotiation::wanted(std::uint8_t option, bool ours) {
    if (option == kOptionBinary || option == kOptionSuppressGoAhead)
        return true;
    // The COM port option is wanted in one direction only: a server's WILL 44 is answered with
    // DONT 44.
    return ours && option == kOptionComPort;
}

QByteArray Negotiation::start() {
    us_[kOptionComPort].asked = true;
    us_[kOptionBinary].asked = true;
    him_[kOptionBinary].asked = true;
    return optionCommand(kWill, kOptionComPort) + optionCommand(kWill, kOptionBinary) +
           optionCommand(kDo, kOptionBinary);
}

// DO and DONT speak of this side's options, WILL and WONT of the server's. After start, DO 44 only
// settles our request and returns nothing; a later DONT 44 switches the option off, marks it
// refused and returns WONT 44. The option indexes 256 entries, so each byte value has its own.
QByteArray Negotiation::answer(std::uint8_t verb, std::uint8_t option) {
    const bool ours = verb == kDo || verb == kDont;
    const bool enable = verb == kDo || verb == kWill;
    Side& side = ours ? us_[option] : him_[option];
    const std::uint8_t yes = ours ? kWill : kDo;
    const std::uint8_t no = ours ? kWont : kDont;
    if (side.asked) { // the answer to our own request: nothing more to say
        side.asked = false;
        side.on = enable;
        if (ours && option == kOptionComPort && !enable)
            comPortRefused_ = true;
        return {};
    }
    // A request for the state already in force gets no reply, which is what stops acknowledgement
    // loops.
    if (side.on == enable)
        return {};
    if (enable && !wanted(option, ours))
        return optionCommand(no, option);
    side.on = enable;
    if (ours && option == kOptionComPort && !enable)
        comPortRefused_ = true;
    return optionCommand(enable ? yes : no, option);
}

} // namespace platform::telnet
