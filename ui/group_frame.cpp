#include "group_frame.h"

#include "dialog_units.h"

#include <QPainter>
#include <QStyle>
#include <qdrawutil.h>

namespace {

constexpr int kTitleFlags =
    Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextShowMnemonic;

} // namespace

GroupFrame::GroupFrame(const QString& title, QWidget* parent) : QGroupBox(title, parent) {}

QRect GroupFrame::TitleRect() const {
    // The title starts 7 pixels in at the classic 6-pixel character width, and keeps that
    // proportion with other fonts.
    const int inset = (7 * BaseUnitsOf(font()).cx + 3) / 6;
    const QRect room(inset, 0, qMax(0, width() - 2 * inset), height());
    return fontMetrics().boundingRect(room, kTitleFlags, title()).intersected(room);
}

void GroupFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int top = fontMetrics().height() / 2 - 1;
    const QRect frame(0, top, width(), height() - top);
    const QRect text = title().isEmpty() ? QRect() : TitleRect();
    // The line stops a pixel short of the title on either side; whatever lies behind the
    // frame shows through the gap.
    painter.setClipRegion(QRegion(rect()).subtracted(text.adjusted(-1, 0, 1, 0)));
    qDrawShadeRect(&painter, frame, palette(), true, 1, 0);
    painter.setClipping(false);
    if (!text.isEmpty())
        style()->drawItemText(&painter, text, kTitleFlags, palette(), isEnabled(), title(),
                              QPalette::WindowText);
}
