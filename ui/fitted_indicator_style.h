#pragma once

#include <QProxyStyle>

// The style of check boxes and radio buttons: their indicator shrinks to fit a control lower or
// narrower than it, so a template rectangle of 8 dialog units never cuts it off. It stays
// centred where the platform style puts it, and the text keeps its place.
class FittedIndicatorStyle : public QProxyStyle {
    Q_OBJECT
public:
    // One instance, over the application's style, for all dialogs.
    static FittedIndicatorStyle* Instance();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;

private:
    explicit FittedIndicatorStyle(QStyle* base);
};
