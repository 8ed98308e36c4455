// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/LocaleDates.h"

#include "core/Text.h"

namespace marevo {

DateFormat LocaleDateFormat(const QLocale& locale) {
    DateFormat format;
    const std::string pattern = locale.dateFormat(QLocale::ShortFormat).toStdString();
    const std::string cp1252 = Utf8ToCp1252(pattern);
    // A pattern with characters beyond the code page could not be typed.
    format.shortDate =
        Cp1252ToUtf8(cp1252) == pattern ? FourDigitYearPattern(cp1252) : "yyyy-MM-dd";
    for (int m = 1; m <= 12; ++m) {
        const auto at = static_cast<std::size_t>(m - 1);
        format.shortMonths[at] =
            Utf8ToCp1252(locale.monthName(m, QLocale::ShortFormat).toStdString());
        format.longMonths[at] =
            Utf8ToCp1252(locale.monthName(m, QLocale::LongFormat).toStdString());
    }
    return format;
}

}  // namespace marevo
