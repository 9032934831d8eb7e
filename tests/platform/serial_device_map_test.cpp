#include "platform/serial_device_map.h"

#include "platform/config_folder.h"
#include "tests/support/fixtures/pty_pair.h"
#include "tests/support/fixtures/small_disk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>
#include <sys/stat.h>

#include <gtest/gtest.h>

using namespace platform;

namespace {

// A fake USB adapter: a file that exists while the device is "plugged in".
struct FakeDevice {
    QString path;
    void plug() {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    void unplug() { QFile::remove(path); }
};

class SerialDeviceMapTest : public ::testing::Test {
protected:
    void SetUp() override {
        QFile::remove(serialDeviceMapFile());
        setSerialDiscoveryForTesting([this] {
            std::vector<DiscoveredSerialPort> out;
            for (const auto& d : plugged)
                if (QFile::exists(d.path))
                    out.push_back({d.path, d.path});
            return out;
        });
    }
    void TearDown() override {
        setSerialDiscoveryForTesting({});
        QFile::remove(serialDeviceMapFile());
    }

    FakeDevice device(const QString& name) {
        FakeDevice d{dir.filePath(name)};
        plugged.push_back(d);
        return d;
    }

    static std::vector<std::pair<int, QString>> listed() {
        std::vector<std::pair<int, QString>> out;
        const auto list = listSerialDevices();
        EXPECT_TRUE(list.has_value());
        if (list)
            for (const auto& d : *list) {
                EXPECT_EQ(d.name, QStringLiteral("COM%1").arg(d.comNumber));
                out.emplace_back(d.comNumber, d.path);
            }
        return out;
    }

