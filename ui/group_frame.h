#pragma once

#include <QGroupBox>

// A group box drawn as a dialog template means it: the etched frame fills the control's
// rectangle, its top line runs through the middle of the title, and the title sits on that
// line near its left end. The controls of the group are its siblings, so nothing inside the
// rectangle is moved to make room for the title.
class GroupFrame : public QGroupBox {
    Q_OBJECT
public:
    explicit GroupFrame(const QString& title, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect TitleRect() const;
};
