#include "platform/serial_device_map.h"

#include "platform/clock.h"
#include "platform/config_folder.h"
#include "platform/network_port_address.h"
#include "platform/small_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSerialPortInfo>
#include <QStringList>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <map>
#include <mutex>
#include <set>

namespace platform {

namespace {

const char kFileHeader[] =
    "# Serial device map of the TQ4802 kit: one line per port, COM<number>=<device path>,\n"
    "# or COM<number>=rfc2217://HOST:PORT or tcp://HOST:PORT for a port of a device server.\n"
    "# Hardware found on this machine is added by the tools and keeps its number; any other\n"
    "# device (a pseudo-terminal, a socat link) can be added by hand. Lines starting with #\n"
    "# are comments.\n";

std::mutex& discoveryMutex() {
    static std::mutex m;
    return m;
}

struct RefreshState {
    bool ran = false;
    Tick last = 0;
};

RefreshState& refreshState() { // guarded by discoveryMutex()
    static RefreshState s;
    return s;
}

std::function<std::vector<DiscoveredSerialPort>()>& discoveryOverride() {
    static std::function<std::vector<DiscoveredSerialPort>()> f;
    return f;
}

std::vector<DiscoveredSerialPort> runDiscovery() {
    std::function<std::vector<DiscoveredSerialPort>()> f;
    {
        std::lock_guard lock(discoveryMutex());
        f = discoveryOverride();
    }
    return f ? f() : discoverSerialHardware();
}

struct MapEntry {
    int comNumber;
    QString path;
    int line; // index into MapFile::lines
};

// The map file as lines, so that a rewrite keeps the user's comments and even the lines it
// cannot parse.
struct MapFile {
    bool existed = false;
    QList<QByteArray> lines;       // as they stand in the file, without their line breaks
    std::vector<MapEntry> entries; // first line of each COM number only
};

std::optional<std::pair<int, QString>> parseLine(const QByteArray& raw) {
    const auto entry = parseSerialDeviceMapLine(QString::fromUtf8(raw));
    if (!entry)
        return std::nullopt;
    return std::make_pair(entry->comNumber, entry->path);
}

void parseEntries(MapFile& map) {
    map.entries.clear();
    std::set<int> seen;
    for (int i = 0; i < map.lines.size(); ++i) {
        const auto parsed = parseLine(map.lines[i]);
        if (parsed && seen.insert(parsed->first).second)
            map.entries.push_back({parsed->first, parsed->second, i});
    }
}

std::atomic<long>& mapReads() {
    static std::atomic<long> n{0};
    return n;
}

std::optional<MapFile> readMap() {
    mapReads().fetch_add(1);
    MapFile map;
    const SmallFileRead read = readSmallFile(serialDeviceMapFile());
    if (read.status == SmallFileRead::Status::Missing)
        return map;
    map.existed = true;
    if (!read.ok()) {
        // Said once: the tools list the map often.
        static std::atomic<bool> said{false};
        if (!said.exchange(true)) {
            const QByteArray line = (serialDeviceMapFile() + QStringLiteral(": ") +
                                     describeSmallFileRead(read) + QStringLiteral(": not used\n"))
                                        .toLocal8Bit();
            std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stderr);
        }
        return std::nullopt;
    }
    map.lines = serialDeviceMapLines(read.bytes);
    parseEntries(map);
    return map;
}

// The map of the listing under way on this thread (SerialDeviceListing), read once for all
// the port numbers that the listing probes.
struct ListingState {
    std::optional<MapFile> map;
};
thread_local ListingState* tListing = nullptr;

std::optional<MapFile> currentMap() {
    return tListing ? tListing->map : readMap();
}

bool writeMap(const MapFile& map) {
    if (!QDir().mkpath(configFolder()))
        return false;
    QByteArray out;
    if (!map.existed)
        out += kFileHeader;
    for (const QByteArray& l : map.lines)
        out += l + '\n';
    return replaceSmallFile(serialDeviceMapFile(), out) == 0;
}

// Serialises changes of the map between processes (the simulator and the tools may register
// at the same time). The lock lives in a file of its own because the map is replaced by
// rename on every write.
class MapLock {
public:
    MapLock() {
        QDir().mkpath(configFolder());
        const QByteArray path = (serialDeviceMapFile() + QStringLiteral(".lock")).toLocal8Bit();
        fd_ = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ >= 0)
            while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
            }
    }
    ~MapLock() {
        if (fd_ >= 0)
            ::close(fd_); // releases the lock
    }
    MapLock(const MapLock&) = delete;
    MapLock& operator=(const MapLock&) = delete;

private:
    int fd_ = -1;
};

// A network port cannot be seen without connecting to it (which would take the server's one
// client place), so it counts as present; its open says what is wrong with it.
bool present(const QString& path) {
    return isNetworkPortAddress(path) || QFileInfo::exists(path);
}

bool isPseudoTerminal(const QString& path) {
    return path.startsWith(QStringLiteral("/dev/pts/"));
}