    static void writeMapText(const QByteArray& text) {
        QDir().mkpath(configFolder());
        QFile f(serialDeviceMapFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    static QByteArray mapText() {
        QFile f(serialDeviceMapFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    std::vector<FakeDevice> plugged;
};

TEST_F(SerialDeviceMapTest, MapFileLivesInTheConfigFolderOfXdgConfigHome) {
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    ASSERT_FALSE(xdg.isEmpty());
    EXPECT_EQ(serialDeviceMapFile(), xdg + QStringLiteral("/tq4802kit/serial-ports.conf"));
}

TEST_F(SerialDeviceMapTest, HardwareKeepsItsNumberAcrossRunsAndReplugging) {
    auto a = device("usb-Maker_Adapter_A1-if00-port0");
    auto b = device("usb-Maker_Adapter_B2-if00-port0");
    a.plug();
    b.plug();
    const auto first = listed();
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0], std::make_pair(1, a.path));
    EXPECT_EQ(first[1], std::make_pair(2, b.path));

    // Unplugged: not listed, but its number stays reserved for it.
    a.unplug();
    EXPECT_EQ(listed(), (std::vector<std::pair<int, QString>>{{2, b.path}}));
    auto c = device("usb-Maker_Adapter_C3-if00-port0");
    c.plug();
    EXPECT_EQ(listed(), (std::vector<std::pair<int, QString>>{{2, b.path}, {3, c.path}}));

    // Plugged back in (possibly on another node): the same number.
    a.plug();
    EXPECT_EQ(listed(),
              (std::vector<std::pair<int, QString>>{{1, a.path}, {2, b.path}, {3, c.path}}));
    EXPECT_EQ(serialDevicePath(1), a.path);
    a.unplug();
    EXPECT_EQ(serialDevicePath(1), std::nullopt);
}

TEST_F(SerialDeviceMapTest, HandWrittenLinesAreReadAndMalformedOnesSkippedButKept) {
    auto real = device("ttyUSB-real");
    auto other = device("ttyACM-other");
    other.plug();
    QFile(other.path).copy(dir.filePath("link")); // a second present path
    const QString link = dir.filePath("link");
    const QString gone = dir.filePath("absent");
    writeMapText(("# my ports\n"
                  "\n"
                  "  com7 =  " +
                  link.toUtf8() +
                  "  \n"
                  "COM0=/dev/null\n"
                  "COM256=/dev/null\n"
                  "COM5=relative/path\n"
                  "garbage line\n"
                  "COM4=" +
                  gone.toUtf8() +
                  "\n"
                  "COM7=" +
                  other.path.toUtf8() + "\n")); // a second line for COM7: the first one wins
    real.plug();

    const auto list = listed();
    // Both discovered devices get the lowest free numbers (the duplicate COM7 line naming
    // ttyACM-other does not count); the absent COM4 is not listed.
    EXPECT_EQ(list,
              (std::vector<std::pair<int, QString>>{{1, real.path}, {2, other.path}, {7, link}}));
    const QByteArray text = mapText();
    for (const char* kept : {"# my ports", "garbage line", "COM0=/dev/null", "COM5=relative/path"})
        EXPECT_TRUE(text.contains(kept)) << kept;
}

TEST_F(SerialDeviceMapTest, NetworkPortsAreListedAndEveryOtherLineComesBackByteForByte) {
    // Lines in another encoding than UTF-8 (a Latin-1 comment, a GBK one, a stray byte) and a
    // line the map cannot read: a rewrite must give each back as it was.
    const QByteArray original = "# caf\xe9 \xb4\xae\xbf\xda \xff\n"
                                "COM3=rfc2217://10.0.0.5:2217\n"
                                "COM4 = tcp://[::1]:7000  \n"
                                "COM5=rfc2217://cabinet\n"
                                "garbage \xc3\x28 line\r\n"
                                "COM6=/dev/\xe9\n";
    writeMapText(original);
    auto usb = device("ttyUSB-new");
    usb.plug(); // discovery adds a line: the map is rewritten
    EXPECT_EQ(listed(), (std::vector<std::pair<int, QString>>{
                            {1, usb.path},
                            {3, QStringLiteral("rfc2217://10.0.0.5:2217")},
                            {4, QStringLiteral("tcp://[::1]:7000")},
                            {5, QStringLiteral("rfc2217://cabinet")}, // malformed: its open says so
                        }));
    const QByteArray text = mapText();
    EXPECT_TRUE(text.startsWith(original)) << text.toStdString();
    EXPECT_TRUE(text.endsWith("COM1=" + usb.path.toUtf8() + "\n"));
    EXPECT_EQ(serialDevicePath(3), QStringLiteral("rfc2217://10.0.0.5:2217"));
    EXPECT_EQ(serialDeviceComNumber(QStringLiteral("tcp://[::1]:7000")), 4);
}

TEST_F(SerialDeviceMapTest, RegisterTakesThePreferredOrLowestFreeNumber) {
    testsupport::PtyPair p1, p2, p3;
    ASSERT_TRUE(p1.ok() && p2.ok() && p3.ok());
    EXPECT_EQ(registerSerialDevice(p1.slavePath(), 3), 3);
    EXPECT_EQ(registerSerialDevice(p1.slavePath(), 3), 3); // already names this path
    EXPECT_EQ(registerSerialDevice(p2.slavePath(), 3), std::nullopt);
    EXPECT_EQ(registerSerialDevice(p2.slavePath()), 1);
    EXPECT_EQ(registerSerialDevice(p2.slavePath()), 1); // known path keeps its number
    EXPECT_EQ(registerSerialDevice(p3.slavePath()), 2);
    EXPECT_EQ(registerSerialDevice(QStringLiteral("relative")), std::nullopt);
    EXPECT_EQ(registerSerialDevice(p3.slavePath(), kMaxComNumber + 1), std::nullopt);
    EXPECT_EQ(serialDevicePath(3), p1.slavePath());

    EXPECT_FALSE(unregisterSerialDevice(3, p2.slavePath())); // names another path
    EXPECT_TRUE(unregisterSerialDevice(3, p1.slavePath()));
    EXPECT_EQ(serialDevicePath(3), std::nullopt);
    EXPECT_TRUE(unregisterSerialDevice(1));
    EXPECT_EQ(listed(), (std::vector<std::pair<int, QString>>{{2, p3.slavePath()}}));
}

TEST_F(SerialDeviceMapTest, AGonePseudoTerminalFreesItsNumber) {
    // A simulator that was killed leaves its line behind; its number is free again.
    writeMapText("COM1=/dev/pts/999999\nCOM2=/dev/serial/by-id/usb-absent-adapter\n");
    testsupport::PtyPair p;
    ASSERT_TRUE(p.ok());
    EXPECT_EQ(registerSerialDevice(p.slavePath()), 1);
    EXPECT_EQ(registerSerialDevice(p.slavePath() + "x", 2), std::nullopt); // hardware keeps 2
    const QByteArray text = mapText();
    EXPECT_FALSE(text.contains("/dev/pts/999999"));
    EXPECT_TRUE(text.contains("COM2=/dev/serial/by-id/usb-absent-adapter"));
}

// The owner record a registering process leaves and holds locked while it runs.
void writeOwnerRecord(int com, const QByteArray& text) {
    const QString file =
        QDir(configFolder()).filePath(QStringLiteral("serial-ports.owners/COM%1").arg(com));
    QDir().mkpath(QFileInfo(file).path());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

TEST_F(SerialDeviceMapTest, APseudoTerminalWhoseRegisteringProcessEndedIsNotListed) {
    testsupport::PtyPair p;
    ASSERT_TRUE(p.ok());
    const QByteArray path = p.slavePath().toUtf8();
    struct Case {
        const char* what;
        QByteArray owner; // the record, unlocked as a process that ended leaves it; empty: none
        bool listed;
    };
    const Case cases[] = {
        {"registered by a process that ended", path + "\n", false},
        {"written by hand, no owner record", {}, true},
        {"the owner record names another terminal", "/dev/pts/999999\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(QDir(configFolder()).filePath(QStringLiteral("serial-ports.owners")))
            .removeRecursively();
        writeMapText("COM1=" + path + "\n");
        if (!c.owner.isEmpty())
            writeOwnerRecord(1, c.owner);
        EXPECT_EQ(serialDevicePath(1).has_value(), c.listed);
        EXPECT_EQ(listed().size(), c.listed ? 1u : 0u);
    }

    // The number of an ended registration is free; this process's own registration is listed
    // (it holds its record) and re-registering the same terminal makes this process its owner.
    testsupport::PtyPair other;
    ASSERT_TRUE(other.ok());
    writeMapText("COM1=" + path + "\n");
    writeOwnerRecord(1, path + "\n");
    EXPECT_EQ(registerSerialDevice(other.slavePath()), 1);
    EXPECT_EQ(serialDevicePath(1), other.slavePath());
    writeMapText("COM4=" + path + "\n");
    writeOwnerRecord(4, path + "\n");
    EXPECT_EQ(serialDevicePath(4), std::nullopt);
    EXPECT_EQ(registerSerialDevice(p.slavePath(), 4), 4);
    EXPECT_EQ(serialDevicePath(4), p.slavePath());
    EXPECT_TRUE(unregisterSerialDevice(4, p.slavePath()));
    EXPECT_EQ(serialDevicePath(4), std::nullopt);
}

TEST_F(SerialDeviceMapTest, UnreadableMapIsReportedNotTreatedAsEmpty) {
    QDir().mkpath(serialDeviceMapFile()); // a folder where the file should be
    EXPECT_EQ(listSerialDevices(), std::nullopt);
    EXPECT_EQ(registerSerialDevice(QStringLiteral("/dev/null")), std::nullopt);
    QDir(serialDeviceMapFile()).removeRecursively();
}

TEST_F(SerialDeviceMapTest, AFifoOrADeviceAsTheMapIsNeitherReadNorReplaced) {
    QDir().mkpath(configFolder());
    const QByteArray map = QFile::encodeName(serialDeviceMapFile());
    const std::function<bool()> makers[] = {
        [&] { return ::mkfifo(map.constData(), 0600) == 0; },            // opening it would block
        [&] { return QFile::link("/dev/zero", serialDeviceMapFile()); }, // it never ends
    };
    for (const auto& make : makers) {
        QFile::remove(serialDeviceMapFile());
        ASSERT_TRUE(make());
        EXPECT_EQ(listSerialDevices(), std::nullopt);
        EXPECT_EQ(serialDevicePath(1), std::nullopt);
        EXPECT_EQ(registerSerialDevice(QStringLiteral("/dev/null")), std::nullopt);
        EXPECT_FALSE(QFileInfo(serialDeviceMapFile()).isFile());
    }
    QFile::remove(serialDeviceMapFile());
}

TEST_F(SerialDeviceMapTest, AFullDiskLeavesAHandWrittenMapAsItWas) {
    RUN_ON_SMALL_DISK();
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(testsupport::SmallDiskFolder()));
    const QByteArray handWritten = "# my adapters\nCOM7 = /dev/null\n";
    writeMapText(handWritten);
    ASSERT_TRUE(testsupport::FillSmallDisk());
    EXPECT_EQ(registerSerialDevice(QStringLiteral("/dev/zero")), std::nullopt);
    EXPECT_EQ(mapText(), handWritten);
    EXPECT_EQ(serialDevicePath(7), QStringLiteral("/dev/null"));
}

TEST(SerialHardwareDiscovery, ListsOnlyDevicesThatExistAndNoPseudoTerminals) {
    testsupport::PtyPair p; // a pty must not show up as hardware
    for (const auto& d : discoverSerialHardware()) {
        EXPECT_TRUE(QFile::exists(d.nodePath)) << d.nodePath.toStdString();
        EXPECT_TRUE(QFile::exists(d.stablePath)) << d.stablePath.toStdString();
        EXPECT_FALSE(d.nodePath.startsWith(QStringLiteral("/dev/pts/")));
    }
}

} // namespace
