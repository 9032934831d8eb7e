/*
 * One static table, built on first use, pairs each tick's number with its caption and settings
 * key, and the menu is filled by walking it, so the order of the rows is the order in the menu.
 */
#include "linkterm/shell/receive_view_menu.h"

#include <QAction>
#include <QMenu>

namespace linkterm {

const std::vector<ReceiveViewItem>& ReceiveViewItems() {
    static const std::vector<ReceiveViewItem> items = {
        {kKeepPlaceItem, QStringLiteral("向上翻看时不跟随新数据"),
         QStringLiteral("KeepPlaceWhenScrolledUp")},
        {kShowWhileCapturingItem, QStringLiteral("保存时继续显示"),
         QStringLiteral("ShowWhileCapturing")},
        {kShowSentItem, QStringLiteral("显示发送"), QStringLiteral("ShowSent")},
        {kShowStampsItem, QStringLiteral("显示时间戳"), QStringLiteral("ShowTimeStamps")},
        {kSplitFramesItem, QStringLiteral("分帧"), QStringLiteral("SplitFrames")},
    };
    return items;
}

void AddReceiveViewItems(QMenu* tools,
                         const std::function<QAction*(QMenu*, const QString&, int)>& makeItem) {
    tools->addSeparator();
    // The result of makeItem is dereferenced at once, so it must not return null.
    for (const ReceiveViewItem& item : ReceiveViewItems())
        makeItem(tools, item.text, item.id)->setCheckable(true);
    makeItem(tools, QStringLiteral("分帧间隔..."), kFrameGapItem);
}

} // namespace linkterm
