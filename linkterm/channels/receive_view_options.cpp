#include "linkterm/channels/receive_view_options.h"

#include "linkterm/areas/byte_area.h"
#include "linkterm/channels/receive_delivery.h"
#include "linkterm/shell/controls.h"
#include "linkterm/shell/dispatch.h"

#include "platform/settings_store.h"

#include <QAction>
#include <QHash>
#include <QWidget>

namespace linkterm {

namespace {

const QString kApp = QStringLiteral("linkterm");
const QString kSection = QStringLiteral("ReceiveView");

QHash<int, bool>& ticked() {
    static QHash<int, bool> options;
    return options;
}

void apply(int item, bool on) {
    ticked()[item] = on;
    if (QWidget* dialog = MainDialog())
        if (auto* action = dialog->findChild<QAction*>(QString::number(item)))
            action->setChecked(on);
    if (item == kShowSentItem)
        SetShowsSent(on);
    if (item == kKeepPlaceItem)
        for (int id : {1011, 1018})
            if (auto* area = qobject_cast<ByteArea*>(Control(id)))
                area->setKeepPlaceWhenScrolledUp(on);
}

} // namespace

bool ReceiveViewOption(int item) {
    return ticked().value(item, false);
}

void RegisterReceiveViewOptions() {
    RegisterStartStep([] {
        for (const ReceiveViewItem& item : ReceiveViewItems())
            apply(item.id,
                  platform::loadSetting(kApp, kSection, item.settingKey) == QStringLiteral("1"));
    });
    for (const ReceiveViewItem& item : ReceiveViewItems())
        RegisterCommand(item.id, [item](int, int) {
            const bool on = !ReceiveViewOption(item.id);
            apply(item.id, on);
            platform::saveSetting(kApp, kSection, item.settingKey,
                                  on ? QStringLiteral("1") : QStringLiteral("0"));
        });
}

} // namespace linkterm
