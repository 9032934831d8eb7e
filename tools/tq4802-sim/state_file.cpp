#include "tools/tq4802-sim/state_file.h"

#include <QFile>
#include <QSaveFile>

namespace tq4802sim {

std::optional<ModuleConfig> loadState(const std::string& path, const ModuleConfig& base) {
    QFile f(QString::fromStdString(path));
    if (!f.exists())
        return base;
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return fromText(f.readAll().toStdString(), base);
}

bool saveState(const std::string& path, const ModuleConfig& config) {
    QSaveFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::WriteOnly))
        return false;
    const std::string text = toText(config);
    f.write(text.data(), static_cast<qint64>(text.size()));
    return f.commit();
}

} // namespace tq4802sim
