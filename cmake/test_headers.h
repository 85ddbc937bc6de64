// The widget targets' Qt headers and Qt Test, parsed once for all the test programs.
#include "qt_headers.h"
#include <QSignalSpy>
#include <QTest>
