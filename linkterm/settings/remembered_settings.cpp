#include "linkterm/settings/remembered_settings.h"

#include "linkterm/channels/framing_commands.h"
#include "linkterm/channels/receive_view_options.h"
#include "linkterm/channels/send_controls.h"
#include "linkterm/datapath/area_text.h"
#include "linkterm/datapath/send_framing.h"
#include "linkterm/datapath/sender.h"
#include "linkterm/datapath/zero_marks.h"
#include "linkterm/net/net_channel.h"
#include "linkterm/net/net_settings.h"
#include "linkterm/serial/serial_channel.h"
#include "linkterm/serial/serial_line_control.h"
#include "linkterm/shell/controls.h"
#include "linkterm/shell/dispatch.h"
#include "linkterm/shell/send_tools_menu.h"
#include "platform/settings_store.h"

#include <QComboBox>
#include <QHostAddress>
#include <QRegularExpression>

#include <functional>
#include <vector>

namespace linkterm {

namespace {

const QString kApp = QStringLiteral("linkterm");
constexpr int kSerialStatus = 1174;

// One remembered setting: where the file keeps it, how it is read from the window and put
// back, and its starting value (empty: what the window's own start leaves there).
struct Field {
    const char* section;
    const char* key;
    std::function<QString()> read;
    std::function<void(const QString&)> apply;
    QString startValue;
    bool content = false; // what an area holds: kept, but not a setting to reset
};

QString flag(bool on) {
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// A list keeps the text of its entry; a text no entry has leaves the list as it is.
Field listField(const char* section, const char* key, int id, const char* start,
                std::function<void()> changed = {}) {
    return {section, key, [id] { return GetControlText(id); },
            [id, changed](const QString& text) {
                auto* list = qobject_cast<QComboBox*>(Control(id));
                const int index = list && !text.isEmpty() ? list->findText(text) : -1;
                if (index < 0 || index == list->currentIndex())
                    return;
                list->setCurrentIndex(index);
                if (changed)
                    changed();
            },
            QString::fromUtf8(start)};
}

// A box is "1" or "0"; a change goes through the dispatch, as a click does, so that what
// depends on the box (a conversion of its area, the random port's field) follows it.
Field boxField(const char* section, const char* key, int id) {
    return {section, key, [id] { return flag(IsControlChecked(id)); },
            [id](const QString& value) {
                if (value != QLatin1String("1") && value != QLatin1String("0"))
                    return;
                const bool on = value == QLatin1String("1");
                if (on == IsControlChecked(id) || !IsControlEnabled(id))
                    return;
                SetControlChecked(id, on);
                MainDialogProc(id, kBnClicked);
            },
            QStringLiteral("0")};
}

// Digits, as many as the field reads (an interval or a port).
Field digitsField(const char* section, const char* key, int id, const char* start) {
    return {section, key, [id] { return GetControlText(id); },
            [id](const QString& text) {
                static const QRegularExpression digits(QStringLiteral("^[0-9]{1,7}$"));
                if (digits.match(text).hasMatch())
                    SetControlText(id, text);
            },
            QString::fromUtf8(start)};
}

// A send area keeps the bytes it stands for, as hexadecimal digits (every byte value
// survives); they are put back as text, with its zero bytes marked, before the area's
// "16进制" box turns them into hexadecimal text again.
Field sendAreaField(const char* section, const SendControls& c) {
    return {section,
            "SendArea",
            [c] {
                const auto* area = dynamic_cast<AreaText*>(Control(c.area));
                if (!area || IsControlChecked(c.sendFileBox))
                    return QString();
                return QString::fromLatin1(
                    BuildSendData(area->bytes(), IsControlChecked(c.hexBox), ZeroMarksOf(c.area))
                        .toHex());
            },
            [c](const QString& value) {
                auto* area = dynamic_cast<AreaText*>(Control(c.area));
                ZeroMarkList* marks = ZeroMarksOf(c.area);
                static const QRegularExpression hexDigits(QStringLiteral("^([0-9a-f]{2})*$"));
                if (!area || !marks || IsControlChecked(c.hexBox) ||
                    !hexDigits.match(value).hasMatch())
                    return;
                QByteArray bytes = QByteArray::fromHex(value.toLatin1()).left(area->textLimit());
                ClearZeroMarks(*marks);
                for (qsizetype i = 0; i < bytes.size(); ++i)
                    if (bytes[i] == '\0') {
                        bytes[i] = '\x07';
                        AppendZeroMark(*marks, static_cast<std::uint32_t>(i));
                    }
                area->clear();
                area->append(bytes);
            },
            QString(),
            true};
}

Field checksumField(const char* section, int areaId, const FramingMenuItems& items) {
    return {section, "Checksum", [areaId] { return checksumName(SendFramingOf(areaId).checksum); },
            [areaId, items](const QString& name) {
                if (const auto c = checksumFromName(name)) {
                    SendFraming f = SendFramingOf(areaId);
                    f.checksum = *c;
                    ApplySendFraming(areaId, items, f);
                }
            },
            checksumName(SendChecksum::None)};
}

Field newLineField(const char* section, int areaId, const FramingMenuItems& items) {
    return {section, "NewLinePlacement",
            [areaId] { return newLineName(SendFramingOf(areaId).newLine); },
            [areaId, items](const QString& name) {
                if (const auto n = newLineFromName(name)) {
                    SendFraming f = SendFramingOf(areaId);
                    f.newLine = *n;
                    ApplySendFraming(areaId, items, f);
                }
            },
            newLineName(NewLinePlacement::CrLfBefore)};
}

Field outputLineField(const char* key, bool rts) {
    return {"SerialLine", key, [rts] { return flag(rts ? RtsWanted() : DtrWanted()); },
            [rts](const QString& value) {
                if (value != QLatin1String("1") && value != QLatin1String("0"))
                    return;
                const bool on = value == QLatin1String("1");
                ApplyOutputLines(rts ? on : RtsWanted(), rts ? DtrWanted() : on);
            },
            QStringLiteral("1")};
}

// In the order in which they are put back: a role before its ports, an adapter before the
// target it proposes, a local port before the random box, an area before its "16进制".
const std::vector<Field>& fields() {
    static const std::vector<Field> table = [] {
        const SendControls& s = SerialSendControls();
        const SendControls& n = NetSendControls();
        std::vector<Field> t = {
            listField("Serial", "Port", 1007, ""),
            listField("Serial", "BaudRate", 1015, "115200"),
            listField("Serial", "DataBits", 1014, "8 bit"),
            listField("Serial", "Parity", 1016, "NONE"),
            listField("Serial", "StopBits", 1005, "1 bit"),
            digitsField("SerialSend", "Interval", s.interval, "500"),
            boxField("SerialSend", "ReceiveHex", 1056),
            boxField("SerialSend", "NewLine", s.newLineBox),
            sendAreaField("SerialSend", s),
            boxField("SerialSend", "SendHex", s.hexBox),
            checksumField("SerialSend", s.area, kSerialFramingItems),
            newLineField("SerialSend", s.area, kSerialFramingItems),
            outputLineField("RTS", true),
            outputLineField("DTR", false),

            listField("Network", "Protocol", kProtocolList, "TCP Server", ApplyProtocolChoice),
            listField("Network", "Adapter", kAdapterList, "", ShowAdapter),
        };
        // The target the adapter proposes is the starting one.
        t.push_back({"Network", "TargetIP", [] { return GetControlText(kTargetIp); },
                     [](const QString& text) {
                         QHostAddress a;
                         if (text.isEmpty())
                             ShowAdapter();
                         else if (a.setAddress(text) &&
                                  a.protocol() == QAbstractSocket::IPv4Protocol)
                             SetControlText(kTargetIp, text);
                     },
                     QString()});
        for (Field f :
             {digitsField("Network", "TargetPort", kTargetPortEdit, "8800"),
              digitsField("Network", "LocalPort", kLocalPortEdit, "8800"),
              boxField("Network", "RandomPort", kRandomPortBox),
              digitsField("NetworkSend", "Interval", n.interval, "500"),
              boxField("NetworkSend", "ReceiveHex", 1060),
              boxField("NetworkSend", "NewLine", n.newLineBox), sendAreaField("NetworkSend", n),
              boxField("NetworkSend", "SendHex", n.hexBox),
              checksumField("NetworkSend", n.area, kNetFramingItems),
              newLineField("NetworkSend", n.area, kNetFramingItems)})
            t.push_back(std::move(f));
        return t;
    }();
    return table;
}

std::pair<QString, QString> keyOf(const Field& f) {
    return {QString::fromLatin1(f.section), QString::fromLatin1(f.key)};
}

// The settings as they were put back at start: the close keeps them only when they changed.
SettingsMap& startSnapshot() {
    static SettingsMap snapshot;
    return snapshot;
}

SettingsMap loadFile() {
    SettingsMap m;
    for (const Field& f : fields()) {
        const auto [section, key] = keyOf(f);
        const QString value = platform::loadSetting(kApp, section, key, QStringLiteral("\x01"));
        if (value != QStringLiteral("\x01"))
            m[{section, key}] = value;
    }
    return m;
}

void restoreAtStart() {
    if (platform::settingsFileState(kApp) == platform::SettingsFileState::Damaged) {
        SetControlText(kSerialStatus, DamagedSettingsStatus());
    } else {
        ApplyWindowSettings(loadFile());
    }
    startSnapshot() = ReadWindowSettings();
}

void keepAtClose() {
    const SettingsMap now = ReadWindowSettings();
    if (now == startSnapshot())
        return; // nothing changed: a damaged file stays as it is until the user changes a setting
    std::vector<platform::SettingValue> values;
    for (const auto& [key, value] : now)
        values.push_back({key.first, key.second, value});
    platform::saveSettings(kApp, values);
    startSnapshot() = now;
}

} // namespace

SettingsMap ReadWindowSettings() {
    SettingsMap m;
    for (const Field& f : fields())
        m[keyOf(f)] = f.read();
    return m;
}

void ApplyWindowSettings(const SettingsMap& settings) {
    for (const Field& f : fields())
        if (const auto it = settings.find(keyOf(f)); it != settings.end())
            f.apply(it->second);
}

void RestoreDefaultSettings() {
    RestoreReceiveViewDefaults();
    for (const Field& f : fields()) {
        if (f.content)
            continue;
        // The settings of an open port or role stay as the port and role have them.
        const QLatin1String section(f.section);
        if ((SerialPortIsOpen() && section == QLatin1String("Serial")) ||
            (NetIsActive() && section == QLatin1String("Network")))
            continue;
        if (!f.startValue.isEmpty()) {
            f.apply(f.startValue);
        } else if (QLatin1String(f.key) == QLatin1String("Port")) {
            SetListSelection(1007, 0);
        } else if (QLatin1String(f.key) == QLatin1String("Adapter")) {
            SetListSelection(kAdapterList, 0);
            ShowAdapter();
        } else {
            f.apply(QString()); // the target the adapter proposes
        }
    }
}

QString DamagedSettingsStatus() {
    return QStringLiteral("串口状态：未打开（设置已损坏，用默认设置）");
}

void RegisterRememberedSettings() {
    RegisterStartStep(restoreAtStart);
    RegisterCloseStep(keepAtClose);
    RegisterCommand(kRestoreDefaultsMenuItem, [](int, int) { RestoreDefaultSettings(); });
}

} // namespace linkterm
