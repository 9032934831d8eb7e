#pragma once
// A text area that is only a byte string with a limit, and records every append.

#include "linkterm/datapath/area_text.h"

#include <vector>

namespace linkterm {

class FakeArea : public AreaText {
public:
    qsizetype length() const override { return text.size(); }
    QByteArray bytes() const override { return text; }
    void clear() override {
        text.clear();
        dropped = false;
    }
    void append(const QByteArray& b) override {
        appends.push_back(b.size());
        text.append(b.left(std::max<qsizetype>(0, limit - text.size())));
    }
    void setTextLimit(qsizetype l) override { limit = l; }
    qsizetype textLimit() const override { return limit; }
    bool droppedOlder() const override { return dropped; }
    void setDroppedOlder(bool d) override { dropped = d; }

    QByteArray text;
    qsizetype limit = kPlainTextLimit;
    std::vector<qsizetype> appends;
    bool dropped = false;
};

} // namespace linkterm
