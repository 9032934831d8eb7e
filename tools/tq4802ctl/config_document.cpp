/*
 * Turns register words into the JSON document of dump, and such a document back into words to
 * write. Reading checks in stages (syntax, repeated keys, format, version, then values) and stops
 * at the first error, so a caller gets either the whole list or one message. Both directions take
 * their key names from KeyOf, which keeps what dump writes readable by load. Reading goes through
 * ConfigurationValues() twice: to learn which keys exist and to put the result in writing order.
 */
#include "tools/tq4802ctl/config_document.h"

#include "thermocfg/module/register_map.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace tq4802ctl {

namespace {

// The document key of a value: the module's keys at the top, the channels' in their objects.
QString KeyOf(const ValueRef& value) {
    // A channel value is named with its channel before the first dot: "ch1.k" gives "k", so the
    // channels share one set of keys.
    const QString name = value.Name();
    return value.channel < 0 ? name : name.section(QLatin1Char('.'), 1);
}

// Values kept as a code of a list, which a module may hold beyond the names the list gives.
bool IsCoded(Quantity quantity) {
    // Dump and load both go by this list: a quantity missing here would be dumped as null when its
    // code has no name, and {"code": N} would be refused for it on load.
    return quantity == Quantity::SensorType || quantity == Quantity::Baud ||
           quantity == Quantity::Parity || quantity == Quantity::StopBits ||
           quantity == Quantity::Enable;
}

const QString kCodeKey = QStringLiteral("code");

// The JSON value of a register word in a document: the plain "value" of a read, or, for a code
// that has no name (a rate the module lists as not supported, an unknown type), the code as it
// is, {"code": 0}, so that loading the document gives the module the same word.
QJsonValue DocumentValue(const ValueRef& value, std::uint16_t word) {
    // English is fixed here, not taken from the locale, so a document does not depend on who runs
    // the tool.
    const QJsonValue json = Show(value, word, Language::English).json;
    if (json.isNull() && IsCoded(value.quantity))
        return QJsonObject{{kCodeKey, word}};
    return json;
}

// The word of {"code": N}; nullopt for any other object.
std::optional<std::uint16_t> CodeOf(const QJsonValue& json) {
    const QJsonObject object = json.toObject();
    const QJsonValue code = object.value(kCodeKey);
    // The default -1 stands for a missing or non-numeric code and fails the range check; the
    // comparison with floor() turns away fractions, so 3 passes while 3.5 and 65536 do not. The
    // range has to be checked before the cast, as a double outside it has no defined value as
    // uint16_t.
    const double d = code.toDouble(-1);
    if (object.size() != 1 || !code.isDouble() || d < 0 || d > 65535 || d != std::floor(d))
        return std::nullopt;
    return static_cast<std::uint16_t>(d);
}

// The first key that an object of the document gives twice (a JSON reader keeps only one of
// them, so the other would be dropped without a word); nothing when every key is once.
// The text has been parsed as JSON already.
std::optional<QString> DuplicateKey(const QByteArray& text) {
    // One open object or array. Each level has its own keys, so "k" in two channels is no repeat.
    // expectKey is set after '{' and after a comma in an object, the two places where the next
    // string is a key.
    struct Level {
        bool object;
        std::set<QString> keys;
        bool expectKey;
    };
    std::vector<Level> levels;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '{' || c == '[') {
            levels.push_back({c == '{', {}, c == '{'});
        } else if (c == '}' || c == ']') {
            if (!levels.empty())
                levels.pop_back();
        } else if (c == ',') {
            if (!levels.empty() && levels.back().object)
                levels.back().expectKey = true;
        } else if (c == '"') {
            // Strings are skipped whole, so a brace or comma inside one does not change the
            // levels. A backslash takes the next byte along, so an escaped quote does not end the
            // string. Going by bytes works in UTF-8, where no byte of a multi-byte character
            // equals a quote or a backslash.
            qsizetype end = i + 1;
            while (end < text.size() && text[end] != '"')
                end += text[end] == '\\' ? 2 : 1;
            if (!levels.empty() && levels.back().expectKey) {
                // Cleared until the next comma, so in {"type": "PT100"} the second string is not
                // taken for a key.
                levels.back().expectKey = false;
                // The key as the reader takes it, escapes decoded.
                const QString key = QJsonDocument::fromJson("[" + text.mid(i, end - i + 1) + "]")
                                        .array()
                                        .at(0)
                                        .toString();
                if (!levels.back().keys.insert(key).second)
                    return key;
            }
            i = end;
        }
    }
    return std::nullopt;
}

