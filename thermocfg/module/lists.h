#pragma once
// The items of the main window's choice lists and what their indices mean to the module: the
// sensor type list with its type codes, the module baud-rate list with its guard, and the
// lists whose index is the module's code.

#include <QString>
#include <QStringList>

#include <cstdint>

namespace thermocfg {

inline constexpr int kNoSelection = -1;

// Sensor type list Array_type_CH1 (editable; shows kSensorTypePrompt until an item is chosen).
QStringList SensorTypeItems();
inline const QString kSensorTypePrompt = QStringLiteral("请选择");

// List index 0..12 to the module's type code; any other index leaves outData unchanged.
void ListIndex_to_type(std::int32_t intype, std::int32_t& outData);
// Type code to its list index; a code that is not in the table gives kNoSelection.
void type_to_ListIndex(std::int32_t intype, std::int32_t& outData);

// Module baud-rate list bt: the index is the module's code 0..11.
QStringList ModuleBaudItems();
// The guard of bt: index 8 ("43000") becomes index 5 ("9600"); every other index stays.
int GuardModuleBaudIndex(int index);

QStringList ParityItems();        // usart_PS: "NONE", "ODD", "EVEN"
QStringList StopBitItems();       // usart_stop: "1.0", "1.5", "2.0"
QStringList ChannelEnableItems(); // CH_EN: "关闭", "开启"
QStringList ChannelItems();       // CHx: "CH1" .. "CH4"

// The PC's own line settings of the port section: baud rates (Combt), stop bits and parity.
QStringList CombtItems();
QStringList PcStopBitItems();
QStringList PcParityItems();

// The index when a list of itemCount items has such an item, else kNoSelection.
inline int IndexIfListed(int index, qsizetype itemCount) {
    return index >= 0 && index < itemCount ? index : kNoSelection;
}

} // namespace thermocfg
