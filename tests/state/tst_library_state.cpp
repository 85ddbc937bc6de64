#include "finder/finder_search_state.h"
#include "finder/tag_finder_page_state.h"
#include "iso15693/iso15693_state.h"
#include "library_archives.h"
#include "link/link_state.h"
#include "link/serial_port.h"
#include "log/log_state.h"
#include "state/library_state.h"
#include "ui/ui_state.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

struct LibraryReset {
    const char* library;
    void (*reset)();
};

const LibraryReset kResets[] = {
    {kUiLibrary, &ResetUiState},
    {kLogLibrary, &ResetLogState},
    {kLinkLibrary, &ResetLinkState},
    {kIso15693Library, &ResetIso15693State},
    {kFinderSearchLibrary, &ResetFinderSearchState},
    {kTagFinderPageLibrary, &ResetTagFinderPageState},
};

// The library's globals that its reset puts back (all but the kept ones).
QList<const LibraryGlobal*> ResetGlobalsOf(const char* library) {
    QList<const LibraryGlobal*> globals;
    for (const LibraryGlobal& global : AllLibraryGlobals()) {
        if (std::strcmp(global.library, library) == 0 && !global.keptBecause)
            globals << &global;
    }
    return globals;
}

QString NamesOf(const QList<const LibraryGlobal*>& globals) {
    QStringList names;
    for (const LibraryGlobal* global : globals)
        names << QString::fromLatin1(global->name);
    return names.join(QStringLiteral(", "));
}

// An object of a file's symbol table that lives in writable memory: a global of a library.
struct StateSymbol {
    quintptr address = 0;
    QString name;
};

// The writable objects of an archive or program (initialised data, zeroed data, thread-local),
// demangled. No state: relocated constants (.data.rel.ro), guard variables, the compiler's and
// AddressSanitizer's own records, Qt's meta type records, and constants built at start, which
// are named kName.
QList<StateSymbol> StateSymbolsOf(const QString& file) {
    QProcess objdump;
    objdump.start(QStringLiteral(TALVEN_OBJDUMP),
                  {QStringLiteral("-t"), QStringLiteral("-C"), file});
    if (!objdump.waitForFinished(60000) || objdump.exitCode() != 0)
        qFatal("objdump -t %s failed: %s", qPrintable(file), objdump.readAllStandardError().data());
    static const QRegularExpression line(
        QStringLiteral(R"(^([0-9a-f]+) (.{7}) (\S+)\t[0-9a-f]+\s+(.+)$)"));
    QList<StateSymbol> symbols;
    for (const QByteArray& text : objdump.readAllStandardOutput().split('\n')) {
        const QRegularExpressionMatch match = line.match(QString::fromUtf8(text));
        if (!match.hasMatch() || !match.captured(2).contains(QLatin1Char('O')))
            continue;
        const QString section = match.captured(3);
        const bool writable = section.startsWith(QLatin1String(".bss")) ||
                              section.startsWith(QLatin1String(".tbss")) ||
                              section.startsWith(QLatin1String(".tdata")) ||
                              (section.startsWith(QLatin1String(".data")) &&
                               !section.startsWith(QLatin1String(".data.rel.ro")));
        QString name = match.captured(4);
        if (name.startsWith(QLatin1String(".hidden ")))
            name.remove(0, 8);
        static const QRegularExpression constant(QStringLiteral(R"((^|::)k[A-Z]\w*$)"));
        if (!writable || name.startsWith(QLatin1String("guard variable for ")) ||
            name.startsWith(QLatin1String("DW.ref.")) ||
            name.startsWith(QLatin1String("__odr_asan.")) ||
            name.startsWith(QLatin1String("QtPrivate::QMetaTypeInterfaceWrapper<")) ||
            name.startsWith(QLatin1String("QMetaTypeIdQObject<")) ||
            constant.match(name).hasMatch())
            continue;
        symbols << StateSymbol{match.captured(1).toULongLong(nullptr, 16), name};
    }
    return symbols;
}

} // namespace

class LibraryStateTest : public QObject {
    Q_OBJECT
private slots:
    void resetPutsEveryGlobalBack_data();
    void resetPutsEveryGlobalBack();
    void everyGlobalIsRegistered_data();
    void everyGlobalIsRegistered();
};

