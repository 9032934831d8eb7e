/*
 * Splits a network port's text into kind, host and port number, or returns a refusal worded in two
 * languages. parseNetworkPortAddress checks scheme, then host, then port, and stops at the first
 * fault, so one text yields one problem. isNetworkPortAddress is the looser test of the beginning
 * alone, which the parser uses as its first gate.
 */
#include "platform/network_port_address.h"

#include <QRegularExpression>

namespace platform {

namespace {
NetworkPortAddressParse refused(const QString& english, const QString& chinese) {
    return NetworkPortAddressParse{std::nullopt, english, chinese};
}
} // namespace

bool isNetworkPortAddress(const QString& text) {
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    return scheme.match(text).hasMatch();
}

NetworkPortAddressParse parseNetworkPortAddress(const QString& text) {
    const qsizetype sep = text.indexOf(QStringLiteral("://"));
    // Past this test the first "://" is the one that ends the scheme, because the scheme pattern
    // admits no colon.
    if (sep <= 0 || !isNetworkPortAddress(text))
        return refused(
            QStringLiteral("not a network address (rfc2217://HOST:PORT or "
                           "tcp://HOST:PORT)"),
            QStringLiteral("不是网络地址 (应为 rfc2217://主机:端口 或 tcp://主机:端口)"));
    const QString scheme = text.left(sep).toLower();
    NetworkPortAddress a;
    if (scheme == QLatin1String("rfc2217"))
        a.kind = NetworkPortKind::Rfc2217;
    else if (scheme == QLatin1String("tcp"))
        a.kind = NetworkPortKind::RawTcp;
    else
        return refused(
            QStringLiteral("unknown kind of network port \"%1\" (rfc2217 or tcp)")
                .arg(text.left(sep)),
            QStringLiteral("未知的网络端口类型 \"%1\" (应为 rfc2217 或 tcp)").arg(text.left(sep)));
    const QString rest = text.mid(sep + 3);
    QString host;
    QString port;
    bool hasPort = false;
    // "[fe80::1]:4000" has its closing bracket at index 8, so the host is the 7 characters from
    // index 1 and ":4000" remains for the port.
    if (rest.startsWith(QLatin1Char('['))) {
        const qsizetype close = rest.indexOf(QLatin1Char(']'));
        if (close < 0)
            return refused(QStringLiteral("the IPv6 address lacks its closing bracket"),
                           QStringLiteral("IPv6 地址缺少右方括号"));
        host = rest.mid(1, close - 1);
        const QString after = rest.mid(close + 1);
        if (!after.isEmpty() && !after.startsWith(QLatin1Char(':')))
            return refused(QStringLiteral("unexpected \"%1\" after the address").arg(after),
                           QStringLiteral("地址后有多余的 \"%1\"").arg(after));
        hasPort = after.startsWith(QLatin1Char(':'));
        port = after.mid(1);
    } else {
        const qsizetype colon = rest.lastIndexOf(QLatin1Char(':'));
        // Two colons without brackets leave open where the host ends, so "fe80::1" is refused
        // rather than read as port 1.
        if (colon >= 0 && rest.indexOf(QLatin1Char(':')) != colon)
            return refused(QStringLiteral("an IPv6 address goes in brackets: [%1]:PORT").arg(rest),
                           QStringLiteral("IPv6 地址须写在方括号内: [%1]:端口").arg(rest));
        hasPort = colon >= 0;
        host = hasPort ? rest.left(colon) : rest;
        port = hasPort ? rest.mid(colon + 1) : QString();
    }
    // Filters characters and does not check the form. The colon is there for bracketed addresses,
    // the percent sign for a zone as in "fe80::1%eth0".
    static const QRegularExpression hostChars(QStringLiteral("^[A-Za-z0-9._:%-]+$"));
    if (host.isEmpty())
        return refused(QStringLiteral("no host"), QStringLiteral("缺少主机名"));
    if (!hostChars.match(host).hasMatch())
        return refused(QStringLiteral("\"%1\" is not a host name or address").arg(host),
                       QStringLiteral("\"%1\" 不是主机名或地址").arg(host));
    if (!hasPort || port.isEmpty())
        return refused(QStringLiteral("no port number (HOST:PORT)"),
                       QStringLiteral("缺少端口号 (主机:端口)"));
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,5}$"));
    // Five digits at most cannot overflow an int. Any other text becomes 0, which the range test
    // refuses just as it does 65536, while "00080" gives 80.
    const int number = digits.match(port).hasMatch() ? port.toInt() : 0;
    if (number < 1 || number > 65535)
        return refused(QStringLiteral("\"%1\" is not a port number (1 to 65535)").arg(port),
                       QStringLiteral("\"%1\" 不是端口号 (1 到 65535)").arg(port));
    a.host = host;
    a.port = static_cast<std::uint16_t>(number);
    return NetworkPortAddressParse{a, {}, {}};
}

} // namespace platform
