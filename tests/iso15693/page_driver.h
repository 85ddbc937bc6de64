#pragma once

#include "sim/board_faults.h"
#include "sim/board_scenario.h"

#include <QString>
#include <QStringList>

class Dialog;
class DropDownCombo;
class MainWindow;
class ReportListView;
class SimulatedBoard;
class ToolFixture;
class QWidget;

// One row of the inventory list as the page shows it.
struct ShownRow {
    QString label;
    QString uid;
    QString m;
    QString a;
    bool operator==(const ShownRow&) const = default;
};

// Drives the "15693" page of the real main window the way an operator does: clicks on the
// buttons and boxes, keys typed into the entries, items picked from the combo boxes' lists.
class PageDriver {
public:
    explicit PageDriver(MainWindow& window);

    Dialog& Page() const { return *m_page; }
    QWidget* Control(int id) const;

    void Click(int id);
    // Clicks the box only when its check state differs from checked.
    void SetChecked(int id, bool checked);
    bool IsChecked(int id) const;
    // Clears the entry (or the combo box's edit field) with the keyboard, then types text.
    void Type(int id, const QString& text);
    QString Text(int id) const;
    bool IsEnabled(int id) const;
    // Picks an item from the drop-down list of a combo box as a user does; false when the box
    // is disabled, has no such item or did not take the choice.
    [[nodiscard]] bool Pick(int comboId, int index);

    void ChooseCommand(int radioId) { Click(radioId); }
    void SetProtocol();
    void Execute();
    // Set Protocol with what the page shows, then a 16-slot inventory without AFI; true when
    // the list shows rows.
    bool SetUpAndInventory();

    QList<ShownRow> Rows() const;
    QStringList UidEntries() const;

private:
    Dialog* m_page;
};

// For a board that discovery must find also on a loaded machine: replies in one burst. A probe
// read ends 3 ms after a byte, which a reply paced by a held-up board thread can exceed.
inline constexpr BoardFaults kBurstReplies{.pacing = false};

// A field with one ISO 15693 tag, UID E007000012345678.
BoardScenario OneTag();

// Opens the main window over a board plugged in with kBurstReplies, so its discovery finds the
// board, and clears the board's faults; its replies stay in one burst each.
MainWindow& OpenOverBoard(ToolFixture& tool, SimulatedBoard& board);

// The main window's "Special functions" boxes.
bool AgcShownOn(MainWindow& window);
bool MainChannelAmShownOn(MainWindow& window);
void ClickSwitch(MainWindow& window, int id);

// The "--> " lines of texts with the frame's payload in place of the frame; other lines, and a
// frame that is not "01", its length low and high byte, "0304", the payload and "0000", as
// they are.
QStringList PayloadLines(const QStringList& texts);
// The payloads of the "--> " lines among texts.
QStringList SentPayloads(const QStringList& texts);
// The reply text of the last "<-- " line among texts; empty when there is none.
QString LastReply(const QStringList& texts);
