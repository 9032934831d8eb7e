#pragma once
// Recording the live monitor to a CSV file, in the columns and the form of the command line's
// watch --csv: the time (ISO 8601, local, with milliseconds), the four channel temperatures
// (one decimal; "error" for a sensor error; empty without an answer), the four inputs (0 or 1;
// empty without an answer), then the module temperature, which the watch does not read.

#include "platform/data_file.h"
#include "thermocfg/monitor/live_sample.h"

#include <QString>

namespace thermocfg {

QString LiveCsvHeader();
QString LiveCsvRow(const LiveSample& sample);

class LiveRecorder {
public:
    // Creates the file anew and writes the header; false (with the system's error) when either
    // fails.
    bool Start(const QString& path);
    // One line per sample; false when the write failed (the disk is full, the file is gone), and
    // the recording ends then: what was written stays.
    bool Append(const LiveSample& sample);
    void Stop();
    bool Recording() const { return file_.isOpen(); }
    int Error() const { return error_; }
    qint64 Rows() const { return rows_; }

private:
    bool Write(const QString& line);

    platform::DataFile file_;
    int error_ = 0;
    qint64 rows_ = 0;
};

} // namespace thermocfg
