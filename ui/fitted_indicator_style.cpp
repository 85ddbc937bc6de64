#include "fitted_indicator_style.h"

#include "ui_state.h"

#include <QApplication>
#include <QPointer>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QWidget>

namespace {
const LibraryGlobals kFittedIndicatorStyleGlobals{
    KeptState(kUiLibrary, "FittedIndicatorStyle::Instance()::instance", nullptr,
              "one style for the application's check boxes, made on first use"),
};
} // namespace

FittedIndicatorStyle::FittedIndicatorStyle(QStyle* base) : QProxyStyle(base) {}

FittedIndicatorStyle* FittedIndicatorStyle::Instance() {
    static QPointer<FittedIndicatorStyle> instance;
    if (!instance) {
        // A base of its own: the proxy takes over its base, which the application's style
        // must not be.
        instance = new FittedIndicatorStyle(QStyleFactory::create(QApplication::style()->name()));
        instance->setParent(qApp);
    }
    return instance;
}

void FittedIndicatorStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                         QPainter* painter, const QWidget* widget) const {
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    if ((element != PE_IndicatorCheckBox && element != PE_IndicatorRadioButton) || !button ||
        !widget) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    // Drawn where the style places it, shrunk to what the control can show.
    const QRect bounds = widget->rect();
    const QRect indicator = button->rect;
    const int side =
        qMin(qMin(indicator.width(), indicator.height()), qMin(bounds.width(), bounds.height()));
    QRect fitted(0, 0, side, side);
    fitted.moveCenter(indicator.center());
    fitted.moveLeft(qBound(bounds.left(), fitted.left(), bounds.right() - side + 1));
    fitted.moveTop(qBound(bounds.top(), fitted.top(), bounds.bottom() - side + 1));
    QStyleOptionButton fittedButton(*button);
    fittedButton.rect = fitted;
    QProxyStyle::drawPrimitive(element, &fittedButton, painter, widget);
}
