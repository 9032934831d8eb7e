#include "platform/settings_store.h"

#include "platform/config_folder.h"
#include "platform/small_file.h"

#include <QDir>
#include <QSettings>
#include <QTemporaryFile>

#include <cstdio>
#include <mutex>
#include <optional>
#include <set>

namespace platform {

namespace {
QString fileOf(const QString& app) {
    return QDir(settingsFolder()).filePath(app + QStringLiteral(".ini"));
}

// Says once per file and kind of fault why a settings file is not used.
void warnOnce(const QString& file, const QString& why) {
    static std::mutex m;
    static std::set<QString> said;
    std::lock_guard lock(m);
    if (!said.insert(file + QLatin1Char('\n') + why).second)
        return;
    const QByteArray line = (file + QStringLiteral(": ") + why + QLatin1Char('\n')).toLocal8Bit();
    std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stderr);
}

// QSettings parses and writes the INI text in a private copy of the file: the settings file
// itself is only read by readSmallFile (no FIFO, device or giant file) and replaced by
// replaceSmallFile (a full disk leaves it as it was). Every copy has a name of its own, so
// QSettings' cache of parsed files never gives another copy's content.
class IniCopy {
public:
    explicit IniCopy(const QByteArray& text) {
        // The user's runtime folder (memory, private) when there is one; asking QStandardPaths
        // for it would warn, and make one, where there is none.
        QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
        if (folder.isEmpty() || !QDir(folder).exists())
            folder = QDir::tempPath();
        file_.setFileTemplate(
            QDir(folder).filePath(QStringLiteral("tq4802kit-settings-XXXXXX.ini")));
        ok_ = file_.open() && file_.write(text) == text.size() && file_.flush();
        file_.close();
    }
    bool ok() const { return ok_; }
    QString path() const { return file_.fileName(); }

private:
    QTemporaryFile file_;
    bool ok_ = false;
};

// The settings file's text; nothing when it exists but must not be used.
std::optional<QByteArray> settingsText(const QString& file) {
    const SmallFileRead read = readSmallFile(file);
    if (read.usable())
        return read.bytes;
    warnOnce(file, describeSmallFileRead(read) + QStringLiteral(": not used, defaults apply"));
    return std::nullopt;
}

// Text that the INI reader refuses (a section not closed, ...).
bool iniReaderRefuses(const QByteArray& text) {
    const IniCopy copy(text);
    if (!copy.ok())
        return true;
    QSettings s(copy.path(), QSettings::IniFormat);
    return s.status() != QSettings::NoError;
}

// A settings file is text: a zero byte or bytes that are not UTF-8 mean it was damaged (cut off
// by a full disk, overwritten), even where the reader would skip over them.
bool isDamagedText(const QByteArray& text) {
    return text.contains('\0') || !QByteArrayView(text).isValidUtf8() || iniReaderRefuses(text);
}
} // namespace

QString settingsFolder() {
    return configFolder();
}

QString loadSetting(const QString& app, const QString& section, const QString& key,
                    const QString& defaultValue) {
    const auto text = settingsText(fileOf(app));
    if (!text || text->isEmpty())
        return defaultValue;
    const IniCopy copy(*text);
    if (!copy.ok())
        return defaultValue;
    QSettings s(copy.path(), QSettings::IniFormat);
    return s.value(section + QLatin1Char('/') + key, defaultValue).toString();
}

bool saveSettings(const QString& app, const std::vector<SettingValue>& values) {
    const QString file = fileOf(app);
    // A file that is not used is not overwritten either: the user's FIFO or giant file stays.
    const auto text = settingsText(file);
    if (!text)
        return false;
    // A file the reader refuses holds nothing it could keep: what is saved now takes its place.
    const IniCopy copy(iniReaderRefuses(*text) ? QByteArray() : *text);
    if (!copy.ok()) {
        warnOnce(file, QStringLiteral("no room for a working copy: setting not saved"));
        return false;
    }
    {
        QSettings s(copy.path(), QSettings::IniFormat);
        for (const SettingValue& v : values)
            s.setValue(v.section + QLatin1Char('/') + v.key, v.value);
        s.sync();
        if (s.status() != QSettings::NoError) {
            warnOnce(file, QStringLiteral("working copy cannot be written: setting not saved"));
            return false;
        }
    }
    const SmallFileRead written = readSmallFile(copy.path());
    if (!written.ok() || (written.bytes.isEmpty() && !values.empty())) {
        warnOnce(file, QStringLiteral("working copy cannot be read: setting not saved"));
        return false;
    }
    QDir().mkpath(settingsFolder());
    if (const int error = replaceSmallFile(file, written.bytes); error != 0) {
        const QString why = systemErrorText(error);
        const QByteArray line =
            (file + QStringLiteral(": cannot be written (") + why + QStringLiteral(")\n"))
                .toLocal8Bit();
        std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stderr);
        return false;
    }
    return true;
}

bool saveSetting(const QString& app, const QString& section, const QString& key,
                 const QString& value) {
    return saveSettings(app, {SettingValue{section, key, value}});
}

SettingsFileState settingsFileState(const QString& app) {
    const SmallFileRead read = readSmallFile(fileOf(app));
    if (read.status == SmallFileRead::Status::Missing)
        return SettingsFileState::Missing;
    if (!read.ok())
        return SettingsFileState::Damaged;
    return isDamagedText(read.bytes) ? SettingsFileState::Damaged : SettingsFileState::Readable;
}

} // namespace platform
