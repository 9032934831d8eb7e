#pragma once
// Conversion of text between character sets that the C library knows by name ("UTF-8",
// "GB18030", ...). Used where a device speaks a character set other than the program's own.

#include <QByteArray>

namespace platform {

// Converts all of in from one character set to another. Returns false, with out undefined,
// when a set is unknown or in holds a sequence that is invalid, incomplete or has no
// counterpart in the target set.
bool convertCharset(const char* from, const char* to, const QByteArray& in, QByteArray& out);

// The same conversion, kept open for many short conversions in a row (a table filled one
// sequence at a time). One thread at a time.
class CharsetConverter {
public:
    CharsetConverter(const char* from, const char* to);
    ~CharsetConverter();
    CharsetConverter(const CharsetConverter&) = delete;
    CharsetConverter& operator=(const CharsetConverter&) = delete;

    bool valid() const { return valid_; }
    // As convertCharset; after a failure the converter is ready for the next conversion.
    bool convert(const char* in, qsizetype size, QByteArray& out);

private:
    void* handle_ = nullptr;
    bool valid_ = false;
};

// The character set of the user's locale as the C library names it ("UTF-8", "GB18030", ...).
QByteArray localeCharset();

} // namespace platform
