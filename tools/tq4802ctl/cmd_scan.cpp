// scan: the window's port and baud search (cAutoComm): ports COM1 to COM16, on each every rate of
// the window's list that the PC can set (the window's own scan stops at 56000, which the port
// class cannot open, and so never reaches 57600 and 115200), a broadcast probe of five registers
// from 0x0000 each time. With --port only that port is probed (a COM name, or a device
// server's rfc2217:// address, put under a COM name for the scan); --all goes on after an
// answer.
// Progress goes to standard error, answers and results to standard output.

#include "tools/tq4802ctl/commands.h"

#include "platform/network_port_address.h"
#include "platform/serial_device_map.h"
#include "platform/termination_signal.h"
#include "thermocfg/link/auto_comm.h"
#include "tools/tq4802ctl/modbus_tcp_frame.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QTimer>

#include <atomic>
#include <vector>

namespace tq4802ctl {

namespace {

constexpr const char* kProbeText = "00 03 00 00 00 05";

// The serial library with sio_open limited to one COM number (0: every number), so that a scan
// of one port does not open the others.
std::atomic<int> onlyPort{0};

int OpenOnlyChosen(int port) {
    const int only = onlyPort.load();
    if (only != 0 && port != only)
        return platform::kSioBadPort;
    return platform::serialLibrary().sio_open(port);
}

const platform::SerialLibrary& ScanLibrary() {
    static const platform::SerialLibrary library = [] {
        platform::SerialLibrary l = platform::serialLibrary();
        l.sio_open = OpenOnlyChosen;
        return l;
    }();
    return library;
}

// The window's scan rates that the port class can open.
std::vector<std::int32_t> RatesThePcCanSet(const std::vector<std::int32_t>& rates) {
    std::vector<std::int32_t> out;
    for (const std::int32_t rate : rates)
        if (thermocfg::cComm::BaudCodeOf(rate) >= 0)
            out.push_back(rate);
    return out;
}

} // namespace

int RunScan(const CtlOptions& options, Language language) {
    const auto fail = [language](const Bilingual& message, int code) {
        PrintErr(QStringLiteral("tq4802ctl: ") + message.in(language));
        return code;
    };
    // A raw TCP port's line runs at the rate fixed on the device server: every rate tried
    // would reach the module at that one rate, and the scan would name a wrong one.
    const auto refuseRawTcp = [&](const QString& path) {
        return fail(Bilingual{QStringLiteral("scan cannot try rates over %1: the line of a "
                                             "tcp:// port runs at the rate set on the device "
                                             "server; to scan, reach the port over rfc2217://, "
                                             "which takes the rate"),
                              QStringLiteral("scan 无法通过 %1 尝试波特率: tcp:// 端口的线路以设备"
                                             "服务器上设定的波特率运行；如需检测，请经 "
                                             "rfc2217:// (可设置波特率) 访问该端口")}
                        .arg(path),
                    kExitUsage);
    };
    int only = 0;
    // A device server's port named by its address gets a COM name for the scan, as for a run.
    std::optional<PortChoice> networkPort;
    const auto releaseNetworkPort = qScopeGuard([&] {
        if (networkPort)
            ReleasePort(*networkPort);
    });
    if (options.port && platform::isNetworkPortAddress(*options.port) &&
        !IsModbusTcpUrl(*options.port)) {
        if (const auto problem = NetworkPortProblem(*options.port))
            return fail(*problem, kExitUsage);
        if (IsRawTcpPort(*options.port))
            return refuseRawTcp(*options.port);
        thermocfg::cComm lister;
        auto chosen = ChoosePort(options.port, lister);
        if (const auto* error = std::get_if<Bilingual>(&chosen))
            return fail(*error, kExitNoAnswer);
        networkPort = std::get<PortChoice>(chosen);
        if (networkPort->comNumber > thermocfg::cAutoComm::kLastComPort)
            return fail(Bilingual{QStringLiteral("scan tries COM1 to COM%1, and none of them is "
                                                 "free in the serial device map %2 for %3"),
                                  QStringLiteral("scan 只检测 COM1 到 COM%1，串口映射文件 %2 "
                                                 "中没有空闲的编号可分配给 %3")}
                            .arg(thermocfg::cAutoComm::kLastComPort)
                            .arg(platform::serialDeviceMapFile())
                            .arg(*options.port),
                        kExitNoAnswer);
        only = networkPort->comNumber;
        if (!options.json)
            PrintErr(Bilingual{QStringLiteral("%1 is %2 for this scan"),
                               QStringLiteral("本次检测中 %1 即 %2")}
                         .arg(*options.port)
                         .arg(networkPort->comName)
                         .in(language));
    } else if (options.port) {
        const auto number = ComNumberOfName(*options.port);
        if (!number || *number > thermocfg::cAutoComm::kLastComPort)
            return fail(Bilingual{QStringLiteral("scan takes --port COM1 to COM%1 or "
                                                 "rfc2217://HOST:PORT"),
                                  QStringLiteral("scan 的 --port 应为 COM1 到 COM%1 或 "
                                                 "rfc2217://主机:端口")}
                            .arg(thermocfg::cAutoComm::kLastComPort),
                        kExitUsage);
        only = *number;
    }
    if (const auto path = only ? platform::serialDevicePath(only) : std::nullopt;
        path && IsRawTcpPort(*path))
        return refuseRawTcp(*path);
    onlyPort = only;

    thermocfg::cComm comm(ScanLibrary());
    QTimer poll; // the port object's 50 ms poll, as the window hands it its own timer
    comm.InitObject(&poll);
    QTimer timer; // the scan's step timer, the window's answer timer
    thermocfg::cAutoComm scan;
    scan.SetBaudList(RatesThePcCanSet(scan.BaudList()));
    QEventLoop loop;
    QJsonArray probes;
    QJsonArray found;
    const auto wanted = [only](std::int32_t port) { return only == 0 || port == only; };

    QObject::connect(&scan, &thermocfg::cAutoComm::StartDetect, &scan,
                     [&](std::int32_t port, std::int32_t rate) {
                         if (wanted(port) && !options.json)
                             PrintErr(Bilingual{QStringLiteral("probing COM%1 at %2 bit/s"),
                                                QStringLiteral("开始检测: COM%1, 波特率 = %2")}
                                          .arg(port)
                                          .arg(rate)
                                          .in(language));
                     });
    QObject::connect(
        &scan, &thermocfg::cAutoComm::EndDetect, &scan,
        [&](std::int32_t port, std::int32_t rate, bool ok) {
            if (!wanted(port))
                return;
            probes.append(QJsonObject{{QStringLiteral("port"), QStringLiteral("COM%1").arg(port)},
                                      {QStringLiteral("baud"), rate},
                                      {QStringLiteral("answered"), ok}});
            if (!options.json)
                PrintErr((ok ? Bilingual{QStringLiteral("  COM%1 at %2 bit/s: answered"),
                                         QStringLiteral("  完成检测: COM%1, 波特率 = "
                                                        "%2, 通讯正常")}
                             : Bilingual{QStringLiteral("  COM%1 at %2 bit/s: no answer"),
                                         QStringLiteral("  完成检测: COM%1, 波特率 = "
                                                        "%2, 通讯超时")})
                             .arg(port)
                             .arg(rate)
                             .in(language));
        });
    QObject::connect(
        &scan, &thermocfg::cAutoComm::RecvData, &scan,
        [&](const ByteArray& answer, bool& isContinue) {
            isContinue = options.all;
            const bool valid =
                answer.size() >= 3 &&
                thermocfg::CheckCRC(answer, static_cast<std::int16_t>(answer.size()));
            QJsonObject hit{
                {QStringLiteral("port"), QStringLiteral("COM%1").arg(scan.ComPort())},
                {QStringLiteral("baud"), scan.Baudrate()},
                {QStringLiteral("answer"), QString::fromStdString(thermocfg::GetHEXString(answer))},
                {QStringLiteral("crcOk"), valid}};
            if (valid)
                hit.insert(QStringLiteral("station"), answer[0]);
            found.append(hit);
            if (!options.json)
                PrintOut(
                    Bilingual{QStringLiteral("  received: %1%2"), QStringLiteral("  收到: %1%2")}
                        .arg(QString::fromStdString(thermocfg::GetHEXString(answer)))
                        .arg(valid ? Bilingual{QStringLiteral(" (station %1)"),
                                               QStringLiteral(" (站地址 %1)")}
                                         .arg(answer[0])
                                         .in(language)
                                   : Bilingual{QStringLiteral(" (wrong CRC)"),
                                               QStringLiteral(" (CRC 错误)")}
                                         .in(language))
                        .in(language));
        });
    QObject::connect(&scan, &thermocfg::cAutoComm::AllOK, &loop, &QEventLoop::quit);
    QTimer interrupt;
    QObject::connect(&interrupt, &QTimer::timeout, &loop, [&] {
        if (platform::terminationRequested())
            loop.quit();
    });
    interrupt.start(20);

    scan.InitComm(&comm, &timer, thermocfg::SealRequest(kProbeText).value_or(ByteArray{}));
    scan.StartAutoDetect();
    loop.exec();
    scan.Unbind();
    timer.stop();
    if (comm.PortOpen())
        comm.CloseComm();

    if (options.json)
        PrintOut(QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("probes"), probes},
                                                             {QStringLiteral("found"), found}})
                                       .toJson(QJsonDocument::Indented))
                     .trimmed());
    if (found.isEmpty())
        return fail(
            platform::terminationRequested()
                ? Bilingual{QStringLiteral("interrupted"), QStringLiteral("已中断")}
                : Bilingual{QStringLiteral("no module answered"), QStringLiteral("没有模块应答")},
            kExitNoAnswer);
    if (!options.json)
        for (const QJsonValue& hit : found)
            PrintOut(Bilingual{QStringLiteral("found: %1 at %2 bit/s"),
                               QStringLiteral("找到: %1, 波特率 %2")}
                         .arg(hit[QStringLiteral("port")].toString())
                         .arg(hit[QStringLiteral("baud")].toInt())
                         .in(language));
    return kExitOk;
}

} // namespace tq4802ctl
