#include "report_list_view.h"

#include "dialog_units.h"

#include <QHeaderView>

ReportListView::ReportListView(QWidget* parent) : QTreeWidget(parent) {
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setColumnCount(0);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    // Narrow columns such as "M" and "A" keep the width they are given.
    header()->setMinimumSectionSize(1);
}

int ReportListView::InsertColumn(int column, const QString& heading, Alignment alignment,
                                 int width) {
    const int at = qBound(0, column, columnCount());
    setColumnCount(columnCount() + 1);
    QTreeWidgetItem* head = headerItem();
    for (int c = columnCount() - 1; c > at; --c) {
        head->setText(c, head->text(c - 1));
        head->setTextAlignment(c, Qt::Alignment(head->textAlignment(c - 1)));
    }
    head->setText(at, heading);
    const Qt::Alignment align = (alignment == kCenter ? Qt::AlignHCenter : Qt::AlignLeft) |
                                Qt::AlignVCenter;
    head->setTextAlignment(at, align);
    // Column widths are given for a font of 6-pixel characters, the dialog font they were
    // chosen for; they grow with a wider font as the dialog units do, so a UID still fits.
    setColumnWidth(at, width * BaseUnitsOf(font()).cx / kReferenceCharWidth);
    return at;
}

Qt::Alignment ReportListView::ColumnAlignment(int column) const {
    return Qt::Alignment(headerItem()->textAlignment(column));
}

int ReportListView::InsertItem(int row, const QString& text) {
    const int at = qBound(0, row, topLevelItemCount());
    auto* item = new QTreeWidgetItem;
    for (int c = 0; c < columnCount(); ++c)
        item->setTextAlignment(c, ColumnAlignment(c));
    item->setText(0, text);
    insertTopLevelItem(at, item);
    return at;
}

bool ReportListView::SetItemText(int row, int column, const QString& text) {
    QTreeWidgetItem* item = topLevelItem(row);
    if (!item || column < 0 || column >= columnCount())
        return false;
    item->setText(column, text);
    return true;
}

QString ReportListView::GetItemText(int row, int column) const {
    const QTreeWidgetItem* item = topLevelItem(row);
    return item ? item->text(column) : QString();
}

int ReportListView::GetItemCount() const {
    return topLevelItemCount();
}

void ReportListView::DeleteAllItems() {
    clear();
}
