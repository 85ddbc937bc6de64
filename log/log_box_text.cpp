#include "log_box_text.h"

#include "log_state.h"

QString g_logText;
int g_firstBoxLine = 1;

namespace {
const LibraryGlobals kLogBoxTextGlobals{
    StateOf(kLogLibrary, "g_logText", g_logText),
    StateOf(kLogLibrary, "g_firstBoxLine", g_firstBoxLine),
};
} // namespace

void CutOldestBoxLines(QString& text) {
    qsizetype position = -1;
    for (int found = 0; found < kBoxLinesCut; ++found) {
        position = text.indexOf(QLatin1Char('\r'), position + 1);
        if (position < 0)
            return;
    }
    text.remove(0, position + 1);
}

bool AddBoxLine(int boxLineCount, const QString& boxLine) {
    if (boxLineCount > kBoxLineLimit)
        CutOldestBoxLines(g_logText);
    if (g_firstBoxLine == 1) {
        g_firstBoxLine = 0;
        g_logText = boxLine;
        return true;
    }
    g_logText += boxLine;
    return false;
}
