#pragma once
// Characters beyond ASCII drawn without stalling the window. The first character of a script
// that no installed font covers makes the font machinery search every font, 30 to 90 ms each
// time in a fresh thread, and random bytes reach dozens of such scripts. So a character of a
// script not yet known to draw fast is drawn once on a thread of its own into a picture that the
// view then copies; a script whose first picture came fast is drawn directly from then on.
// Until its picture is ready a character's cells stay blank and the view asks for another
// frame. Pictures are kept per font, colour and character (a bounded number).

#include <QColor>
#include <QFont>
#include <QImage>

namespace linkterm {

class GlyphPictures {
public:
    static GlyphPictures& instance();

    // Whether cp may be drawn directly (its script draws fast).
    bool drawsDirectly(char32_t cp) const;
    // The picture of cp in font and colour, of the given size; a null image while it is being
    // drawn (it is asked for then).
    QImage picture(char32_t cp, const QFont& font, QColor colour, QSize size, qreal ratio,
                   int baseline);

    // Waits until every picture asked for so far is drawn (for tests and benchmarks).
    void waitForPending();
};

} // namespace linkterm
