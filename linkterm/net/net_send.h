#pragma once
// The network send path: "发送" 1024 starts or stops the network sender, which sends the send
// area (or the chosen file) once or every interval, in pieces of 128 bytes: on the data socket
// for TCP, as one datagram per piece to the target for UDP.

#include "linkterm/channels/send_controls.h"
#include "linkterm/datapath/sender.h"
#include "platform/data_file.h"
#include "platform/socket.h"

namespace linkterm {

struct SendFileSlot;

inline constexpr int kNetPieceSize = 128;

void OnNetSendButton(SendFileSlot& fileSlot);
// job: the send-file slot when "发送文件" is ticked, else nullptr. Makes no test of the
// connection: every send tests it.
void StartNetSender(SendFileSlot* job);
void StopNetSender();
// NetSending: a network sender run is active.
bool NetSending();

// The sender thread's procedure: one send, or one every interval until the run is stopped.
void NetSender(SendFileSlot* job, SendRun& run);
// Sends the send area once, with the messages "无客户端接入，无法发送数据" and
// "无网络连接，无法发送数据", and "发送数据失败！" with the system's reason when a send is refused
// for good.
void NetSendOnce(const SendRun& run);
// Sends data once on a run of the network sender, as "发送" does (a saved command), with the
// same messages; refused while a send runs. False when refused.
bool SendNetBytesOnce(const QByteArray& data);
// Sends the content on socket (TCP) or to target (UDP): the new line first (for UDP a datagram
// of its own), then pieces of 128 bytes; a piece that the system cannot take now is tried
// again after the 1 ms pause. Returns the data bytes sent; a send the system refuses for good
// ends there, its error number in *failure when given.
qsizetype SendOnNetwork(platform::Socket& socket, bool datagrams,
                        const platform::Ipv4Endpoint& target, const SendContent& content,
                        const SendRun& run, int* failure = nullptr);

// Sends the file from its start on socket (TCP) or to target (UDP), in pieces of 128 bytes, one
// datagram each for UDP; a piece the system takes in part is completed before the next, one it
// cannot take now is tried again after the 1 ms pause. Returns the bytes sent; a refusal for
// good ends the send as above.
qint64 SendFileOnNetwork(platform::Socket& socket, bool datagrams,
                         const platform::Ipv4Endpoint& target, platform::DataFile& file,
                         const SendRun& run, int* failure = nullptr);
// Sends the slot's file once, with the same refusals as NetSendOnce ("无客户端接入，无法发送数据",
// "无网络连接，无法发送数据"); a slot without a file sends nothing.
void NetSendFileOnce(SendFileSlot& slot, const SendRun& run);

// Stops the sender and waits for its thread (exit).
void ShutdownNetSender();

} // namespace linkterm
