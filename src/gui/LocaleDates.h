// SPDX-License-Identifier: GPL-3.0-or-later
// The date format of the user's locale for the core's date texts: its short
// date with a four-digit year and its month names, in Windows-1252.
#pragma once

#include <QLocale>

#include "search/DateText.h"

namespace marevo {

// The format of locale (by default the program's locale, the system's unless
// a test sets another).
DateFormat LocaleDateFormat(const QLocale& locale = QLocale());

}  // namespace marevo
