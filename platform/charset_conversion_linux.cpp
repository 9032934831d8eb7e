#include "platform/charset_conversion.h"

#include <cstdlib>
#include <cstring>
#include <iconv.h>
#include <langinfo.h>

namespace platform {

namespace {

iconv_t asIconv(void* handle) {
    return static_cast<iconv_t>(handle);
}

bool run(iconv_t cd, const char* in, qsizetype size, QByteArray& out) {
    // Four output bytes per input byte cover every pair of the sets in use (a GB18030 byte
    // never needs more than 4 UTF-8 or UTF-32 bytes, a UTF-8 byte never more than 4 GB18030
    // bytes).
    out.resize(size * 4 + 4);
    char* src = const_cast<char*>(in);
    size_t srcLeft = static_cast<size_t>(size);
    char* dst = out.data();
    size_t dstLeft = static_cast<size_t>(out.size());
    bool ok = iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<size_t>(-1);
    // Flush any shift state so that stateful sets end cleanly (and a failure leaves the
    // descriptor in its initial state).
    ok = iconv(cd, nullptr, nullptr, &dst, &dstLeft) != static_cast<size_t>(-1) && ok;
    if (!ok)
        return false;
    out.resize(out.size() - static_cast<qsizetype>(dstLeft));
    return true;
}

} // namespace

bool convertCharset(const char* from, const char* to, const QByteArray& in, QByteArray& out) {
    CharsetConverter converter(from, to);
    return converter.valid() && converter.convert(in.constData(), in.size(), out);
}

CharsetConverter::CharsetConverter(const char* from, const char* to) {
    iconv_t cd = iconv_open(to, from);
    valid_ = cd != reinterpret_cast<iconv_t>(-1);
    handle_ = valid_ ? static_cast<void*>(cd) : nullptr;
}

CharsetConverter::~CharsetConverter() {
    if (valid_)
        iconv_close(asIconv(handle_));
}

bool CharsetConverter::convert(const char* in, qsizetype size, QByteArray& out) {
    return valid_ && run(asIconv(handle_), in, size, out);
}

QByteArray localeCharset() {
    // The program's locale is the user's once the application object exists (Qt sets it from
    // the environment at start).
    const QByteArray set(nl_langinfo(CODESET));
    if (set != "ANSI_X3.4-1968")
        return set;
    // The C library fell back to plain ASCII: the user's locale is not installed on this
    // machine (zh_CN.GBK without its locale data, say). Its name still says what the user
    // speaks: the part after the dot, as in "zh_CN.GB18030@euro".
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (!value || !*value)
            continue;
        const char* dot = std::strchr(value, '.');
        if (!dot)
            return set;
        QByteArray named(dot + 1);
        const qsizetype at = named.indexOf('@');
        return at >= 0 ? named.left(at) : named;
    }
    return set;
}

} // namespace platform