// A process that registers a pseudo-terminal holds a lock on an owner file of its COM number
// (naming the path) for as long as it runs; the system releases it when the process ends,
// however it ends. A killed simulator leaves its line in the map, and the system soon gives its
// pseudo-terminal number to another program: the free lock tells that the line no longer
// names the simulator's device, so the tools do not open a stranger's terminal under its name.
QString ownerFile(int com) {
    return QDir(configFolder()).filePath(QStringLiteral("serial-ports.owners/COM%1").arg(com));
}

std::mutex& ownersMutex() {
    static std::mutex m;
    return m;
}

std::map<int, int>& heldOwners() { // COM number -> locked descriptor, under ownersMutex()
    static std::map<int, int> held;
    return held;
}

void releaseOwner(int com) {
    std::lock_guard lock(ownersMutex());
    auto it = heldOwners().find(com);
    if (it == heldOwners().end())
        return;
    ::close(it->second); // releases the lock
    heldOwners().erase(it);
}

void holdOwner(int com, const QString& path) {
    releaseOwner(com);
    QDir().mkpath(QFileInfo(ownerFile(com)).path());
    const QByteArray name = QFile::encodeName(ownerFile(com));
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const QByteArray record = path.toUtf8() + '\n';
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 ||
        ::write(fd, record.constData(), static_cast<size_t>(record.size())) != record.size()) {
        ::close(fd);
        return;
    }
    std::lock_guard lock(ownersMutex());
    heldOwners()[com] = fd;
}

// The entry was registered by a process that has ended. An entry without an owner file (a line
// written by hand), or whose owner file names another path, is not judged here.
bool ownerGone(const MapEntry& e) {
    if (!isPseudoTerminal(e.path))
        return false;
    const int fd =
        ::open(QFile::encodeName(ownerFile(e.comNumber)).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char buf[512];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    const bool ours = n > 0 && QByteArray(buf, static_cast<qsizetype>(n)) == e.path.toUtf8() + '\n';
    // This process's own lock is on another open file, so it refuses this one too.
    const bool released = ours && flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return released;
}

// Registering again a path that the map already holds under a number: when its owner has ended
// (the system gave the same pseudo-terminal to this process), this process becomes the owner.
int reclaim(const MapEntry& e) {
    if (ownerGone(e))
        holdOwner(e.comNumber, e.path);
    return e.comNumber;
}

// The entry names a device that the tools can open under its COM name.
bool usable(const MapEntry& e) {
    return present(e.path) && !ownerGone(e);
}

// A pseudo-terminal that is gone will never come back under the same name for the same
// program, so its number is free again (a simulator that was killed leaves such a line); so is
// one whose registering process has ended.
bool stale(const MapEntry& e) {
    return isPseudoTerminal(e.path) && !usable(e);
}

const MapEntry* entryOf(const MapFile& map, int com) {
    for (const auto& e : map.entries)
        if (e.comNumber == com)
            return &e;
    return nullptr;
}

int lowestFree(const MapFile& map) {
    for (int n = 1; n <= kMaxComNumber; ++n) {
        const MapEntry* e = entryOf(map, n);
        if (!e || stale(*e))
            return n;
    }
    return 0;
}

void removeLines(MapFile& map, std::set<int> lineIndexes) {
    for (auto it = lineIndexes.rbegin(); it != lineIndexes.rend(); ++it)
        map.lines.removeAt(*it);
}

QByteArray lineFor(int com, const QString& path) {
    return QStringLiteral("COM%1=%2").arg(com).arg(path).toUtf8();
}

// Every line naming com (duplicates included), so that a replaced entry leaves nothing behind.
std::set<int> linesOf(const MapFile& map, int com) {
    std::set<int> out;
    for (int i = 0; i < map.lines.size(); ++i) {
        const auto parsed = parseLine(map.lines[i]);
        if (parsed && parsed->first == com)
            out.insert(i);
    }
    return out;
}

} // namespace

std::optional<SerialDeviceMapLine> parseSerialDeviceMapLine(const QString& line) {
    static const QRegularExpression re(QStringLiteral(
        "^\\s*[Cc][Oo][Mm]([0-9]{1,3})\\s*=\\s*(/.*?|[A-Za-z][A-Za-z0-9+.-]*://.*?)\\s*$"));
    const auto m = re.match(line);
    if (!m.hasMatch())
        return std::nullopt;
    const int n = m.captured(1).toInt();
    if (n < 1 || n > kMaxComNumber)
        return std::nullopt;
    return SerialDeviceMapLine{n, m.captured(2)};
}

QList<QByteArray> serialDeviceMapLines(const QByteArray& fileText) {
    QList<QByteArray> lines = fileText.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QString serialDeviceMapFile() {
    return QDir(configFolder()).filePath(QStringLiteral("serial-ports.conf"));
}

std::vector<DiscoveredSerialPort> discoverSerialHardware() {
    // by-id links, resolved once: target node -> link
    std::vector<std::pair<QString, QString>> byId;
    const QDir idDir(QStringLiteral("/dev/serial/by-id"));
    for (const QFileInfo& fi :
         idDir.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot))
        byId.emplace_back(fi.canonicalFilePath(), fi.absoluteFilePath());

    std::vector<DiscoveredSerialPort> out;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        const QString node = info.systemLocation();
        if (node.isEmpty() || !present(node))
            continue;
        const QString canonical = QFileInfo(node).canonicalFilePath();
        QString stable = node;
        for (const auto& [target, link] : byId)
            if (target == canonical) {
                stable = link;
                break;
            }
        out.push_back({stable, node});
    }
    return out;
}

