/*
 * Answers for one area font whether a character is drawn as itself. Questions enter at
 * FontCoverage::drawsAsCharacter, which looks in known_ first and otherwise hands the font's own
 * answer and the set of supported writing systems to DrawsAsCharacter. That function asks
 * WritingSystemOf about the script only when the font lacks the character. Both inputs are taken
 * in the constructor, so the answers hold for the font and the installed fonts of that moment.
 */
#include "linkterm/areas/font_coverage.h"

#include <QFont>
#include <QHash>
#include <QRawFont>

namespace linkterm {

// Several scripts may share one writing system, as Hiragana and Katakana do, but a script has one
// at most here: Han counts as Simplified Chinese.
QFontDatabase::WritingSystem WritingSystemOf(char32_t cp) {
    using W = QFontDatabase::WritingSystem;
    static const QHash<int, W> systems = {
        {QChar::Script_Latin, W::Latin},
        {QChar::Script_Greek, W::Greek},
        {QChar::Script_Cyrillic, W::Cyrillic},
        {QChar::Script_Armenian, W::Armenian},
        {QChar::Script_Hebrew, W::Hebrew},
        {QChar::Script_Arabic, W::Arabic},
        {QChar::Script_Syriac, W::Syriac},
        {QChar::Script_Thaana, W::Thaana},
        {QChar::Script_Devanagari, W::Devanagari},
        {QChar::Script_Bengali, W::Bengali},
        {QChar::Script_Gurmukhi, W::Gurmukhi},
        {QChar::Script_Gujarati, W::Gujarati},
        {QChar::Script_Oriya, W::Oriya},
        {QChar::Script_Tamil, W::Tamil},
        {QChar::Script_Telugu, W::Telugu},
        {QChar::Script_Kannada, W::Kannada},
        {QChar::Script_Malayalam, W::Malayalam},
        {QChar::Script_Sinhala, W::Sinhala},
        {QChar::Script_Thai, W::Thai},
        {QChar::Script_Lao, W::Lao},
        {QChar::Script_Tibetan, W::Tibetan},
        {QChar::Script_Myanmar, W::Myanmar},
        {QChar::Script_Georgian, W::Georgian},
        {QChar::Script_Khmer, W::Khmer},
        {QChar::Script_Han, W::SimplifiedChinese},
        {QChar::Script_Hiragana, W::Japanese},
        {QChar::Script_Katakana, W::Japanese},
        {QChar::Script_Hangul, W::Korean},
        {QChar::Script_Ogham, W::Ogham},
        {QChar::Script_Runic, W::Runic},
        {QChar::Script_Nko, W::Nko},
    };
    return systems.value(static_cast<int>(QChar::script(cp)), W::Any);
}

bool DrawsAsCharacter(char32_t cp, const QSet<QFontDatabase::WritingSystem>& supported,
                      const std::function<bool(char32_t)>& primaryHas) {
    if (primaryHas(cp))
        return true;
    const QChar::Script script = QChar::script(cp);
    // Punctuation, symbols and combining marks belong to no script of their own: the fonts that
    // serve the text around them are looked up once.
    if (script == QChar::Script_Common || script == QChar::Script_Inherited)
        return true;
    const QFontDatabase::WritingSystem system = WritingSystemOf(cp);
    // Any means that the script is not in the table; it is refused before the lookup, so it cannot
    // pass by being in the set.
    return system != QFontDatabase::Any && supported.contains(system);
}

FontCoverage::FontCoverage(const QFont& font) {
    const QList<QFontDatabase::WritingSystem> systems = QFontDatabase::writingSystems();
    supported_ = QSet<QFontDatabase::WritingSystem>(systems.begin(), systems.end());
    const QRawFont raw = QRawFont::fromFont(font);
    // The raw font is captured by value because the lambda outlives the constructor. When it is
    // not valid the lambda answers false and the decision rests on the script alone.
    primaryHas_ = [raw](char32_t cp) { return raw.isValid() && raw.supportsCharacter(cp); };
}

bool FontCoverage::drawsAsCharacter(char32_t cp) {
    const auto it = known_.constFind(cp);
    if (it != known_.constEnd())
        return *it;
    const bool draws = DrawsAsCharacter(cp, supported_, primaryHas_);
    known_.insert(cp, draws);
    return draws;
}

} // namespace linkterm
