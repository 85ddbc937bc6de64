#pragma once

#include <QTabBar>
#include <QWidget>
#include <array>

class Dialog;
class ProtocolDefaultsDisplay;

// The tab strip (control 1000) with the two pages as its children. A mouse press on a tab
// switches pages, and so do the page keys (Ctrl+Tab, Ctrl+PgDn and back) from anywhere in the
// window; a tab change on the strip itself (its arrow keys) leaves the page shown.
class PageTabs : public QWidget {
    Q_OBJECT
public:
    explicit PageTabs(ProtocolDefaultsDisplay& switches);
    ~PageTabs() override;

    void InsertItem(int index, const QString& text);
    void CreatePages();
    void LayoutPages();
    // The press is handled by the strip first, which moves its focus to the tab under it.
    void OnLButtonDown(QMouseEvent* event);
    // step pages on (+1) or back (-1), wrapping around at either end.
    void OnPageKey(int step);

    int CurrentPage() const { return m_currentPage; }
    int PageCount() const { return m_pageCount; }
    Dialog* Page(int index) const { return m_pages.at(index); }
    QTabBar* TabBar() const;
    // The rectangle of a tab in the strip's client area.
    QRect ItemRect(int index) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    class Strip;

    void SwitchTo(int index, Qt::FocusReason reason);

    Strip* m_strip;
    std::array<Dialog*, 2> m_pages;
    int m_currentPage = 0;
    int m_pageCount = 2;
};
