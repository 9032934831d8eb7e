#include "linkterm/datapath/receive_delivery.h"

#include "linkterm/datapath/area_text.h"
#include "linkterm/datapath/byte_counter.h"
#include "linkterm/datapath/capture_seam.h"
#include "linkterm/datapath/receive_display.h"
#include "linkterm/shell/controls.h"
#include "platform/ui_bridge.h"

#include <QWidget>

namespace linkterm {

const ReceiveChannel& SerialReceiveChannel() {
    static const ReceiveChannel c{1011, 1056, 1147, 1057, SerialRecvCount, SerialCaptureFile};
    return c;
}

const ReceiveChannel& NetReceiveChannel() {
    static const ReceiveChannel c{1018, 1060, 1145, 1061, NetRecvCount, NetCaptureFile};
    return c;
}

void ShowReceived(const ReceiveChannel& channel, const char* bytes, int count) {
    auto* area = dynamic_cast<AreaText*>(Control(channel.areaId));
    ZeroMarkList* marks = ZeroMarksOf(channel.areaId);
    if (area && marks)
        ShowReceivedIn(*area, *marks, IsControlChecked(channel.hexBox), bytes, count);
}

namespace {

void showUnlessStopped(const ReceiveChannel& channel, const char* bytes, int count) {
    if (!IsControlChecked(channel.stopBox))
        ShowReceived(channel, bytes, count);
}

} // namespace

void DeliverReceived(const ReceiveChannel& channel, const char* bytes, int count) {
    ByteCounter& counter = channel.receivedCounter();
    counter.add(static_cast<std::uint32_t>(count));
    // The capture writes the file here, on the receive thread; the window only shows the count.
    if (CaptureReceived(bytes, count, channel.captureSlot())) {
        ShowCounterSoon(counter);
        return;
    }
    platform::runOnUiThread([&] {
        ShowCounter(counter);
        showUnlessStopped(channel, bytes, count);
    });
}

} // namespace linkterm
