/*
 * Walks a fixed table of label and control numbers and sets the QLabel buddy for each pair found
 * in the control registry.
 */
#include "linkterm/shell/label_buddies.h"

#include "linkterm/shell/controls.h"

#include <QLabel>

namespace linkterm {

namespace {

struct LabelBuddy {
    int label;
    int control;
};

constexpr LabelBuddy kBuddies[] = {
    {1161, 1007}, // 串口号
    {1159, 1014}, // 数据位
    {1160, 1005}, // 停止位
    {1157, 1015}, // 波特率
    {1158, 1016}, // 校验位
    {1162, 1121}, // 适配器
    {1163, 1017}, // 协议类型
    {1164, 1125}, // 本地端口
    {1165, 1013}, // 目标IP
    {1166, 1012}, // 目标端口
};

} // namespace

void LinkLabelsToTheirControls() {
    for (const LabelBuddy& pair : kBuddies) {
        auto* label = qobject_cast<QLabel*>(Control(pair.label));
        // A pair with either side missing is skipped silently, leaving that label without a buddy.
        if (QWidget* control = Control(pair.control); label && control)
            label->setBuddy(control);
    }
}

} // namespace linkterm
