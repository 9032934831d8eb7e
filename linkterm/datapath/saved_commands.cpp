/*
 * Turns saved commands into the bytes they send, and moves lists of them to and from a plain file
 * and settings keys. CommandBytes parses or encodes the text, then adds the check from
 * ChecksumBytes. ExportCommands and ImportCommands mirror each other through escaped and
 * unescaped, as CommandSettings and LoadCommands do through numbered keys. Nothing is kept between
 * calls, so a change to one half of a pair needs the same change in the other.
 */
#include "linkterm/datapath/saved_commands.h"

#include "linkterm/datapath/hex_text.h"

#include <QStringList>

namespace linkterm {

namespace {

// Empty text passes, as the loop finds nothing to refuse; CommandBytes catches that case by its
// check for empty data.
bool isHexText(const QString& text) {
    for (const QChar c : text)
        if (!(c.isSpace() || (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') ||
              (c >= u'A' && c <= u'F')))
            return false;
    return true;
}

// Leaves no raw tab or line break in a field, so ImportCommands can split on both. The backslash
// is doubled too, or a typed backslash followed by t would come back as a tab.
QString escaped(const QString& text) {
    QString out;
    for (const QChar c : text) {
        if (c == u'\\')
            out += QStringLiteral("\\\\");
        else if (c == u'\t')
            out += QStringLiteral("\\t");
        else if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c == u'\r')
            out += QStringLiteral("\\r");
        else
            out += c;
    }
    return out;
}

std::optional<QString> unescaped(const QString& text) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\\') {
            out += text[i];
            continue;
        }
        // Steps onto the character after the backslash; a backslash that ends the text has none,
        // and the whole field is refused.
        if (++i == text.size())
            return std::nullopt;
        switch (text[i].unicode()) {
        case u'\\':
            out += u'\\';
            break;
        case u't':
            out += u'\t';
            break;
        case u'n':
            out += u'\n';
            break;
        case u'r':
            out += u'\r';
            break;
        default:
            return std::nullopt;
        }
    }
    return out;
}

} // namespace

std::optional<QByteArray> CommandBytes(const SavedCommand& command) {
    QByteArray data;
    if (command.hex) {
        if (!isHexText(command.text))
            return std::nullopt;
        // Line breaks and tabs separate pairs as spaces do.
        QString spaced = command.text;
        // isSpace also accepts spaces outside Latin-1, such as U+3000, which toLatin1 could not
        // carry over, so each becomes a plain space first.
        for (QChar& c : spaced)
            if (c.isSpace())
                c = u' ';
        data = ParseHexText(spaced.toLatin1());
    } else {
        // Line breaks go out as CR LF, as the send areas send them.
        QString text = command.text;
        // CR LF is folded to LF first, or the next step would make CR CR LF of it: "a\r\nb\nc"
        // becomes "a\nb\nc", then "a\r\nb\r\nc".
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(u'\n', QStringLiteral("\r\n"));
        data = text.toUtf8();
    }
    if (data.isEmpty())
        return std::nullopt;
    // The check covers the bytes as sent, so in a text command it includes the CR of each expanded
    // line break.
    return data + ChecksumBytes(command.checksum, data);
}

QByteArray ExportCommands(const std::vector<SavedCommand>& commands) {
    QByteArray out;
    for (const SavedCommand& c : commands) {
        // A text command named A with no check and the text x, tab, y gives the fields A, TEXT,
        // None and x\ty, parted by three real tabs.
        const QString line = escaped(c.name) + u'\t' +
                             (c.hex ? QStringLiteral("HEX") : QStringLiteral("TEXT")) + u'\t' +
                             checksumName(c.checksum) + u'\t' + escaped(c.text) + u'\n';
        out += line.toUtf8();
    }
    return out;
}

std::vector<SavedCommand> ImportCommands(const QByteArray& file, int* skipped) {
    std::vector<SavedCommand> out;
    int bad = 0;
    for (QString line : QString::fromUtf8(file).split(u'\n')) {
        // A raw CR at the end comes from a file with CR LF line ends; a CR within a name or text
        // is written as \r and is not touched here.
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        const QStringList fields = line.split(u'\t');
        const auto name = fields.size() == 4 ? unescaped(fields[0]) : std::nullopt;
        const auto text = fields.size() == 4 ? unescaped(fields[3]) : std::nullopt;
        const auto checksum = fields.size() == 4 ? checksumFromName(fields[2]) : std::nullopt;
        const bool hex = fields.size() == 4 && fields[1] == QLatin1String("HEX");
        // With a field count other than 4, name is empty and the test stops there, so fields[1] is
        // read only when it exists.
        if (!name || !text || !checksum || (!hex && fields[1] != QLatin1String("TEXT"))) {
            ++bad;
            continue;
        }
        out.push_back({*name, *text, hex, *checksum});
    }
    if (skipped)
        *skipped = bad;
    return out;
}

std::vector<SavedCommand> LoadCommands(const SettingLoader& load) {
    std::vector<SavedCommand> out;
    bool ok = false;
    const int count = load(QStringLiteral("Count")).toInt(&ok);
    // A Count that is missing or not a number leaves ok false and gives an empty list. The limit
    // of 1000 bounds the loop whatever number the settings hold.
    for (int i = 1; ok && i <= count && i <= 1000; ++i) {
        const QString n = QString::number(i);
        SavedCommand c;
        c.name = load(QStringLiteral("Name") + n);
        c.text = load(QStringLiteral("Text") + n);
        c.hex = load(QStringLiteral("Hex") + n) == QLatin1String("1");
        // An unknown check name falls back to None and the command is kept, whereas ImportCommands
        // skips such a line.
        c.checksum =
            checksumFromName(load(QStringLiteral("Checksum") + n)).value_or(SendChecksum::None);
        out.push_back(c);
    }
    return out;
}

std::vector<std::pair<QString, QString>>
CommandSettings(const std::vector<SavedCommand>& commands) {
    std::vector<std::pair<QString, QString>> out;
    out.emplace_back(QStringLiteral("Count"), QString::number(commands.size()));
    for (std::size_t i = 0; i < commands.size(); ++i) {
        // Keys count from 1, as LoadCommands reads them: the command at index 0 is stored under
        // Name1, Text1, Hex1 and Checksum1.
        const QString n = QString::number(i + 1);
        out.emplace_back(QStringLiteral("Name") + n, commands[i].name);
        out.emplace_back(QStringLiteral("Text") + n, commands[i].text);
        out.emplace_back(QStringLiteral("Hex") + n,
                         commands[i].hex ? QStringLiteral("1") : QStringLiteral("0"));
        out.emplace_back(QStringLiteral("Checksum") + n, checksumName(commands[i].checksum));
    }
    return out;
}

} // namespace linkterm
