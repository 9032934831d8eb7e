#pragma once
// The main window's fields as the command builders and the answer decoder see them: a snapshot
// of the inputs, and the updates that a command or an answer makes to the display.

#include <QColor>
#include <QString>

#include <cstdint>
#include <vector>

namespace thermocfg {

// Fields that commands blank and answers fill, by their window names.
enum class Field {
    CH1,
    resistance,
    NtcTemp,
    random_ID,
    just1,
    Array_Rp,
    Array_Bx,
    fhGPRSaddr,
    Array_type_CH1,
    CH_EN,
    bt,
    usart_stop,
    usart_PS,
    IOIN1,
    IOIN2,
    IOIN3,
    IOIN4,
};

// One change to one field: a text, a list selection (-1 = none) or an indicator colour.
struct FieldUpdate {
    enum class Kind { Text, ListIndex, Colour };
    Field field;
    Kind kind;
    QString text;
    int index = -1;
    QColor colour;

    static FieldUpdate Text(Field f, QString t) { return {f, Kind::Text, std::move(t), -1, {}}; }
    static FieldUpdate List(Field f, int i) { return {f, Kind::ListIndex, {}, i, {}}; }
    static FieldUpdate Paint(Field f, QColor c) { return {f, Kind::Colour, {}, -1, c}; }
    bool operator==(const FieldUpdate&) const = default;
};

// Colours of the digital input indicators.
inline const QColor kIndicatorInitial{64, 64, 64};
inline const QColor kIndicatorActive{255, 0, 0};
inline const QColor kIndicatorInactive{0, 0, 0};
// The blank of an indicator, the system's button-face colour: an invalid QColor, which the window
// paints as its palette's button colour.
inline const QColor kIndicatorButtonFace{};

// The input fields that the commands read, as the window holds them when a button is clicked.
struct FieldSnapshot {
    QString Slaveaddr = QStringLiteral("0");
    int CHx = -1;            // 0..3, -1 = nothing chosen
    int Array_type_CH1 = -1; // sensor type list index
    int CH_EN = -1;
    int bt = -1;
    int usart_PS = -1;
    int usart_stop = -1;
    QString Array_Rp;
    QString Array_Bx;
    QString just1 = QStringLiteral("0");
    QString fhGPRSaddr;
};

} // namespace thermocfg
