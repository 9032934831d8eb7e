// The configuration document of dump and load: its schema as a JSON parser sees it, the round
// trip, subsets, and the errors that stop a load before anything is sent.

#include "tools/tq4802ctl/config_document.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

using tq4802ctl::ConfigEntry;
using tq4802ctl::ConfigError;

std::vector<ConfigEntry> SampleEntries() {
    std::vector<ConfigEntry> entries;
    std::uint16_t k = 1000;
    for (const auto& value : tq4802ctl::ConfigurationValues()) {
        std::uint16_t word = 0;
        switch (value.quantity) {
        case tq4802ctl::Quantity::SensorType:
            word = 0x1F;
            break;
        case tq4802ctl::Quantity::KValue:
            word = k++;
            break;
        case tq4802ctl::Quantity::BValue:
            word = 40000;
            break;
        case tq4802ctl::Quantity::ZeroOffset:
            word = 0xFFFB; // -0.5
            break;
        case tq4802ctl::Quantity::Enable:
            word = static_cast<std::uint16_t>(value.channel % 2);
            break;
        case tq4802ctl::Quantity::Station:
            word = 17;
            break;
        case tq4802ctl::Quantity::Baud:
            word = 6; // 19200
            break;
        default:
            word = 2; // parity even, stop bits 2.0
        }
        entries.push_back({value, word});
    }
    return entries;
}

std::vector<ConfigEntry> Parsed(const QByteArray& document) {
    const auto parsed = tq4802ctl::ParseConfigDocument(document);
    if (const auto* error = std::get_if<ConfigError>(&parsed)) {
        ADD_FAILURE() << error->message.en.toStdString();
        return {};
    }
    return std::get<std::vector<ConfigEntry>>(parsed);
}

TEST(ConfigDocument, SchemaAsAJsonParserReadsIt) {
    const QJsonDocument document =
        QJsonDocument::fromJson(tq4802ctl::ConfigDocument(SampleEntries()));
    ASSERT_TRUE(document.isObject());
    const QJsonObject root = document.object();
    EXPECT_EQ(root[QStringLiteral("format")].toString(), QStringLiteral("tq4802-config"));
    EXPECT_EQ(root[QStringLiteral("version")].toInt(), 1);
    EXPECT_EQ(root[QStringLiteral("station")].toInt(), 17);
    EXPECT_EQ(root[QStringLiteral("baud")].toInt(), 19200);
    EXPECT_EQ(root[QStringLiteral("parity")].toString(), QStringLiteral("even"));
    EXPECT_EQ(root[QStringLiteral("stopbits")].toDouble(), 2.0);
    const QJsonArray channels = root[QStringLiteral("channels")].toArray();
    ASSERT_EQ(channels.size(), 4);
    for (int n = 0; n < 4; ++n) {
        const QJsonObject channel = channels[n].toObject();
        EXPECT_EQ(channel.keys(), (QStringList{"b", "channel", "enable", "k", "offset", "type"}));
        EXPECT_EQ(channel[QStringLiteral("channel")].toInt(), n + 1);
        EXPECT_EQ(channel[QStringLiteral("type")].toString(), QStringLiteral("NTC"));
        EXPECT_EQ(channel[QStringLiteral("enable")].toBool(), n % 2 == 1);
        EXPECT_EQ(channel[QStringLiteral("k")].toInt(), 1000 + n);
        EXPECT_EQ(channel[QStringLiteral("b")].toInt(), 40000);
        EXPECT_EQ(channel[QStringLiteral("offset")].toDouble(), -0.5);
    }
}

TEST(ConfigDocument, ADumpLoadsBackAsTheSameEntriesInWritingOrder) {
    const auto entries = SampleEntries();
    EXPECT_EQ(Parsed(tq4802ctl::ConfigDocument(entries)), entries);
}

TEST(ConfigDocument, EveryWordAModuleMayHoldLoadsBackAsItWas) {
    using tq4802ctl::Quantity;
    // A module whose registers are all zero (baud code 0 is one the window lists as not
    // supported, station 0, type code 0), and one with 1.5 stop bits, baud code 1, a type and
    // an enable code that have no name.
    const auto entriesWith = [](auto wordOf) {
        std::vector<ConfigEntry> entries;
        for (const auto& value : tq4802ctl::ConfigurationValues())
            entries.push_back({value, static_cast<std::uint16_t>(wordOf(value.quantity))});
        return entries;
    };
    const std::vector<ConfigEntry> modules[] = {
        entriesWith([](Quantity) { return 0; }),
        entriesWith([](Quantity q) {
            switch (q) {
            case Quantity::StopBits:
            case Quantity::Baud:
                return 1;
            case Quantity::SensorType:
                return 0x7777;
            case Quantity::Enable:
                return 9;
            case Quantity::ZeroOffset:
                return 0x8000; // -3276.8
            default:
                return 65535;
            }
        }),
    };
    for (const auto& entries : modules) {
        std::vector<ConfigEntry> loadable = entries;
        for (ConfigEntry& e : loadable)
            if (e.value.quantity == Quantity::Station)
                e.word = std::min<std::uint16_t>(e.word, 247); // the highest station there is
        const QByteArray document = tq4802ctl::ConfigDocument(loadable);
        EXPECT_EQ(Parsed(document), loadable) << document.toStdString();
    }
    const QJsonObject zero =
        QJsonDocument::fromJson(tq4802ctl::ConfigDocument(modules[0])).object();
    EXPECT_EQ(zero["baud"].toObject(), QJsonObject({{"code", 0}}));
    EXPECT_EQ(zero["station"].toInt(-1), 0);
}

