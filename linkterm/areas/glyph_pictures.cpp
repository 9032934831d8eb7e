/*
 * Keeps a store of character pictures that one worker thread fills. picture returns the stored
 * image, or queues a job and returns a null one; the worker runs draw, which times the drawing,
 * settles the script's way and stores the result. drawsDirectly reads what the script's first
 * picture showed. The script table is atomic and read without a lock, while pictures, pending keys
 * and jobs share the mutex of the one State object.
 */
#include "linkterm/areas/glyph_pictures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QPainter>
#include <QSet>

#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace linkterm {

namespace {

// A first picture of a script faster than this shows that the script draws fast directly too.
constexpr qint64 kFastDrawNs = 3'000'000;
constexpr qsizetype kMaxPictures = 8192;

// kUnknown must stay 0, the value that State's value-initialised script table starts with.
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

struct Job {
    Key key;
    QFont font;
    QColor colour;
    qreal ratio;
    int baseline;
};

void draw(const Job& job);

// One thread of its own, kept: the fonts it has looked up stay looked up.
struct State {
    std::array<std::atomic<quint8>, QChar::ScriptCount> scripts{};
    std::mutex mutex; // guards what follows; never held while drawing
    std::condition_variable wake;
    QHash<Key, QImage> pictures;
    QSet<Key> pending;
    std::deque<Job> jobs;
    int drawing = 0;
    bool stopping = false;
    std::thread thread;

    ~State() { stop(); }
    void ask(Job job) {
        std::lock_guard lock(mutex);
        if (stopping)
            return;
        jobs.push_back(std::move(job));
        if (!thread.joinable())
            thread = std::thread([this] { run(); });
        wake.notify_one();
    }
    void run() {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return stopping || !jobs.empty(); });
            if (stopping)
                return;
            const Job job = std::move(jobs.front());
            jobs.pop_front();
            // Raised under the same lock that took the job out, so waitUntilIdle cannot find an
            // empty queue and a zero count while a picture is still being drawn.
            ++drawing;
            // draw locks the mutex itself to store its picture, so holding it here would deadlock.
            lock.unlock();
            draw(job);
            lock.lock();
            --drawing;
            wake.notify_all();
        }
    }
    void waitUntilIdle() {
        std::unique_lock lock(mutex);
        wake.wait(lock, [this] { return stopping || (jobs.empty() && drawing == 0); });
    }
    void stop() {
        {
            // The lock ends before the join: the worker needs the mutex once more after its
            // drawing to see stopping.
            std::lock_guard lock(mutex);
            stopping = true;
            jobs.clear();
        }
        wake.notify_all();
        if (thread.joinable())
            thread.join();
    }
};

State& state();

// The application's end comes before the fonts go: pictures not drawn yet are dropped, the one
// being drawn is finished.
void stopDrawing() {
    state().stop();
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

void draw(const Job& job) {
    QImage image(job.key.size * job.ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(job.ratio);
    image.fill(Qt::transparent);
    QElapsedTimer clock;
    clock.start();
    {
        QPainter p(&image);
        p.setFont(job.font);
        p.setPen(job.colour);
        p.drawText(0, job.baseline, QString::fromUcs4(&job.key.cp, 1));
    }
    State& s = state();
    auto& way = s.scripts[static_cast<std::size_t>(scriptOf(job.key.cp))];
    quint8 unknown = kUnknown;
    // Only the first picture of a script decides: 2 ms makes it kDirect and 40 ms kPicture, and a
    // later exchange fails because the value is no longer kUnknown.
    way.compare_exchange_strong(unknown, clock.nsecsElapsed() < kFastDrawNs ? kDirect : kPicture);
    const std::lock_guard lock(s.mutex);
    // A full store is emptied at once; pictures still needed are asked for again.
    if (s.pictures.size() >= kMaxPictures)
        s.pictures.clear();
    s.pictures.insert(job.key, image);
    // The key leaves pending under the lock that stored its picture, so picture finds it in one of
    // the two and does not queue it twice.
    s.pending.remove(job.key);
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
    // Called with the lock released, since ask takes the same mutex.
    s.ask(Job{key, font, colour, ratio, baseline});
    return {};
}

void GlyphPictures::waitForPending() {
    state().waitUntilIdle();
}

} // namespace linkterm
