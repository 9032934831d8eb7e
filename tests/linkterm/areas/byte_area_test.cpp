#include "linkterm/areas/byte_area.h"

#include "linkterm/datapath/hex_text.h"
#include "linkterm/datapath/receive_display.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace linkterm {
namespace {

class ByteAreaTest : public testing::Test {
protected:
    void SetUp() override {
        area.resize(400, 200);
        area.show();
        QApplication::processEvents();
    }
    ByteArea area;
};

TEST_F(ByteAreaTest, ShowsTextControlCharactersAndChineseWithoutChangingAByte) {
    ZeroMarkList marks;
    const QByteArray received("\x41\x00\x42 \xE4\xB8\xAD\xE6\x96\x87 \xFF\x01", 13);
    ShowReceivedIn(area, marks, false, received.constData(), received.size());
    EXPECT_EQ(area.visibleRows().value(0), QString::fromUtf8("A^GB 中文 FF^A"));
    ConvertArea(area, marks, AreaDirection::ToHex);
    EXPECT_EQ(area.bytes(), "41 00 42 20 E4 B8 AD E6 96 87 20 FF 01 ");
    ConvertArea(area, marks, AreaDirection::ToText);
    EXPECT_EQ(area.bytes(), QByteArray("\x41\x07\x42 \xE4\xB8\xAD\xE6\x96\x87 \xFF\x01", 13));
}

TEST_F(ByteAreaTest, CrLfAndLoneLfBreakTheViewAndTheEndStaysInView) {
    area.append("one\r\ntwo\nthree");
    EXPECT_EQ(area.bytes(), "one\r\ntwo\nthree");
    EXPECT_EQ(area.visibleRows().mid(0, 3), (QStringList{"one", "two", "three"}));
    for (int i = 0; i < 500; ++i)
        area.append(QByteArray::number(i) + "\r\n");
    area.append("last");
    EXPECT_EQ(area.visibleRows().last(), "last");
}

TEST_F(ByteAreaTest, HexTextWrapsBetweenPairsAtTheViewWidthAndRewrapsOnResize) {
    ZeroMarkList marks;
    ConvertArea(area, marks, AreaDirection::ToHex); // the "16进制" box ticked on an empty area
    const QByteArray bytes(2000, '\x5A');
    ShowReceivedIn(area, marks, true, bytes.constData(), bytes.size());
    for (const QString& row : area.visibleRows())
        EXPECT_TRUE(row.size() % 3 == 0 && row.startsWith("5A ")) << row.toStdString();
    EXPECT_EQ(area.length(), 6000);
    const int cols = area.columns();
    const QStringList rows = area.visibleRows();
    EXPECT_EQ(rows.last().size(), 6000 % cols == 0 ? cols : 6000 % cols);
    area.resize(800, 200);
    QApplication::processEvents();
    EXPECT_GT(area.columns(), cols);
    EXPECT_EQ(area.visibleRows().last().size(),
              6000 % area.columns() == 0 ? area.columns() : 6000 % area.columns());
}

TEST_F(ByteAreaTest, TakesNoMoreThanItsLimit) {
    area.setTextLimit(5);
    area.append("abc");
    area.append("defg");
    area.append("h");
    EXPECT_EQ(area.bytes(), "abcde");
    area.clear();
    area.append("xy");
    EXPECT_EQ(area.bytes(), "xy");
}

TEST_F(ByteAreaTest, TheMouseSelectsBytesAndCopyTakesTheSelectionOrEverything) {
    area.append("first \xE4\xB8\xAD\x01 end\r\nsecond");
    const QFontMetrics fm(area.font());
    const int cell = fm.horizontalAdvance(QLatin1Char('0'));
    const int row0 = fm.height() / 2 + 3;
    // Cells: "first " 0-5, the wide character 6-7, the mark 8-9, " end" 10-13.
    QTest::mousePress(area.viewport(), Qt::LeftButton, {}, QPoint(3 + 6 * cell + 1, row0));
    QTest::mouseMove(area.viewport(), QPoint(3 + 10 * cell + 1, row0));
    QTest::mouseRelease(area.viewport(), Qt::LeftButton, {}, QPoint(3 + 10 * cell + 1, row0));
    EXPECT_EQ(area.selectionStart(), 6);
    EXPECT_EQ(area.selectionEnd(), 10);
    QTest::keyClick(&area, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QString::fromUtf8("中\x01"));
    QTest::keyClick(&area, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&area, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QString::fromUtf8(area.bytes()));
}

TEST_F(ByteAreaTest, AFullAreaKeepsTheNewestLinesAndSaysAtItsTopThatOlderOnesWent) {
    area.setTextLimit(2000);
    ZeroMarkList marks;
    for (int i = 0; i < 400; ++i) {
        const QByteArray line = "line " + QByteArray::number(i) + "\r\n";
        ShowReceivedIn(area, marks, false, line.constData(), line.size());
    }
    EXPECT_TRUE(area.droppedOlder());
    EXPECT_TRUE(area.visibleRows().contains("line 399"));
    EXPECT_LE(area.length(), 2000);
    EXPECT_TRUE(area.bytes().startsWith("line ")); // the first line it holds is whole
    area.verticalScrollBar()->setValue(0);
    const QStringList top = area.visibleRows();
    ASSERT_GE(top.size(), 2);
    EXPECT_EQ(top[0], ByteArea::droppedNote());
    EXPECT_EQ(top[1], QString::fromLatin1(area.bytes().left(area.bytes().indexOf('\r'))));
    ConvertArea(area, marks, AreaDirection::ToHex); // the same data: the note stays
    EXPECT_TRUE(area.droppedOlder());
    area.clear(); // "清空显示"
    EXPECT_FALSE(area.droppedOlder());
    EXPECT_FALSE(area.visibleRows().contains(ByteArea::droppedNote()));
}

TEST_F(ByteAreaTest, AssistiveTechnologiesReadTheTextAsShownAndItsSelection) {
    ZeroMarkList marks;
    const QByteArray received("A\x00"
                              "B \xE4\xB8\xAD\r\nnext\xFF",
                              14);
    ShowReceivedIn(area, marks, false, received.constData(), received.size());
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&area);
    ASSERT_NE(iface, nullptr);
    QAccessibleTextInterface* text = iface->textInterface();
    ASSERT_NE(text, nullptr);
    const QString shown = QString::fromUtf8("A^GB 中\nnextFF");
    EXPECT_EQ(text->characterCount(), shown.size());
    EXPECT_EQ(text->text(0, text->characterCount()), shown);
    EXPECT_EQ(iface->text(QAccessible::Value), shown);
    EXPECT_TRUE(iface->state().readOnly);
    // A selection made with the interface selects the bytes under it, and back.
    text->setSelection(0, 5, 7); // "中\n": bytes 4 to 8, the CR LF included
    EXPECT_EQ(area.selectionStart(), 4);
    EXPECT_EQ(area.selectionEnd(), 9);
    int start = -1, end = -1;
    text->selection(0, &start, &end);
    EXPECT_EQ(std::pair(start, end), std::pair(5, 7));
    // What arrives later is read at the next ask; a full area says first that older data went.
    area.append("!");
    EXPECT_TRUE(text->text(0, text->characterCount()).endsWith("nextFF!"));
    area.setTextLimit(40);
    for (int i = 0; i < 20; ++i) {
        const QByteArray line = "line " + QByteArray::number(i) + "\n";
        ShowReceivedIn(area, marks, false, line.constData(), line.size());
    }
    const QString full = text->text(0, text->characterCount());
    EXPECT_TRUE(full.startsWith(ByteArea::droppedNote() + "\nline ")) << full.toStdString();
    EXPECT_TRUE(full.endsWith("line 19\n"));
}

// Counts the paints of a widget.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

TEST_F(ByteAreaTest, ManyAppendsRepaintOnceAtTheNextFrame) {
    QTest::qWait(50); // the first show has painted
    PaintCounter counter;
    area.viewport()->installEventFilter(&counter);
    for (int i = 0; i < 200; ++i) {
        area.append(QByteArray::number(i) + "\x01\r\n");
        QCoreApplication::sendPostedEvents(); // what a repaint per append would run through
    }
    EXPECT_EQ(counter.paints, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return counter.paints > 0; }));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(counter.paints, 1);
    EXPECT_TRUE(area.visibleRows().contains("199^A"));
}

} // namespace
} // namespace linkterm
