// A host name's resolution stays inside the bound of a connect, against a name server that
// never answers (in a network and mount namespace of the test's own, so no outside name server
// is ever asked).

#include "platform/host_lookup.h"
#include "platform/network_port_problem.h"
#include "platform/serial_port.h"
#include "platform/serial_port_network.h"
#include "platform/tcp_connection.h"
#include "tests/support/fixtures/own_network_namespace.h"

#include <netdb.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <thread>

#include <gtest/gtest.h>

namespace platform {
namespace {

const QString kSilentName = QStringLiteral("module-7.plant.example");

TEST(HostLookup, AddressesAndLocalNamesResolveWithoutTheNameServer) {
    RUN_IN_OWN_NETWORK_NAMESPACE_WITH_MOUNTS((testsupport::SilentNameServer()), false, true);
    for (const char* host : {"127.0.0.1", "::1", "localhost"}) {
        const HostLookup lookup = lookUpHost(QString::fromLatin1(host), 502, 60000);
        ASSERT_EQ(lookup.outcome, HostLookup::Outcome::Resolved) << host;
        ASSERT_NE(lookup.addresses, nullptr);
        EXPECT_EQ(lookup.addresses->ai_socktype, SOCK_STREAM);
    }
    EXPECT_EQ(lookUpHost(QStringLiteral("no such host!"), 502, 60000).outcome,
              HostLookup::Outcome::Unresolved);
}

TEST(HostLookup, ASilentNameServerEndsTheWaitAtTheBoundOrWhenWoken) {
    RUN_IN_OWN_NETWORK_NAMESPACE_WITH_MOUNTS((testsupport::SilentNameServer()), false, true);
    EXPECT_EQ(lookUpHost(kSilentName, 502, 200).outcome, HostLookup::Outcome::TimedOut);

    // A close of the port wakes an open that waits for the name server.
    const int wake = ::eventfd(0, EFD_CLOEXEC);
    ASSERT_GE(wake, 0);
    std::thread waker([wake] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const std::uint64_t one = 1;
        EXPECT_EQ(::write(wake, &one, sizeof one), static_cast<ssize_t>(sizeof one));
    });
    EXPECT_EQ(lookUpHost(kSilentName, 502, 600000, wake).outcome, HostLookup::Outcome::Interrupted);
    waker.join();
    ::close(wake);
}

// Both kinds of connection that take a host name: a Modbus TCP server's and a device server's
// serial port.
TEST(HostLookup, ConnectsToANameThatIsNotResolvedInTimeSaySo) {
    RUN_IN_OWN_NETWORK_NAMESPACE_WITH_MOUNTS((testsupport::SilentNameServer()), false, true);
    const TcpConnection::Attempt attempt = TcpConnection::connect(kSilentName, 502, 300);
    EXPECT_EQ(attempt.failure, TcpConnection::Failure::UnresolvedInTime);
    EXPECT_EQ(attempt.connection, nullptr);

    detail::NetworkSerialLink::setTimesForTesting(300, 300);
    const QString url = QStringLiteral("rfc2217://%1:2217").arg(kSilentName);
    SerialPort port;
    EXPECT_EQ(port.open(url), SerialOpenResult::Missing);
    const auto problem = lastNetworkPortProblem(url);
    ASSERT_TRUE(problem.has_value());
    EXPECT_TRUE(problem->english.contains(QLatin1String("was not resolved within 0.3 s")))
        << problem->english.toStdString();
    detail::NetworkSerialLink::setTimesForTesting(20000, 3000);
}

} // namespace
} // namespace platform
