#include "linkterm/serial/serial_device.h"

#include "platform/serial_port.h"

#include <atomic>
#include <thread>

namespace linkterm {

namespace {

class PortLink : public SerialLink {
public:
    platform::SerialPort port;

    bool clearErrors() override {
        if (!port.isOpen())
            return false;
        return !port.errorState().deviceGone;
    }
    int bytesWaiting() override { return port.bytesWaiting(); }
    int read(char* buffer, int max) override {
        return max > 0 ? static_cast<int>(port.read(buffer, static_cast<std::size_t>(max))) : 0;
    }
    bool waitForData(int ms) override {
        port.waitReadable(ms);
        return true;
    }
    int write(const char* data, int count) override {
        return count > 0 ? static_cast<int>(port.write(data, static_cast<std::size_t>(count))) : 0;
    }
    void close() override { port.close(); }
    bool setRts(bool on) override { return port.setRts(on); }
    bool setDtr(bool on) override { return port.setDtr(on); }
    bool sendBreak(int ms) override { return port.sendBreak(ms); }
    std::optional<platform::SerialModemLines> modemLines() override { return port.modemLines(); }
};

platform::SerialParity parityOf(SerialParity p) {
    switch (p) {
    case SerialParity::Odd:
        return platform::SerialParity::Odd;
    case SerialParity::Even:
        return platform::SerialParity::Even;
    case SerialParity::Mark:
        return platform::SerialParity::Mark;
    case SerialParity::Space:
        return platform::SerialParity::Space;
    case SerialParity::None:
        break;
    }
    return platform::SerialParity::None;
}

platform::SerialStopBits stopBitsOf(SerialStopBits s) {
    switch (s) {
    case SerialStopBits::OneAndHalf:
        return platform::SerialStopBits::OneAndHalf;
    case SerialStopBits::Two:
        return platform::SerialStopBits::Two;
    case SerialStopBits::One:
        break;
    }
    return platform::SerialStopBits::One;
}

// The open on a link made by the caller, which may cancel it from another thread.
SerialOpenResult openOn(const std::shared_ptr<PortLink>& link, const QString& path,
                        const SerialLineChoice& choice) {
    if (const auto r = link->port.open(path); r != platform::SerialOpenResult::Ok)
        return {r == platform::SerialOpenResult::Cancelled ? SerialOpenOutcome::Cancelled
                                                           : SerialOpenOutcome::Unavailable,
                nullptr};
    // The receive thread asks only for the bytes already waiting, so a read returns at once;
    // these time-outs bound a read that finds fewer than it was told.
    link->port.setReadTimeouts({1000, 500, 5000});
    // A write may take 5 s per byte, plus one second, before it gives up.
    link->port.setWriteTimeouts({5000, 1000});
    platform::SerialLineSettings settings;
    settings.baudRate = static_cast<std::uint32_t>(choice.baudRate);
    settings.dataBits = choice.dataBits;
    settings.parity = parityOf(choice.parity);
    settings.stopBits = stopBitsOf(choice.stopBits);
    // Flow control stays as the device had it when it was opened.
    if (const auto current = link->port.settings())
        settings.flowControl = current->flowControl;
    if (!link->port.apply(settings)) {
        link->port.close();
        return {SerialOpenOutcome::Refused, nullptr};
    }
    return {SerialOpenOutcome::Opened, link};
}

} // namespace

SerialOpenResult OpenSerialDevice(const QString& path, const SerialLineChoice& choice) {
    return openOn(std::make_shared<PortLink>(), path, choice);
}

struct SerialDeviceOpening::Job {
    std::shared_ptr<PortLink> link = std::make_shared<PortLink>();
    SerialOpenResult result; // written by the thread before done
    std::atomic<bool> done{false};
    std::atomic<bool> cancelled{false};
    std::thread thread;
};

SerialDeviceOpening::SerialDeviceOpening(const QString& path, const SerialLineChoice& choice)
    : job_(std::make_unique<Job>()) {
    job_->thread = std::thread([job = job_.get(), path, choice] {
        job->result = openOn(job->link, path, choice);
        job->done.store(true);
    });
}

SerialDeviceOpening::~SerialDeviceOpening() {
    if (!job_->done.load())
        cancel(); // a port that opened and was taken stays as it is
    if (job_->thread.joinable())
        job_->thread.join();
}

bool SerialDeviceOpening::finished() const {
    return job_->done.load();
}

SerialOpenResult SerialDeviceOpening::takeResult() {
    if (job_->cancelled.load() || !job_->done.load())
        return {SerialOpenOutcome::Cancelled, nullptr};
    return std::move(job_->result);
}

void SerialDeviceOpening::cancel() {
    if (job_->cancelled.exchange(true))
        return;
    job_->link->port.cancelOpen();
}

} // namespace linkterm
