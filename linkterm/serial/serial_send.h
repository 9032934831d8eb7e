#pragma once
// The serial send path: "发送" starts or stops the serial sender, which sends the send area
// (or the chosen file) once or every interval.

#include "linkterm/channels/send_controls.h"
#include "linkterm/datapath/sender.h"

namespace linkterm {

struct SendFileSlot;

void OnSerialSendButton(SendFileSlot& fileSlot);
// job: the send-file slot when "发送文件" is ticked, else nullptr.
void StartSerialSender(SendFileSlot* job);
void StopSerialSender();
// SerialSending: a serial sender run is active.
bool SerialSending();

// The sender thread's procedure: one send, or one every interval until the run is stopped.
void SerialSender(SendFileSlot* job, SendRun& run);
// Sends the send area once.
void SerialSendOnce(const SendRun& run);
// Sends content once on the open port (the messages of a send that finds the port closed).
void SerialSendContent(const SendContent& content, const SendRun& run);
// Sends data once on a run of the serial sender, as "发送" does (a saved command): refused
// with "串口未打开，无法发送数据" while the port is closed, and while a send runs. False when
// refused.
bool SendSerialBytesOnce(const QByteArray& data);

// Sends the slot's file once, from its start, in pieces of 512 bytes (nothing when the port is
// closed or the slot holds no file).
void SerialSendFileOnce(SendFileSlot& slot, const SendRun& run);

// Stops the sender and waits for its thread (exit).
void ShutdownSerialSender();

} // namespace linkterm
