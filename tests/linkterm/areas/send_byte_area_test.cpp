// The send area as a text editor that holds bytes, and the codec between its bytes and text.

#include "linkterm/areas/send_byte_area.h"
#include "linkterm/datapath/send_area_codec.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace linkterm {
namespace {

TEST(SendAreaCodec, TypedTextBecomesTheBytesOfTheArea) {
    const struct {
        QString text;
        QByteArray bytes;
        std::vector<qsizetype> zeros;
    } cases[] = {
        {QString::fromUtf8("a\u00A0b"),
         "a\xC2\xA0"
         "b",
         {}},
        {QStringLiteral("one\ntwo\r\nthree\rfour"), "one\r\ntwo\r\nthree\rfour", {}},
        {QString::fromUtf8("温度"), "\xE6\xB8\xA9\xE5\xBA\xA6", {}},
        {QString::fromUtf8("A\0B\0", 4),
         "A\x07"
         "B\x07",
         {1, 3}},
        {QString(QChar(0xD800)) + QStringLiteral("x"), "\xEF\xBF\xBDx", {}}, // half a pair
        {QString::fromUcs4(U"\U00020000"), "\xF0\xA0\x80\x80", {}},
    };
    for (const auto& c : cases) {
        const AreaBytes b = TextToAreaBytes(c.text);
        EXPECT_EQ(b.bytes, c.bytes) << c.text.toStdString();
        EXPECT_EQ(b.zeros, c.zeros) << c.text.toStdString();
    }
}

TEST(SendAreaCodec, BytesReadBackAsTextAndAsTheyAreShown) {
    ZeroMarkList marks;
    AppendZeroMark(marks, 1);
    const QByteArray bytes("A\x07\x07\r\n\xFF\xE6\xB8\xA9\r", 10);
    const QString text = QStringLiteral("A") + QChar(0) + QChar(7) + QStringLiteral("\n") +
                         QChar(0xFFFD) + QString::fromUtf8("温") + QStringLiteral("\r");
    EXPECT_EQ(AreaBytesToText(bytes, 0, bytes.size(), &marks), text);
    const AreaDisplayText shown = DisplayTextOf(bytes, &marks);
    EXPECT_EQ(shown.text, QString::fromUtf8("A␀␇\r\n\uFFFD温␍"));
    EXPECT_EQ(shown.unitOffsets, (std::vector<qsizetype>{0, 1, 2, 3, 4, 5, 6, 9, 10}));
    EXPECT_EQ(shown.unitOf(7), 7); // inside 温: the next glyph
}

// The same texts in GB18030: line breaks and zeros as in UTF-8, every character its GB18030
// bytes (four bytes beyond GBK), a half pair U+FFFD's; never a "?". The bytes read back as the
// text (a half pair as U+FFFD).
TEST(SendAreaCodec, TypedTextBecomesGb18030BytesAndReadsBackAsTheSameText) {
    const struct {
        QString text;
        QByteArray bytes;
        std::vector<qsizetype> zeros;
        QString readBack;
    } cases[] = {
        {QString::fromUtf8("你好"), "\xC4\xE3\xBA\xC3", {}, {}},
        {QString::fromUtf8("温度\n25℃"), "\xCE\xC2\xB6\xC8\r\n25\xA1\xE6", {}, {}},
        {QStringLiteral("中") + QChar(0) + QStringLiteral("文"), "\xD6\xD0\x07\xCE\xC4", {2}, {}},
        {QString::fromUcs4(U"\U00020000\u00E9", 2), "\x95\x32\x82\x36\xA8\xA6", {}, {}},
        {QString(QChar(0xDC00)) + QStringLiteral("x"),
         "\x84\x31\xA4\x37x",
         {},
         QString(QChar(0xFFFD)) + QStringLiteral("x")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const AreaBytes b = TextToAreaBytes(c.text, TextEncoding::Gb18030);
        EXPECT_EQ(b.bytes.toHex(' '), c.bytes.toHex(' '));
        EXPECT_EQ(b.zeros, c.zeros);
        ZeroMarkList marks;
        for (qsizetype z : b.zeros)
            AppendZeroMark(marks, static_cast<std::uint32_t>(z));
        EXPECT_EQ(AreaBytesToText(b.bytes, 0, b.bytes.size(), &marks, TextEncoding::Gb18030),
                  c.readBack.isNull() ? c.text : c.readBack);
    }
}

// Text that does not fit under the limit is cut between characters of the area's encoding.
TEST(SendByteAreaLimit, ACharacterThatDoesNotFitIsLeftOutWhole) {
    ZeroMarkList marks;
    SendByteArea area(&marks);
    area.setEncoding(TextEncoding::Gb18030);
    area.setTextLimit(6);
    area.typeText(QString::fromUtf8("a你\U00020000"));
    EXPECT_EQ(area.bytes(), "a\xC4\xE3"); // the four-byte character would end at 7
    area.setTextLimit(9);
    area.typeText(QString::fromUtf8("\U00020000\U00020000"));
    EXPECT_EQ(area.bytes(), "a\xC4\xE3\x95\x32\x82\x36");
    area.typeText(QStringLiteral("b"));
    EXPECT_EQ(area.bytes(), "a\xC4\xE3\x95\x32\x82\x36"
                            "b");
}

class SendByteAreaTest : public testing::Test {
protected:
    void SetUp() override {
        area.resize(300, 200);
        area.show();
        area.setFocus();
        QApplication::processEvents();
    }
    ZeroMarkList marks;
    SendByteArea area{&marks};
};

// After a switch of the encoding the caret stands at the start of the character it is now in:
// what is typed next goes between characters, never inside one.
TEST_F(SendByteAreaTest, AfterASwitchTypingGoesBetweenCharactersOfTheNewEncoding) {
    area.append("\xE4\xBD\xA0"); // 你 in UTF-8; in GB18030 E4 BD is one character, A0 starts one
    area.setCaret(2);
    area.setEncoding(TextEncoding::Gb18030);
    EXPECT_EQ(area.caret(), 2);
    area.setCaret(1);
    area.setEncoding(TextEncoding::Utf8);
    EXPECT_EQ(area.caret(), 0);
    EXPECT_EQ(area.anchor(), 0);
    area.typeText(QStringLiteral("x"));
    EXPECT_EQ(area.bytes(), "x\xE4\xBD\xA0");
}

TEST_F(SendByteAreaTest, TheCaretMovesByWholeCharactersAndLineBreaks) {
    QTest::keyClicks(&area, QStringLiteral("ab"));
    QTest::keyClick(&area, Qt::Key_Return);
    QKeyEvent wide(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUtf8("温"));
    QApplication::sendEvent(&area, &wide);
    QTest::keyClicks(&area, QStringLiteral("c"));
    EXPECT_EQ(area.bytes(), "ab\r\n\xE6\xB8\xA9"
                            "c");
    QTest::keyClick(&area, Qt::Key_Left);
    EXPECT_EQ(area.caret(), 7);
    QTest::keyClick(&area, Qt::Key_Left);
    EXPECT_EQ(area.caret(), 4); // before the three bytes of 温
    QTest::keyClick(&area, Qt::Key_Left);
    EXPECT_EQ(area.caret(), 2); // before CR LF
    QTest::keyClick(&area, Qt::Key_Down);
    EXPECT_EQ(area.caret(), 7); // two cells into the second line: after 温
    QTest::keyClick(&area, Qt::Key_Up);
    EXPECT_EQ(area.caret(), 2);
    QTest::keyClick(&area, Qt::Key_Delete); // CR LF goes as one
    EXPECT_EQ(area.bytes(), "ab\xE6\xB8\xA9"
                            "c");
    QTest::keyClick(&area, Qt::Key_End);
    QTest::keyClick(&area, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(&area, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(area.selectionStart(), 2);
    EXPECT_EQ(area.selectionEnd(), 6);
    QTest::keyClick(&area, Qt::Key_Backspace);
    EXPECT_EQ(area.bytes(), "ab");
}

TEST_F(SendByteAreaTest, UndoTakesBackTheLastEditAndUndoingAgainRedoesIt) {
    area.setPlainText(QString::fromUtf8("x\0", 2));
    QTest::keyClick(&area, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(&area, QStringLiteral("abc")); // one run of typing, one step
    EXPECT_FALSE(area.hasSelection());
    QTest::keyClick(&area, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(area.bytes(), "x\x07");
    QTest::keyClick(&area, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(area.bytes(), "x\x07"
                            "abc");
    area.setCaret(0);
    QTest::keyClick(&area, Qt::Key_Delete); // the zero moves with the text, and back
    EXPECT_EQ(marks.positions(), (std::vector<std::uint32_t>{0}));
    QTest::keyClick(&area, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(area.bytes(), "x\x07"
                            "abc");
    EXPECT_EQ(marks.positions(), (std::vector<std::uint32_t>{1}));
}

// Every row of an area, scrolled through from the top.
QStringList allRows(SendByteArea& a) {
    QStringList rows;
    QScrollBar* bar = a.verticalScrollBar();
    for (int v = 0; v <= bar->maximum(); ++v) {
        bar->setValue(v);
        rows.append(a.visibleRows().value(0));
    }
    rows.append(a.visibleRows().mid(1));
    return rows;
}

// Edits lay out only the rows from the change on, and take the old rows after it over once the
// layout meets them again: after every edit the rows must be those of the same bytes laid out
// afresh. The edits land anywhere, in text with line breaks, wide characters, marks and halves
// of characters that an edit may complete.
TEST_F(SendByteAreaTest, RowsAfterEditsAreTheRowsOfTheSameBytesLaidOutAfresh) {
    const QByteArray pieces[] = {
        "word ",        "\r\n", "\n",
        "\xE6\xB8\xA9", "\xE6", "\xB8\xA9",
        "\x01",         "\r",   "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"};
    std::uint32_t seed = 12345;
    auto next = [&](std::uint32_t bound) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % bound;
    };
    for (int i = 0; i < 60; ++i)
        area.append(pieces[next(9)]);
    SendByteArea fresh(nullptr);
    fresh.resize(area.size());
    fresh.show();
    for (int edit = 0; edit < 150; ++edit) {
        const auto from =
            static_cast<qsizetype>(next(static_cast<std::uint32_t>(area.length() + 1)));
        const qsizetype to = std::min<qsizetype>(area.length(), from + next(3) * next(12));
        area.replaceRange(from, to, AreaBytes{pieces[next(9)].left(next(2) ? 99 : 0), {}});
        fresh.clear();
        fresh.append(area.bytes());
        ASSERT_EQ(allRows(area), allRows(fresh)) << "edit " << edit;
    }
}

TEST_F(SendByteAreaTest, ControlCharactersInvalidBytesAndMarkedZerosShowAsMarks) {
    AppendZeroMark(marks, 1);
    area.append(QByteArray("A\x07\x07\xFF\xE6\xB8\r", 7));
    EXPECT_EQ(area.visibleRows(), QStringList{"A^@^GFFE6B8^M"});
}

} // namespace
} // namespace linkterm
