// Built only by the test that proves the archive library refuses Qt headers.
#include <QtCore/QString>
int probe() { return QString().size(); }
