#pragma once

#include <QTreeWidget>

// A list view in report style: rows of texts under column headings.
class ReportListView : public QTreeWidget {
    Q_OBJECT
public:
    enum Alignment { kLeft, kCenter };

    explicit ReportListView(QWidget* parent = nullptr);

    // The average character width the column widths are given for.
    static constexpr int kReferenceCharWidth = 6;

    int InsertColumn(int column, const QString& heading, Alignment alignment, int width);
    int InsertItem(int row, const QString& text); // the row the item went to
    bool SetItemText(int row, int column, const QString& text);
    QString GetItemText(int row, int column) const;
    int GetItemCount() const;
    void DeleteAllItems();

private:
    Qt::Alignment ColumnAlignment(int column) const;
};
