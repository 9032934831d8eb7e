#pragma once
// The network settings group: the adapter list and its address line, the protocol choice with
// the controls it enables and captions, and how the port fields are read. User-interface thread.

#include "platform/network_adapters.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace linkterm {

// Protocol indices of list 1017.
enum NetProtocol : int { kUdp = 0, kTcpServer = 1, kTcpClient = 2 };

inline constexpr int kAdapterList = 1121;
inline constexpr int kRefreshButton = 1127;
inline constexpr int kProtocolList = 1017;
inline constexpr int kLocalPortEdit = 1125;
inline constexpr int kRandomPortBox = 1193;
inline constexpr int kTargetIp = 1013;
inline constexpr int kTargetPortEdit = 1012;
inline constexpr int kAdapterLine = 1143;
inline constexpr int kNetOpenButton = 1010;
inline constexpr int kNetStatus = 1173;

// Fills and presets the group, lists the adapters (dialog start).
void InitNetworkSettings();
// Enables, disables and captions the controls for the selected protocol.
void ApplyProtocolChoice();
// Lists the adapters again, selects the first and shows it.
void ListAdapters();
// Shows the selected adapter: its address line, LocalAddress and the target IP.
void ShowAdapter();

// The address of the adapter shown last (host byte order); 0 (every local address) until one
// has been shown or when there is none.
std::uint32_t LocalAddress();
// AdapterTable: the adapters of the last listing, entry k - 1 for list entry k. It holds every
// adapter the system lists, however many there are.
const std::vector<platform::NetworkAdapter>& AdapterTable();

// "%d.%s": list entry k (from 1) of an adapter.
QString AdapterEntry(int k, const platform::NetworkAdapter& adapter);
// "IP:192.168.1.10 MAC:00-1A-2B-3C-4D-5E".
QString AdapterLine(const platform::NetworkAdapter& adapter);
// The line shown when no adapter is listed: the terminal then binds to every local address.
QString NoAdapterLine();

// A port field: at most its first 7 characters, the decimal number at their start (no digits: 0).
int ReadPortField(const QString& text);
// The target port: 1 to 65535, else nullopt ("端口号输入错误！").
std::optional<std::uint16_t> TargetPortOf(const QString& text);
// The local port: the low 16 bits of the number, no range test (0: the system chooses).
std::uint16_t LocalPortOf(const QString& text);

} // namespace linkterm
