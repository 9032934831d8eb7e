/*
 * Keeps one tick per receive view item in memory and carries each change to the menu action, the
 * display setters and both receive areas. A menu command flips the tick through apply and then
 * saves it, while the start step runs the same apply on the stored values and writes nothing back.
 * The frame gap is a number, not a tick, so it has its own load, prompt and setter.
 */
#include "linkterm/channels/receive_view_options.h"

#include "linkterm/areas/byte_area.h"
#include "linkterm/channels/receive_delivery.h"
#include "linkterm/shell/controls.h"
#include "linkterm/shell/dispatch.h"

#include "platform/settings_store.h"

#include <QAction>
#include <QHash>
#include <QInputDialog>
#include <QWidget>

namespace linkterm {

namespace {

const QString kApp = QStringLiteral("linkterm");
const QString kSection = QStringLiteral("ReceiveView");
const QString kFrameGapKey = QStringLiteral("FrameGapMs");
constexpr int kMaxFrameGapMs = 60'000;

QHash<int, bool>& ticked() {
    static QHash<int, bool> options;
    return options;
}

// Records the tick first, so ReceiveViewOption answers correctly even when the dialog or the
// action is not there. Saving is left to the caller.
void apply(int item, bool on) {
    ticked()[item] = on;
    if (QWidget* dialog = MainDialog())
        if (auto* action = dialog->findChild<QAction*>(QString::number(item)))
            action->setChecked(on);
    if (item == kShowSentItem)
        SetShowsSent(on);
    if (item == kSplitFramesItem)
        SetSplitsFrames(on);
    if (item == kShowStampsItem)
        SetShowsStamps(on);
    for (int id : {1011, 1018}) {
        // The cast gives null for an absent control or one of another type, and that id is then
        // skipped.
        auto* area = qobject_cast<ByteArea*>(Control(id));
        if (area && item == kKeepPlaceItem)
            area->setKeepPlaceWhenScrolledUp(on);
        if (area && item == kShowStampsItem)
            area->setShowStamps(on);
    }
}

void save(const QString& key, const QString& value) {
    platform::saveSetting(kApp, kSection, key, value);
}

// A kept gap outside 0..kMaxFrameGapMs (or not a number) is automatic.
int loadFrameGap() {
    bool ok = false;
    const int ms = platform::loadSetting(kApp, kSection, kFrameGapKey).toInt(&ok);
    return ok && ms >= 0 && ms <= kMaxFrameGapMs ? ms : 0;
}

void askFrameGap() {
    bool ok = false;
    const int ms = QInputDialog::getInt(MainDialog(), QStringLiteral("分帧间隔"),
                                        QStringLiteral("分帧间隔(ms，0为自动)："),
                                        FrameGapSetting(), 0, kMaxFrameGapMs, 1, &ok);
    // Cancelling leaves ok false, so the gap in use and the stored one both stay.
    if (ok)
        SetFrameGap(ms);
}

} // namespace

bool ReceiveViewOption(int item) {
    return ticked().value(item, false);
}

void SetFrameGap(int ms) {
    SetFrameGapSetting(ms);
    // Saves the value read back from the setting, not ms, so the file holds what is in force.
    save(kFrameGapKey, QString::number(FrameGapSetting()));
}

void RestoreReceiveViewDefaults() {
    for (const ReceiveViewItem& item : ReceiveViewItems()) {
        apply(item.id, false);
        save(item.settingKey, QStringLiteral("0"));
    }
    SetFrameGap(0);
}

void RegisterReceiveViewOptions() {
    RegisterStartStep([] {
        for (const ReceiveViewItem& item : ReceiveViewItems())
            apply(item.id,
                  platform::loadSetting(kApp, kSection, item.settingKey) == QStringLiteral("1"));
        SetFrameGapSetting(loadFrameGap());
    });
    RegisterCommand(kFrameGapItem, [](int, int) { askFrameGap(); });
    for (const ReceiveViewItem& item : ReceiveViewItems())
        RegisterCommand(item.id, [item](int, int) {
            // The new state comes from the recorded tick, not from the action's own check mark.
            const bool on = !ReceiveViewOption(item.id);
            apply(item.id, on);
            save(item.settingKey, on ? QStringLiteral("1") : QStringLiteral("0"));
        });
}

} // namespace linkterm
