// Shows the tool at work for the README: an inventory on the "15693" page and a running search
// on "Find tags", each saved as a PNG. Runs the real window
// against a simulated board with the demo scenario, on whatever display it is given.
#include "app/main_window.h"
#include "app/page_tabs.h"
#include "finder/tag_finder_page_template.h"
#include "iso15693/iso15693_page_template.h"
#include "sim/simulated_board.h"
#include "ui/message_box.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

namespace {

void Settle(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

bool Save(QWidget& window, const QString& path) {
    Settle(200);
    if (!window.grab().save(path)) {
        std::fprintf(stderr, "talven-screenshot-scenes: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Talven"));
    if (argc != 3) {
        std::fprintf(stderr, "usage: talven-screenshot-scenes SCENARIO.json OUTPUT-DIR\n");
        return 2;
    }
    QString error;
    const std::optional<BoardScenario> scenario =
        BoardScenario::FromFile(QString::fromLocal8Bit(argv[1]), &error);
    if (!scenario) {
        std::fprintf(stderr, "talven-screenshot-scenes: %s\n", qPrintable(error));
        return 2;
    }
    const QDir output(QString::fromLocal8Bit(argv[2]));
    QTemporaryDir ports;
    QTemporaryDir work;
    QDir::setCurrent(work.path());
    qputenv("TALVEN_PORT_DIR", ports.path().toLocal8Bit());
    SimulatedBoard board(*scenario);
    if (!board.Plug(ports.path(), 3, &error)) {
        std::fprintf(stderr, "talven-screenshot-scenes: %s\n", qPrintable(error));
        return 1;
    }
    SetMessageBoxResponder([](QWidget*, const QString& text, const QString&) {
        std::fprintf(stderr, "talven-screenshot-scenes: message box: %s\n", qPrintable(text));
    });

    MainWindow window;
    window.Create(nullptr);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    Dialog* iso = window.Tabs().Page(0);
    QTest::mouseClick(iso->Control(IDC_SET_PROTOCOL), Qt::LeftButton);
    QTest::mouseClick(iso->Control(IDC_EXECUTE), Qt::LeftButton);
    bool saved = Save(window, output.filePath(QStringLiteral("page-15693-inventory.png")));

    QTest::mouseClick(window.Tabs().TabBar(), Qt::LeftButton, {},
                      window.Tabs().TabBar()->tabRect(1).center());
    Dialog* finder = window.Tabs().Page(1);
    QTest::mouseClick(finder->Control(IDC_RUN_STOP), Qt::LeftButton);
    Settle(2500);
    saved = Save(window, output.filePath(QStringLiteral("page-find-tags-running.png"))) && saved;
    QTest::mouseClick(finder->Control(IDC_RUN_STOP), Qt::LeftButton);
    return saved ? 0 : 1;
}
