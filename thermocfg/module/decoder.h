#pragma once
// DecodeAnswer as a pure function: what the window shows for one answer under a PendingKind.

#include "thermocfg/link/hex_codec.h"
#include "thermocfg/module/fields.h"

#include <QLocale>

#include <optional>

namespace thermocfg {

struct DecodeResult {
    std::vector<FieldUpdate> updates;
    std::optional<QString> message;     // OK-only box, no icon, the program's title
    std::optional<QString> monitorEcho; // "接收: " CR LF and the answer's monitor text
};

// Nothing (nullopt) when the answer is dropped (fewer than 3 bytes or a wrong CRC), and while
// PendingKind is -1 (the window does not call it then). Values are read at fixed positions of
// the whole answer, CRC included; a field whose bytes the answer does not reach gets no update.
// Tenths are written with the decimal separator of the user's locale (QLocale::system()).
std::optional<DecodeResult> DecodeAnswer(std::int32_t PendingKind, const ByteArray& answer,
                                         std::uint16_t resetGuardValue);
// The same with the locale whose decimal separator the tenths text uses.
std::optional<DecodeResult> DecodeAnswer(std::int32_t PendingKind, const ByteArray& answer,
                                         std::uint16_t resetGuardValue, const QLocale& locale);

// The message of a reset answer that echoes the reset guard value.
inline const QString kMsgResetDone = QStringLiteral("复位成功");
// The text of a live or module temperature that carries the error mark.
inline const QString kTextMeasurementError = QStringLiteral("错误");

} // namespace thermocfg
