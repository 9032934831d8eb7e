#pragma once
// The "工具" menu's items for the send side and the serial line: "附加校验" and "新行" for each
// channel, "串口线路" (RTS, DTR, "发送Break" and the modem lines), "常用命令" and
// "恢复默认设置". The menu only shows them: every item is a number that the dispatch hands to the
// part that owns it, and the parts tick, caption and enable the items through the calls below.

#include <QString>

class QMenu;

namespace linkterm {

// A channel's "附加校验" items are first + 0..3 (无, Modbus CRC-16, 累加和, XOR), its "新行" items
// first + 0..3 (文本前 CR LF, 文本后 CR LF, 文本后 LF, 文本后 CR), in the order of SendChecksum and
// NewLinePlacement.
struct FramingMenuItems {
    int checksumFirst;
    int newLineFirst;
};
inline constexpr FramingMenuItems kSerialFramingItems{40101, 40121};
inline constexpr FramingMenuItems kNetFramingItems{40111, 40131};

// "串口线路".
inline constexpr int kRtsMenuItem = 40141;
inline constexpr int kDtrMenuItem = 40142;
inline constexpr int kBreakMenuItem = 40143;
// The modem lines CTS, DSR, DCD, RI: items that only show the line's state.
inline constexpr int kModemLineItems[] = {40144, 40145, 40146, 40147};

inline constexpr int kSavedCommandsMenuItem = 40151;
inline constexpr int kRestoreDefaultsMenuItem = 40161;

// Adds the items to the "工具" menu.
void AddSendToolsMenu(QMenu* tools);

// The items by number (user-interface thread; nothing happens for a number without an item).
void TickMenuItem(int id, bool ticked);
bool IsMenuItemTicked(int id);
void SetMenuItemText(int id, const QString& text);
QString MenuItemText(int id);
void EnableMenuItem(int id, bool enabled);
bool IsMenuItemEnabled(int id);

} // namespace linkterm