void setSerialDiscoveryForTesting(std::function<std::vector<DiscoveredSerialPort>()> discovery) {
    std::lock_guard lock(discoveryMutex());
    discoveryOverride() = std::move(discovery);
    refreshState().ran = false;
}

bool refreshSerialDevicesIfDue() {
    {
        std::lock_guard lock(discoveryMutex());
        RefreshState& s = refreshState();
        const Tick now = tickCount();
        if (s.ran && static_cast<Tick>(now - s.last) < 1000)
            return false;
        s.ran = true;
        s.last = now;
    }
    listSerialDevices();
    if (tListing)
        tListing->map = readMap(); // discovery may have added hardware
    return true;
}

std::optional<std::vector<SerialDevice>> listSerialDevices() {
    const std::vector<DiscoveredSerialPort> found = runDiscovery();
    MapLock lock;
    auto map = readMap();
    if (!map)
        return std::nullopt;

    bool changed = false;
    for (const auto& d : found) {
        bool known = false;
        for (const auto& e : map->entries)
            known = known || e.path == d.stablePath || e.path == d.nodePath;
        if (known)
            continue;
        const int n = lowestFree(*map);
        if (n == 0)
            break;
        removeLines(*map, linesOf(*map, n));
        map->lines.append(lineFor(n, d.stablePath));
        parseEntries(*map);
        changed = true;
    }
    if (changed && !writeMap(*map))
        return std::nullopt;

    std::vector<SerialDevice> out;
    for (const auto& e : map->entries)
        if (usable(e))
            out.push_back({e.comNumber, QStringLiteral("COM%1").arg(e.comNumber), e.path});
    std::sort(out.begin(), out.end(), [](const SerialDevice& a, const SerialDevice& b) {
        return a.comNumber < b.comNumber;
    });
    return out;
}

SerialDeviceListing::SerialDeviceListing() : state_(new ListingState{readMap()}), outer_(tListing) {
    tListing = static_cast<ListingState*>(state_);
}

SerialDeviceListing::~SerialDeviceListing() {
    tListing = static_cast<ListingState*>(outer_);
    delete static_cast<ListingState*>(state_);
}

bool inSerialDeviceListing() {
    return tListing != nullptr;
}

long serialDeviceMapReadCount() {
    return mapReads().load();
}

std::optional<QString> serialDevicePath(int comNumber) {
    const auto map = currentMap();
    if (!map)
        return std::nullopt;
    const MapEntry* e = entryOf(*map, comNumber);
    if (!e || !usable(*e))
        return std::nullopt;
    return e->path;
}

std::optional<int> serialDeviceComNumber(const QString& path) {
    const auto map = currentMap();
    if (!map)
        return std::nullopt;
    for (const auto& e : map->entries)
        if (e.path == path)
            return e.comNumber;
    return std::nullopt;
}

std::optional<int> registerSerialDevice(const QString& path, int preferredCom) {
    if ((!path.startsWith(QLatin1Char('/')) && !isNetworkPortAddress(path)) || preferredCom < 0 ||
        preferredCom > kMaxComNumber)
        return std::nullopt;
    MapLock lock;
    auto map = readMap();
    if (!map)
        return std::nullopt;

    int n = 0;
    if (preferredCom > 0) {
        const MapEntry* e = entryOf(*map, preferredCom);
        if (e && e->path == path)
            return reclaim(*e);
        if (e && !stale(*e))
            return std::nullopt;
        n = preferredCom;
    } else {
        for (const auto& e : map->entries)
            if (e.path == path)
                return reclaim(e);
        n = lowestFree(*map);
        if (n == 0)
            return std::nullopt;
    }
    removeLines(*map, linesOf(*map, n));
    map->lines.append(lineFor(n, path));
    if (!writeMap(*map))
        return std::nullopt;
    // The number's previous owner record (of a process that has ended) goes with its line.
    QFile::remove(ownerFile(n));
    if (isPseudoTerminal(path))
        holdOwner(n, path);
    return n;
}

bool unregisterSerialDevice(int comNumber, const QString& path) {
    MapLock lock;
    auto map = readMap();
    if (!map)
        return false;
    std::set<int> drop;
    for (int i : linesOf(*map, comNumber)) {
        const auto parsed = parseLine(map->lines[i]);
        if (path.isEmpty() || parsed->second == path)
            drop.insert(i);
    }
    if (drop.empty())
        return false;
    removeLines(*map, drop);
    if (!writeMap(*map))
        return false;
    releaseOwner(comNumber);
    QFile::remove(ownerFile(comNumber));
    return true;
}

} // namespace platform
