#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class Dialog;
class MainWindow;
class QWidget;
class TagFinderPage;
class ToolFixture;

// The running indicator's frames in the order the ticks show them.
extern const QString kIndicatorFrames[5];

// One protocol group of the "Find tags" page.
struct FinderGroup {
    const char* name;
    int useBox;
    int countBox;
    int listBox;
};
extern const FinderGroup kFinderGroups[3];

// Creates the main window and points the link at portName, closed, whatever discovery made of
// the boards: its probes wait only a few milliseconds between bytes, which a busy machine can
// miss. The boxes discovery showed are dropped.
MainWindow& CreateWindowOn(ToolFixture& tool, const QString& portName);

TagFinderPage* FinderPage(MainWindow& window);

// Switches pages the only way the tab strip allows: a mouse press on the tab.
bool ShowPage(MainWindow& window, int index);

// Clicks a control where an operator would; check boxes and radio buttons on their indicator.
void Click(QWidget* control);

QString ControlText(const Dialog& dialog, int id);
bool IsChecked(const Dialog& dialog, int id);
// Whether the control would show with its page (the page itself may be hidden behind another).
bool IsShown(const Dialog& dialog, int id);

// The log box's lines, time stamps removed.
QStringList LogBoxTexts(MainWindow& window);

// Sees every timer event of a page before the page does: how many came, and what the running
// indicator showed when each came.
class TimerEventWatch : public QObject {
public:
    explicit TimerEventWatch(Dialog& page);

    int events = 0;
    int lastTimerId = 0; // Qt's id, as the event carried it
    QStringList indicatorAtEvent;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Dialog& m_page;
};
