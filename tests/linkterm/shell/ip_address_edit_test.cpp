/*
 * Checks a four-field IPv4 control in two ways: through its setters and getters, and through key
 * presses that go to the field with the focus. One control serves all rows of a table, so each row
 * also shows that setText replaces what the row before left behind. The typing tests show the
 * control and activate its window first, because the keys follow the application's focus widget
 * from field to field.
 */
#include "linkterm/shell/ip_address_edit.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <string_view>

#include <gtest/gtest.h>

using linkterm::IpAddressEdit;

TEST(IpAddressEdit, TextFieldsAndAddress) {
    const struct {
        const char* set;
        const char* text;
        int filled;
        std::uint32_t address;
    } cases[] = {
        {"192.168.111.111", "192.168.111.111", 4, 0xC0A86F6Fu},
        {"0.0.0.0", "0.0.0.0", 4, 0},
        {"", "...", 0, 0},
        {"10..1.", "10..1.", 2, 0x0A000100u},
        {"256.1.2.3", ".1.2.3", 3, 0x00010203u}, // a field above 255 is not taken
        {"1.2.3", "1.2.3.", 3, 0x01020300u},
    };
    IpAddressEdit ip;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        ip.setText(c.set);
        EXPECT_EQ(ip.text(), c.text);
        EXPECT_EQ(ip.filledFieldCount(), c.filled);
        EXPECT_EQ(ip.address(), c.address);
    }
    ip.setAddress(0x7F000001u);
    EXPECT_EQ(ip.text(), "127.0.0.1");
    ip.clear();
    EXPECT_EQ(ip.filledFieldCount(), 0);
}

TEST(IpAddressEdit, TypingMovesFromFieldToField) {
    IpAddressEdit ip;
    ip.show();
    QApplication::setActiveWindow(&ip);
    ip.field(0)->setFocus();
    // Three digits or a dot move on; no field takes more than three digits or a value above 255.
    for (const char ch : std::string_view("192168.1.256")) {
        // Asked again for each key, since the key before may have moved the focus.
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        QTest::keyClick(focused, ch);
    }
    // "192" fills field 0 and moves on by itself. The last "6" would make 256, so it is refused
    // and field 3 keeps 25.
    EXPECT_EQ(ip.text().toStdString(), "192.168.1.25");
    EXPECT_EQ(QApplication::focusWidget(), ip.field(3));
}

TEST(IpAddressEdit, DotAfterThreeDigitsOnlyConfirmsTheMove) {
    IpAddressEdit ip;
    ip.show();
    QApplication::setActiveWindow(&ip);
    // A filled control, retyped as a user types an address: with its dots.
    struct Case {
        const char* preset;
        const char* typed;
        const char* expected;
    } cases[] = {{"192.168.0.1", "127.0.0.1", "127.0.0.1"},
                 {"", "255.255.255.0", "255.255.255.0"},
                 {"", "10.100.200.3", "10.100.200.3"},
                 {"1.2.3.4", "100..5.6", "100.2.5.6"}}; // a second dot moves on again
    for (const Case& c : cases) {
        ip.setText(QString::fromLatin1(c.preset));
        ip.field(0)->setFocus();
        // With the old digits selected, the first key replaces them. In "100..5.6" the third digit
        // moves to field 1, the first dot confirms that, and the second skips to field 2, so the
        // preset 2 stays.
        ip.field(0)->selectAll();
        for (const char ch : std::string_view(c.typed))
            QTest::keyClick(QApplication::focusWidget(), ch);
        EXPECT_EQ(ip.text().toStdString(), c.expected) << c.typed;
    }
}
