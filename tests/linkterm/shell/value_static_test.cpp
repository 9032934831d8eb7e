// The statics that show a value let assistive technologies read it: the name says what the
// value is, the description is the value. (That each change is announced is seen from outside
// the program, over the accessibility bus, in tests/linkterm/app.)

#include "shell_fixture.h"

#include "linkterm/shell/controls.h"

#include <QAccessible>
#include <QAccessibleInterface>

#include <thread>

using namespace linkterm;
using shelltest::ShellTest;

namespace {

struct ValueStaticTest : ShellTest {
    static QString described(int id) {
        return QAccessible::queryAccessibleInterface(Control(id))->text(QAccessible::Description);
    }
    static QString named(int id) {
        return QAccessible::queryAccessibleInterface(Control(id))->text(QAccessible::Name);
    }
};

TEST_F(ValueStaticTest, EveryValueStaticIsNamedForItsPurposeAndDescribedByItsText) {
    const struct {
        int id;
        const char* name;
        const char* initial;
    } statics[] = {
        {1077, "串口已发送字节数", "0"},
        {1074, "串口已接收字节数", "0"},
        {1076, "网络已发送字节数", "0"},
        {1075, "网络已接收字节数", "0"},
        {1174, "串口状态", "串口状态：未打开"},
        {1173, "网络状态", "网络状态：未连接"},
        {1143, "适配器地址", ""},
    };
    for (const auto& s : statics) {
        SCOPED_TRACE(s.id);
        EXPECT_EQ(named(s.id), QString::fromUtf8(s.name));
        EXPECT_EQ(described(s.id), QString::fromUtf8(s.initial));

        const QString value = QStringLiteral("值%1").arg(s.id);
        SetControlText(s.id, value);
        EXPECT_EQ(described(s.id), value);
        EXPECT_EQ(named(s.id), QString::fromUtf8(s.name));
    }
}

TEST_F(ValueStaticTest, AChangeMadeByAWorkerIsSeen) {
    std::thread worker([] { SetControlText(1174, QStringLiteral("串口状态：串口COM3已打开")); });
    while (described(1174) != QStringLiteral("串口状态：串口COM3已打开"))
        QApplication::processEvents();
    worker.join();
}

TEST_F(ValueStaticTest, CaptionsAreNotValues) {
    // A caption's name is its text; it carries no description that would repeat it.
    EXPECT_EQ(named(1155), QStringLiteral("串口发送计数"));
    EXPECT_EQ(described(1155), QString());
}

} // namespace
