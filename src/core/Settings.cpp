// The content of a new Telex.Ini: the comment line and the three import
// lists with their first entries, every line ended by CR LF.
#include "core/Settings.h"

namespace marevo {

const char* const kDefaultIni =
    "'Marevo configuration file\r\n"
    "\r\n"
    "[ExemptExtension]\r\n"
    "File0=exe\r\n"
    "File1=com\r\n"
    "\r\n"
    "[ExemptNames]\r\n"
    "File0=egc\r\n"
    "\r\n"
    "[InclFiles]\r\n";

}  // namespace marevo
