/*
 * Compares the locale's language alone; script and territory play no part.
 */
#include "tools/tq4802ctl/ctl_text.h"

namespace tq4802ctl {

Language LanguageOf(const QLocale& locale) {
    return locale.language() == QLocale::Chinese ? Language::Chinese : Language::English;
}

} // namespace tq4802ctl
