#pragma once
// Messages of the command-line tool in English and in Chinese; the user's locale picks one.
// Data (values, JSON, CSV) never changes with the language; messages and the plain-text words
// for states (error mark, on/off) do.

#include <QLocale>
#include <QString>

namespace tq4802ctl {

enum class Language { English, Chinese };

// Chinese for a Chinese locale (zh_CN, zh_TW, ...), English for every other.
Language LanguageOf(const QLocale& locale);

struct Bilingual {
    QString en;
    QString zh;
    QString in(Language language) const { return language == Language::Chinese ? zh : en; }
    // Both texts with %1 replaced.
    Bilingual arg(const QString& a) const { return {en.arg(a), zh.arg(a)}; }
    Bilingual arg(long long a) const { return arg(QString::number(a)); }
    Bilingual operator+(const Bilingual& more) const { return {en + more.en, zh + more.zh}; }
};

// Exit codes.
enum ExitCode : int {
    kExitOk = 0,
    kExitRefused = 1,    // a refused value, a value the module refused, a read-back mismatch
    kExitNotWritten = 1, // a file or the standard output could not be written
    kExitUsage = 2,      // the command line (or a configuration file) is wrong
    kExitNoAnswer = 3,   // no answer, a garbled answer, or a port that cannot be used
};

} // namespace tq4802ctl
