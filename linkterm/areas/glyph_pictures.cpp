#include "linkterm/areas/glyph_pictures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QPainter>
#include <QSet>
#include <QThreadPool>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>

namespace linkterm {

namespace {

// A first picture of a script faster than this shows that the script draws fast directly too.
constexpr qint64 kFastDrawNs = 3'000'000;
constexpr qsizetype kMaxPictures = 8192;

enum ScriptWay : quint8 { kUnknown, kDirect, kPicture };

struct Key {
    QString font;
    char32_t cp;
    QRgb colour;
    QSize size;
    bool operator==(const Key& o) const {
        return cp == o.cp && colour == o.colour && size == o.size && font == o.font;
    }
};

size_t qHash(const Key& k, size_t seed = 0) {
    return qHashMulti(seed, k.font, static_cast<quint32>(k.cp), k.colour, k.size.width(),
                      k.size.height());
}

struct State {
    std::array<std::atomic<quint8>, QChar::ScriptCount> scripts{};
    std::mutex mutex; // guards pictures and pending; never held while drawing
    QHash<Key, QImage> pictures;
    QSet<Key> pending;
    QThreadPool pool; // one thread, kept: the fonts it has looked up stay looked up
    State() {
        pool.setMaxThreadCount(1);
        pool.setExpiryTimeout(-1);
    }
};

State& state();

// The application's end comes before the fonts go: pictures not drawn yet are dropped, the one
// being drawn is finished.
void stopDrawing() {
    State& s = state();
    s.pool.clear();
    s.pool.waitForDone();
}

State& state() {
    static State s;
    static const bool stopsWithTheApplication = [] {
        qAddPostRoutine(stopDrawing);
        return true;
    }();
    (void)stopsWithTheApplication;
    return s;
}

int scriptOf(char32_t cp) {
    return static_cast<int>(QChar::script(cp));
}

} // namespace

GlyphPictures& GlyphPictures::instance() {
    static GlyphPictures pictures;
    return pictures;
}

bool GlyphPictures::drawsDirectly(char32_t cp) const {
    return state().scripts[static_cast<std::size_t>(scriptOf(cp))].load() == kDirect;
}

QImage GlyphPictures::picture(char32_t cp, const QFont& font, QColor colour, QSize size,
                              qreal ratio, int baseline) {
    State& s = state();
    Key key{font.key(), cp, colour.rgba(), size};
    {
        const std::lock_guard lock(s.mutex);
        const auto it = s.pictures.constFind(key);
        if (it != s.pictures.constEnd())
            return *it; // a shared copy: the hash may change once the lock is gone
        if (s.pending.contains(key))
            return {};
        s.pending.insert(key);
    }
    s.pool.start([key, font, colour, ratio, baseline] {
        State& st = state();
        QImage image(key.size * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        QElapsedTimer clock;
        clock.start();
        {
            QPainter p(&image);
            p.setFont(font);
            p.setPen(colour);
            p.drawText(0, baseline, QString::fromUcs4(&key.cp, 1));
        }
        auto& way = st.scripts[static_cast<std::size_t>(scriptOf(key.cp))];
        quint8 unknown = kUnknown;
        way.compare_exchange_strong(unknown,
                                    clock.nsecsElapsed() < kFastDrawNs ? kDirect : kPicture);
        const std::lock_guard lock(st.mutex);
        if (st.pictures.size() >= kMaxPictures)
            st.pictures.clear();
        st.pictures.insert(key, image);
        st.pending.remove(key);
    });
    return {};
}

void GlyphPictures::waitForPending() {
    state().pool.waitForDone();
}

} // namespace linkterm
