#include "linkterm/datapath/byte_counter.h"

#include "linkterm/shell/controls.h"

#include <QString>

namespace linkterm {

ByteCounter& SerialRecvCount() {
    static ByteCounter c(1074);
    return c;
}
ByteCounter& SerialSentCount() {
    static ByteCounter c(1077);
    return c;
}
ByteCounter& NetRecvCount() {
    static ByteCounter c(1075);
    return c;
}
ByteCounter& NetSentCount() {
    static ByteCounter c(1076);
    return c;
}

void ShowCounter(const ByteCounter& counter) {
    SetControlText(counter.controlId(), QString::number(counter.value()));
}

void AddAndShow(ByteCounter& counter, std::uint32_t count) {
    counter.add(count);
    ShowCounter(counter);
}

void ResetSerialCounters() {
    SerialSentCount().reset();
    SerialRecvCount().reset();
    ShowCounter(SerialSentCount());
    ShowCounter(SerialRecvCount());
}

void ResetNetCounters() {
    NetSentCount().reset();
    NetRecvCount().reset();
    ShowCounter(NetSentCount());
    ShowCounter(NetRecvCount());
}

} // namespace linkterm
