#include "platform/serial_access.h"

#include "platform/network_port_address.h"
#include "platform/network_port_problem.h"
#include "platform/serial_device_map.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fcntl.h>
#include <vector>

namespace platform {

namespace {

QString userName() {
    if (const passwd* pw = getpwuid(geteuid()))
        return QString::fromLocal8Bit(pw->pw_name);
    return QString::number(geteuid());
}

// The process holds gid now (its own group or a supplementary one).
bool processHasGroup(gid_t gid) {
    if (getegid() == gid)
        return true;
    const int n = getgroups(0, nullptr);
    if (n <= 0)
        return false;
    std::vector<gid_t> groups(static_cast<std::size_t>(n));
    const int got = getgroups(n, groups.data());
    for (int i = 0; i < got; ++i)
        if (groups[static_cast<std::size_t>(i)] == gid)
            return true;
    return false;
}

// The group database lists the user in it: the user was added, but this session started before.
bool groupListsUser(const group& g, const QByteArray& user) {
    for (char** member = g.gr_mem; member && *member; ++member)
        if (user == *member)
            return true;
    return false;
}

// What went wrong the last time with a port on the network, naming its COM name and address.
QString networkPortHint(const QString& address) {
    const auto problem = lastNetworkPortProblem(address);
    if (!problem)
        return {};
    const auto com = serialDeviceComNumber(address);
    const QString name = com ? QStringLiteral("COM%1 (%2)").arg(*com).arg(address) : address;
    return QStringLiteral("%1: %2").arg(name, problem->chinese);
}

} // namespace

QString serialAccessHint(const QString& devicePath) {
    if (isNetworkPortAddress(devicePath))
        return networkPortHint(devicePath);
    const QByteArray path = devicePath.toLocal8Bit();
    struct stat st {};
    if (path.isEmpty() || stat(path.constData(), &st) != 0)
        return {};
    // AT_EACCESS checks with the identity that open() uses, not the real one.
    if (faccessat(AT_FDCWD, path.constData(), R_OK | W_OK, AT_EACCESS) == 0 ||
        (errno != EACCES && errno != EPERM))
        return {};
    const group* g = getgrgid(st.st_gid);
    const QString groupName = g ? QString::fromLocal8Bit(g->gr_name) : QString::number(st.st_gid);
    const QString user = userName();
    if (g && !processHasGroup(st.st_gid) && groupListsUser(*g, user.toLocal8Bit()))
        return QStringLiteral("没有打开 %1 的权限：该设备属于用户组 %2，用户 %3 已加入该组，"
                              "但要注销并重新登录后才生效。")
            .arg(devicePath, groupName, user);
    return QStringLiteral("没有打开 %1 的权限：该设备属于用户组 %2，当前用户 %3 不在该组中。"
                          "请把用户加入该组（sudo usermod -aG %2 %3），注销并重新登录后再试。")
        .arg(devicePath, groupName, user);
}

QString withSerialAccessHint(const QString& message, const QString& devicePath) {
    const QString hint = serialAccessHint(devicePath);
    return hint.isEmpty() ? message : message + QStringLiteral("\n\n") + hint;
}

QString serialAccessHintForMappedDevices() {
    const auto devices = listSerialDevices();
    if (!devices)
        return {};
    for (const SerialDevice& d : *devices)
        if (QString hint = serialAccessHint(d.path); !hint.isEmpty())
            return hint;
    return {};
}

} // namespace platform
