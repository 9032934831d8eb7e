#pragma once
// The receive view's items of the "工具" menu, beside "文字编码": each is a tick, off until the
// user ticks it, and remembered in linkterm.ini (section ReceiveView).

#include <QString>

#include <functional>
#include <vector>

class QAction;
class QMenu;

namespace linkterm {

// Scroll-back: while a receive area is scrolled up, new data does not move its view.
inline constexpr int kKeepPlaceItem = 40201;
// While capturing (保存至文件) the receive area goes on showing what arrives.
inline constexpr int kShowWhileCapturingItem = 40202;
// What the terminal sends shows in the receive area of its channel, marked as sent.
inline constexpr int kShowSentItem = 40203;
// Each received line (text) or frame (hexadecimal) starts with the time its first byte was read.
inline constexpr int kShowStampsItem = 40204;
// A new line starts where the line was idle for the frame gap (display only).
inline constexpr int kSplitFramesItem = 40205;
// Opens the entry of the frame gap (not a tick; kept as FrameGapMs, 0 for automatic).
inline constexpr int kFrameGapItem = 40206;

struct ReceiveViewItem {
    int id;
    QString text;
    QString settingKey;
};
const std::vector<ReceiveViewItem>& ReceiveViewItems();

// Adds the items to the menu; makeItem adds one dispatched item and returns it.
void AddReceiveViewItems(QMenu* tools,
                         const std::function<QAction*(QMenu*, const QString&, int)>& makeItem);

} // namespace linkterm
