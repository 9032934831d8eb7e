// What a device server sends, arbitrary, through the network port's Telnet decoder and option
// negotiation, and any text as a network port address: no crash, no sanitizer report; the data
// is the same however the stream is cut into chunks, escaping it again and decoding gives it
// back, and the negotiation answers each request with one option command at most.

#include "fuzz/require.h"
#include "platform/network_port_address.h"
#include "platform/telnet_com_port.h"

#include <cstddef>
#include <cstdint>

using fuzzing::Require;
using namespace platform::telnet;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const char* bytes = reinterpret_cast<const char*>(data);
    QByteArray whole;
    std::vector<Event> wholeEvents;
    Decoder().feed(bytes, size, whole, wholeEvents);

    // Cut after every byte: the same data and the same events.
    Decoder cut;
    QByteArray pieces;
    std::vector<Event> pieceEvents;
    for (std::size_t i = 0; i < size; ++i)
        cut.feed(bytes + i, 1, pieces, pieceEvents);
    Require(pieces == whole);
    Require(pieceEvents.size() == wholeEvents.size());

    QByteArray again;
    std::vector<Event> none;
    const QByteArray escaped =
        escapeData(whole.constData(), static_cast<std::size_t>(whole.size()));
    Decoder().feed(escaped.constData(), static_cast<std::size_t>(escaped.size()), again, none);
    Require(again == whole && none.empty());

    Negotiation n;
    n.start();
    for (const Event& e : wholeEvents)
        if (e.kind == Event::Kind::Option) {
            const qsizetype answer = n.answer(e.verb, e.option).size();
            Require(answer == 0 || answer == 3); // at most one option command
        }

    const auto parsed =
        platform::parseNetworkPortAddress(QString::fromUtf8(bytes, static_cast<qsizetype>(size)));
    Require(parsed.address.has_value() == parsed.problem.isEmpty());
    if (parsed.address)
        Require(parsed.address->port > 0 && !parsed.address->host.isEmpty());
    return 0;
}