TEST(ConfigDocument, ASubsetNamesOnlyWhatItHolds) {
    const auto entries = Parsed(R"({"format":"tq4802-config","version":1,"parity":"odd",
        "channels":[{"channel":3,"k":1200,"type":"K"}]})");
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].value.Name(), QStringLiteral("ch3.type"));
    EXPECT_EQ(entries[0].word, 0x10);
    EXPECT_EQ(entries[1].value.Name(), QStringLiteral("ch3.k"));
    EXPECT_EQ(entries[1].word, 1200);
    EXPECT_EQ(entries[2].value.Name(), QStringLiteral("parity"));
    EXPECT_EQ(entries[2].word, 1);
}

TEST(ConfigDocument, BadDocumentsAreRefusedWithWhereTheFaultIs) {
    struct Case {
        const char* document;
        int exitCode;
        const char* mentions;
    };
    const Case cases[] = {
        {"not json", tq4802ctl::kExitUsage, "JSON"},
        {"[1,2]", tq4802ctl::kExitUsage, "JSON"},
        {R"({"format":"other","version":1})", tq4802ctl::kExitUsage, "format"},
        {R"({"format":"tq4802-config","version":2})", tq4802ctl::kExitUsage, "version"},
        {R"({"format":"tq4802-config"})", tq4802ctl::kExitUsage, "version"},
        {R"({"format":"tq4802-config","version":1,"stations":3})", tq4802ctl::kExitUsage,
         "stations"},
        {R"({"format":"tq4802-config","version":1,"channels":[{"channel":5,"k":1}]})",
         tq4802ctl::kExitUsage, "channel"},
        {R"({"format":"tq4802-config","version":1,"channels":[{"channel":1},{"channel":1}]})",
         tq4802ctl::kExitUsage, "twice"},
        {R"({"format":"tq4802-config","version":1,"channels":[{"channel":2,"ofset":1}]})",
         tq4802ctl::kExitUsage, "ch2.ofset"},
        {R"({"format":"tq4802-config","version":1,"channels":[{"channel":2,"k":null}]})",
         tq4802ctl::kExitUsage, "ch2.k"},
        {R"({"format":"tq4802-config","version":1,"channels":[{"channel":2,"k":70000}]})",
         tq4802ctl::kExitRefused, "ch2.k"},
        {R"({"format":"tq4802-config","version":1,"channels":[{"channel":4,"offset":0.25}]})",
         tq4802ctl::kExitRefused, "ch4.offset"},
        {R"({"format":"tq4802-config","version":1,"station":300})", tq4802ctl::kExitRefused,
         "station"},
        // Nothing is rounded before it is checked.
        {R"({"format":"tq4802-config","version":1,"channels":[{"channel":1,"k":999.99999999}]})",
         tq4802ctl::kExitRefused, "whole"},
        {R"({"format":"tq4802-config","version":1,"channels":[{"channel":1,"k":1000.0000001}]})",
         tq4802ctl::kExitRefused, "whole"},
        {R"({"format":"tq4802-config","version":1,"channels":[{"channel":1,"offset":1e-7}]})",
         tq4802ctl::kExitRefused, "tenths"},
        {R"({"format":"tq4802-config","version":1,"channels":[{"channel":1,"offset":0.10001}]})",
         tq4802ctl::kExitRefused, "tenths"},
        {R"({"format":"tq4802-config","version":1,"station":3.5})", tq4802ctl::kExitRefused,
         "whole"},
        // A key given twice would lose one of its values without a word.
        {R"({"format":"tq4802-config","version":1,"station":3,"station":4})", tq4802ctl::kExitUsage,
         "\"station\" is given twice"},
        {R"({"format":"tq4802-config","version":1,"channels":[{"channel":1,"k":1,"\u006b":2}]})",
         tq4802ctl::kExitUsage, "\"k\" is given twice"},
        // A code as it is, only for a value that is a code.
        {R"({"format":"tq4802-config","version":1,"baud":{"code":1.5}})", tq4802ctl::kExitUsage,
         "baud"},
        {R"({"format":"tq4802-config","version":1,"baud":{"code":1,"x":2}})", tq4802ctl::kExitUsage,
         "baud"},
        {R"({"format":"tq4802-config","version":1,"channels":[{"channel":1,"k":{"code":3}}]})",
         tq4802ctl::kExitUsage, "ch1.k"},
    };
    for (const Case& c : cases) {
        const auto parsed = tq4802ctl::ParseConfigDocument(QByteArray(c.document));
        ASSERT_TRUE(std::holds_alternative<ConfigError>(parsed)) << c.document;
        const ConfigError& error = std::get<ConfigError>(parsed);
        EXPECT_EQ(error.exitCode, c.exitCode) << c.document;
        EXPECT_TRUE(error.message.en.contains(QString::fromUtf8(c.mentions)))
            << c.document << " -> " << error.message.en.toStdString();
    }
}

} // namespace
