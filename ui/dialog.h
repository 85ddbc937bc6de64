#pragma once

#include "control_handles.h"
#include "dialog_template.h"
#include "dialog_units.h"

#include <QDialog>
#include <functional>
#include <map>
#include <set>
#include <utility>
#include <vector>

class DataExchange;
class QRadioButton;
class QButtonGroup;

// A dialog built from its template: the main window (run modally) or a page (created as a child
// of another window). Handlers are routed by control id; members are exchanged with the
// controls through DoDataExchange.
class Dialog : public QDialog {
    Q_OBJECT
public:
    explicit Dialog(const DialogTemplate& dialogTemplate);
    ~Dialog() override;

    // Builds the window, initialises it and runs it modally; returns how it ended.
    int DoModal();
    // Builds the window as a hidden child of parent (a top-level window when parent is null)
    // and initialises it.
    bool Create(QWidget* parent);
    bool IsCreated() const { return m_created; }

    // true: controls into members; false: members into controls. Returns false when a value
    // failed its check; the members exchanged before it keep their new values.
    bool UpdateData(bool saveAndValidate = true);

    QWidget* Control(int id) const;
    ControlHandle GetDlgItem(int id) const { return ControlHandle(Control(id)); }
    // The radio buttons of the group that starts with firstId, in template order.
    std::vector<QRadioButton*> RadioGroup(int firstId) const;

    // A modal box over this window with an OK button; a null caption gives the application's
    // name.
    void MessageBox(const QString& text, const QString& caption = QString());

    // One window timer per id; setting it again restarts it. Like a low-priority platform timer,
    // it yields to input queued before it, and it never fires inside a handler that waits for
    // the reader: one that falls due meanwhile fires once when that handler has returned.
    void SetTimer(int id, int intervalMs);
    void KillTimer(int id);
    bool HasTimer(int id) const { return m_timers.count(id) != 0; }

    const DialogTemplate& Template() const { return m_template; }
    DialogBaseUnits BaseUnits() const { return m_units; }

    // Timer events arrive here with the id given to SetTimer.
    virtual void OnTimer(int id);

    // Ends the window's run (a modal one returns from DoModal). Every page in it is told first.
    void done(int result) override;

protected:
    virtual bool OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    virtual void DoDataExchange(DataExchange& dx);
    // Supplies the widget of a control the template cannot build itself (the tab strip).
    virtual QWidget* CreateCustomControl(const ControlSpec& spec);
    // The window this dialog is, or sits in, has ended: nothing of it may run any more. Stops the
    // dialog's timers; a page that keeps more going ends it here.
    virtual void OnWindowEnded();

    void EndDialog(int result);
    // Routes a control's clicks or selection changes to a handler. May be called before the
    // window is built: the routes are connected when the controls exist.
    void OnClicked(int id, std::function<void()> handler);
    void OnSelChange(int id, std::function<void()> handler);
    // A click on the control ends a wait for the reader at once while active() holds, before it
    // takes effect as usual (ways_out.h). May be called before the window is built.
    void MarkWayOut(int id, std::function<bool()> active);

    void timerEvent(QTimerEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

private:
    struct Route {
        int id;
        bool selectionChange;
        std::function<void()> handler;
    };

    void BuildControls();
    void Connect(const Route& route);
    void RunRoute(QWidget* control, const std::function<void()>& handler);
    bool IsChild() const;
    void TimerFellDue(int id);
    void PostDueTimers();
    void DeliverDueTimers();
    void DeliverTimer(int id);

    const DialogTemplate& m_template;
    DialogBaseUnits m_units;
    bool m_created = false;
    std::map<int, QWidget*> m_controls;
    std::vector<std::vector<QRadioButton*>> m_radioGroups;
    std::map<int, int> m_radioGroupOfId;
    std::map<int, int> m_timers; // our id -> Qt's timer id
    std::set<int> m_timersDue;   // fell due, not yet fired
    bool m_deliveringTimer = false;
    std::vector<Route> m_pendingRoutes;
    std::vector<std::pair<int, std::function<bool()>>> m_pendingWaysOut;
};
