#pragma once
// What the receive display and the conversions need of a text area: a byte string with a
// text limit. The area takes no more than its limit; what does not fit is dropped, the way an
// edit control refuses text beyond its limit.

#include <QByteArray>

namespace linkterm {

inline constexpr qsizetype kPlainTextLimit = 1048576;
inline constexpr qsizetype kHexTextLimit = 3145728;

class AreaText {
public:
    virtual ~AreaText() = default;
    virtual qsizetype length() const = 0;
    virtual QByteArray bytes() const = 0;
    virtual void clear() = 0;
    // Appends at the end (what fits under the limit) and brings the end into view.
    virtual void append(const QByteArray& bytes) = 0;
    virtual void setTextLimit(qsizetype limit) = 0;
    virtual qsizetype textLimit() const = 0;
    // The text is now hexadecimal pairs (or no longer): a view may keep pairs whole on a row.
    virtual void setHexLayout(bool) {}
};

} // namespace linkterm
