#pragma once
// Whether a character beyond ASCII can be drawn without stalling the window. The first
// character of a script that no installed font covers makes the font machinery search every
// font (30 to 90 ms, under a lock that every thread's text drawing takes), and random bytes
// reach dozens of such scripts. So a character is drawn as itself only when the area's own font
// has it or an installed font supports its writing system; any other shows as an empty box of
// its cells, as a font without it would show it. Its bytes, its text for copying and for
// assistive technologies stay the character.

#include <QFontDatabase>
#include <QSet>

#include <functional>

class QFont;

namespace linkterm {

// The writing system of the character's script, or Any when the script has none of its own.
QFontDatabase::WritingSystem WritingSystemOf(char32_t cp);

// The rule above: primaryHas tells whether the area's font has the character, supported lists
// the writing systems that installed fonts support.
bool DrawsAsCharacter(char32_t cp, const QSet<QFontDatabase::WritingSystem>& supported,
                      const std::function<bool(char32_t)>& primaryHas);

// The rule for the installed fonts and the given font, with what it found kept per character
// (user-interface thread).
class FontCoverage {
public:
    explicit FontCoverage(const QFont& font);
    bool drawsAsCharacter(char32_t cp);

private:
    QSet<QFontDatabase::WritingSystem> supported_;
    std::function<bool(char32_t)> primaryHas_;
    QHash<char32_t, bool> known_;
};

} // namespace linkterm
