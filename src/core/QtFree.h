// SPDX-License-Identifier: GPL-3.0-or-later
// Put in front of every file of the archive library by the build. The archive
// logic must run where no display and no Qt exist (marevo-cli, the tests), so
// the macros that every Qt header defines are poisoned here: including one of
// those headers in this library stops the build at once.
#pragma GCC poison QT_VERSION QT_VERSION_STR QT_VERSION_MAJOR