ConfigError Usage(const Bilingual& message) {
    return {kExitUsage, message};
}

} // namespace

QByteArray ConfigDocument(const std::vector<ConfigEntry>& entries) {
    QJsonObject root{{QStringLiteral("format"), kConfigFormat},
                     {QStringLiteral("version"), kConfigVersion}};
    // Sorted by channel index, so the list comes out in channel order whatever the order of the
    // entries, and a channel without entries gets no object. Indexes count from 0 here and from 1
    // in the document: index 2 is written as "channel": 3.
    std::map<int, QJsonObject> channels;
    for (const ConfigEntry& entry : entries) {
        const QJsonValue json = DocumentValue(entry.value, entry.word);
        if (entry.value.channel < 0) {
            root.insert(KeyOf(entry.value), json);
        } else {
            QJsonObject& channel = channels[entry.value.channel];
            channel.insert(QStringLiteral("channel"), entry.value.channel + 1);
            channel.insert(KeyOf(entry.value), json);
        }
    }
    QJsonArray list;
    for (const auto& [index, channel] : channels)
        list.append(channel);
    root.insert(QStringLiteral("channels"), list);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

std::variant<std::vector<ConfigEntry>, ConfigError> ParseConfigDocument(const QByteArray& bytes) {
    QJsonParseError parseError{};
    // This check has to come first, as DuplicateKey counts on well-formed JSON. DuplicateKey in
    // turn needs the bytes, because the parsed document no longer shows a repeated key.
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return Usage(Bilingual{QStringLiteral("not a JSON object (%1 at byte %2)"),
                               QStringLiteral("不是 JSON 对象 (%1，第 %2 字节)")}
                         .arg(parseError.errorString())
                         .arg(parseError.offset));
    if (const auto duplicate = DuplicateKey(bytes))
        return Usage(Bilingual{QStringLiteral("the key \"%1\" is given twice"),
                               QStringLiteral("键 \"%1\" 重复")}
                         .arg(*duplicate));
    const QJsonObject root = document.object();
    if (root.value(QStringLiteral("format")).toString() != kConfigFormat)
        return Usage(Bilingual{QStringLiteral("\"format\" must be \"%1\""),
                               QStringLiteral("\"format\" 必须为 \"%1\"")}
                         .arg(kConfigFormat));
    const QJsonValue version = root.value(QStringLiteral("version"));
    // Compared as a double: 1.0 is accepted as 1, while 1.5 and the string "1" are refused.
    if (!version.isDouble() || version.toDouble() != kConfigVersion)
        return Usage(Bilingual{QStringLiteral("\"version\" %1 is not known; this tool reads "
                                              "version %2"),
                               QStringLiteral("不认识 \"version\" %1；本工具读取版本 %2")}
                         .arg(version.isDouble() ? QString::number(version.toDouble())
                                                 : QStringLiteral("(none)"))
                         .arg(kConfigVersion));

    // Which document key (module level, or per channel) stands for which value.
    std::map<QString, ValueRef> moduleKeys;
    std::map<QString, Quantity> channelKeys;
    // For a channel key just the quantity is kept; the channel number comes from the document.
    // emplace keeps the first of the keys that the channels repeat.
    for (const ValueRef& value : ConfigurationValues()) {
        if (value.channel < 0)
            moduleKeys.emplace(KeyOf(value), value);
        else
            channelKeys.emplace(KeyOf(value), value.quantity);
    }

    std::vector<ConfigEntry> wanted;
    // Adds one entry to wanted, or returns the error and adds nothing. An object can only mean a
    // raw code and is settled first; its word bypasses ParseWriteValue, since a code without a
    // name has no text to parse.
    const auto take = [&](const ValueRef& value, const QJsonValue& json,
                          const QString& where) -> std::optional<ConfigError> {
        if (json.isObject()) {
            const auto code = IsCoded(value.quantity) ? CodeOf(json) : std::nullopt;
            if (!code)
                return Usage(Bilingual{QStringLiteral("%1: an object must be {\"code\": 0 to "
                                                      "65535} and only for a code"),
                                       QStringLiteral("%1: 对象只能是 {\"code\": 0 到 65535}，"
                                                      "且仅用于代码")}
                                 .arg(where));
            wanted.push_back({value, *code});
            return std::nullopt;
        }
        const std::optional<QString> text = WriteTextOfJson(json);
        if (!text)
            return Usage(Bilingual{QStringLiteral("%1: a value is needed, not null"),
                                   QStringLiteral("%1: 需要一个值，不能为 null")}
                             .arg(where));
        const ParsedWrite parsed = ParseWriteValue(value, *text);
        // A refusal names the value itself (ch1.k, station), which is where it stands.
        if (const auto* refusal = std::get_if<Bilingual>(&parsed))
            return ConfigError{kExitRefused, *refusal};
        wanted.push_back({value, std::get<std::uint16_t>(parsed)});
        return std::nullopt;
    };

    for (auto it = root.begin(); it != root.end(); ++it) {
        const QString key = it.key();
        if (key == QLatin1String("format") || key == QLatin1String("version") ||
            key == QLatin1String("channels"))
            continue;
        const auto known = moduleKeys.find(key);
        if (known == moduleKeys.end())
            return Usage(
                Bilingual{QStringLiteral("unknown key \"%1\""), QStringLiteral("未知的键 \"%1\"")}
                    .arg(key));
        if (auto error = take(known->second, it.value(), key))
            return *error;
    }

    const QJsonValue channelsValue = root.value(QStringLiteral("channels"));
    // A missing list is allowed, and toArray() then yields no items; "channels": null is present
    // but no array, so it is an error.
    if (!channelsValue.isUndefined() && !channelsValue.isArray())
        return Usage(Bilingual{QStringLiteral("\"channels\" must be a list"),
                               QStringLiteral("\"channels\" 必须是数组")});
    std::set<int> seen;
    for (const QJsonValue& item : channelsValue.toArray()) {
        const QJsonObject channel = item.toObject();
        const QJsonValue number = channel.value(QStringLiteral("channel"));
        const int n = number.isDouble() ? number.toInt(-1) : -1;
        if (!item.isObject() || n < 1 || n > thermocfg::regs::kChannelCount ||
            number.toDouble() != n)
            return Usage(Bilingual{QStringLiteral("every entry of \"channels\" needs \"channel\" "
                                                  "1 to 4"),
                                   QStringLiteral("\"channels\" 的每一项都需要 \"channel\" "
                                                  "(1 到 4)")});
        // DuplicateKey cannot find this case: two objects that both say "channel": 2 have each key
        // once, yet would ask for the same value twice.
        if (!seen.insert(n).second)
            return Usage(Bilingual{QStringLiteral("channel %1 is given twice"),
                                   QStringLiteral("通道 %1 重复")}
                             .arg(n));
        for (auto it = channel.begin(); it != channel.end(); ++it) {
            if (it.key() == QLatin1String("channel"))
                continue;
            const QString where = QStringLiteral("ch%1.%2").arg(n).arg(it.key());
            const auto known = channelKeys.find(it.key());
            if (known == channelKeys.end())
                return Usage(Bilingual{QStringLiteral("unknown key \"%1\""),
                                       QStringLiteral("未知的键 \"%1\"")}
                                 .arg(where));
            if (auto error = take(ValueRef{known->second, n - 1}, it.value(), where))
                return *error;
        }
    }

    // The order of writing: ConfigurationValues().
    std::vector<ConfigEntry> ordered;
    // wanted follows the key order of QJsonObject, not the order of writing, so it is sorted out
    // here. The checks above let a value in at most once, so nothing is repeated. A document with
    // just format and version gives an empty list, not an error.
    for (const ValueRef& value : ConfigurationValues())
        for (const ConfigEntry& entry : wanted)
            if (entry.value == value)
                ordered.push_back(entry);
    return ordered;
}

} // namespace tq4802ctl