void LibraryStateTest::resetPutsEveryGlobalBack_data() {
    QTest::addColumn<int>("index");
    for (int i = 0; i < int(std::size(kResets)); ++i)
        QTest::newRow(kResets[i].library) << i;
}

// Every global of the library changed, then the library's reset: each one holds its start value
// again. A change that does not show would hide a global the reset misses, so each must show.
void LibraryStateTest::resetPutsEveryGlobalBack() {
    QFETCH(int, index);
    const LibraryReset& library = kResets[index];
    const QList<const LibraryGlobal*> globals = ResetGlobalsOf(library.library);
    QVERIFY(!globals.isEmpty());
    for (const LibraryGlobal* global : globals)
        QVERIFY2(global->atStart(), global->name);

    int pty = -1;
    for (const LibraryGlobal* global : globals) {
        if (global->change) {
            global->change();
        } else if (std::strcmp(global->name, "g_portHandle") == 0) {
            // The port is a real line: a pseudo-terminal's.
            pty = ::posix_openpt(O_RDWR | O_NOCTTY);
            QVERIFY(pty >= 0 && ::grantpt(pty) == 0 && ::unlockpt(pty) == 0);
            QVERIFY(g_portHandle.Open(QString::fromLocal8Bit(::ptsname(pty))));
        }
    }
    QList<const LibraryGlobal*> unchanged;
    for (const LibraryGlobal* global : globals) {
        if (global->atStart())
            unchanged << global;
    }
    QVERIFY2(unchanged.isEmpty(),
             qPrintable(QStringLiteral("no change shows in %1").arg(NamesOf(unchanged))));

    library.reset();
    QList<const LibraryGlobal*> notBack;
    for (const LibraryGlobal* global : globals) {
        if (!global->atStart())
            notBack << global;
    }
    if (pty >= 0)
        ::close(pty);
    QVERIFY2(notBack.isEmpty(),
             qPrintable(QStringLiteral("not back at start: %1").arg(NamesOf(notBack))));
}

void LibraryStateTest::everyGlobalIsRegistered_data() {
    QTest::addColumn<QString>("archive");
    for (const LibraryArchive& archive : kLibraryArchives)
        QTest::newRow(archive.library) << QString::fromLocal8Bit(archive.path);
}

// Every writable object of the library's archive is, in this program, a registered global (or a
// registration). A global added without its line in the file's LibraryGlobals fails here.
void LibraryStateTest::everyGlobalIsRegistered() {
    QFETCH(QString, archive);
    static const QList<StateSymbol> program =
        StateSymbolsOf(QCoreApplication::applicationFilePath());
    // Where the program was loaded: the distance between a global's address and its symbol's.
    static const quintptr loadBias = [] {
        for (const StateSymbol& symbol : program) {
            if (symbol.name == QLatin1String("g_portName"))
                return quintptr(&g_portName) - symbol.address;
        }
        qFatal("g_portName is not in the program's symbols");
    }();

    QSet<quintptr> registered;
    QStringList keptByName;
    for (const LibraryGlobal& global : AllLibraryGlobals()) {
        if (global.address)
            registered.insert(quintptr(global.address));
        else
            keptByName << QString::fromLatin1(global.name);
    }
    for (const void* registration : LibraryGlobalsRegistrations())
        registered.insert(quintptr(registration));

    QSet<QString> names;
    for (const StateSymbol& symbol : StateSymbolsOf(archive))
        names.insert(symbol.name);
    QStringList unregistered;
    for (const StateSymbol& symbol : program) {
        if (!names.contains(symbol.name) || registered.contains(symbol.address + loadBias))
            continue;
        const bool kept =
            std::any_of(keptByName.begin(), keptByName.end(),
                        [&](const QString& kept) { return symbol.name.endsWith(kept); });
        // The registry's own lists, and the objects a changed QPointer global points at.
        const bool registry =
            symbol.name.contains(QLatin1String("library_state_detail::")) ||
            symbol.name.startsWith(QLatin1String("(anonymous namespace)::Globals()")) ||
            symbol.name.startsWith(QLatin1String("(anonymous namespace)::Registrations()"));
        if (!kept && !registry)
            unregistered << symbol.name;
    }
    QVERIFY2(unregistered.isEmpty(),
             qPrintable(QStringLiteral("globals that no LibraryGlobals registers: %1")
                            .arg(unregistered.join(QStringLiteral(", ")))));
}

QTEST_MAIN(LibraryStateTest)
#include "tst_library_state.moc"
