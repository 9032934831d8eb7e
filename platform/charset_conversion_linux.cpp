#include "platform/charset_conversion.h"

#include <cerrno>
#include <iconv.h>

namespace platform {

bool convertCharset(const char* from, const char* to, const QByteArray& in, QByteArray& out) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    // Four output bytes per input byte cover every pair of the sets in use (a GB18030 byte
    // never needs more than 4 UTF-8 bytes, a UTF-8 byte never more than 4 GB18030 bytes).
    out.resize(in.size() * 4 + 4);
    char* src = const_cast<char*>(in.constData());
    size_t srcLeft = static_cast<size_t>(in.size());
    char* dst = out.data();
    size_t dstLeft = static_cast<size_t>(out.size());
    bool ok = iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<size_t>(-1);
    // Flush any shift state so that stateful sets end cleanly.
    ok = ok && iconv(cd, nullptr, nullptr, &dst, &dstLeft) != static_cast<size_t>(-1);
    iconv_close(cd);
    if (!ok)
        return false;
    out.resize(out.size() - static_cast<qsizetype>(dstLeft));
    return true;
}

} // namespace platform

#include <langinfo.h>

namespace platform {

QByteArray localeCharset() {
    // The program's locale is the user's once the application object exists (Qt sets it from
    // the environment at start).
    return QByteArray(nl_langinfo(CODESET));
}

} // namespace platform
