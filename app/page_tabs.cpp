#include "page_tabs.h"

#include "finder/tag_finder_page.h"
#include "iso15693/iso15693_page.h"
#include "ui/dialog_focus.h"
#include "ui/page_keys.h"

#include <QMouseEvent>
#include <QStyleOptionTabWidgetFrame>
#include <QStylePainter>

class PageTabs::Strip : public QTabBar {
public:
    explicit Strip(PageTabs& owner) : QTabBar(&owner), m_owner(owner) {
        setDrawBase(false);
        setExpanding(false);
        // The strip is as wide as its tabs; scroll buttons would push the first one aside.
        setUsesScrollButtons(false);
        // No tab stop: a click focuses the strip, the Tab key passes it by.
        setFocusPolicy(Qt::ClickFocus);
    }
    void DefaultMousePress(QMouseEvent* event) { QTabBar::mousePressEvent(event); }

protected:
    void mousePressEvent(QMouseEvent* event) override { m_owner.OnLButtonDown(event); }

private:
    PageTabs& m_owner;
};

PageTabs::PageTabs(ProtocolDefaultsDisplay& switches)
    : m_strip(new Strip(*this)), m_pages{new Iso15693Page(switches), new TagFinderPage} {
    InstallPageKeys(this, [this](int step) { OnPageKey(step); });
}

PageTabs::~PageTabs() {
    for (Dialog* page : m_pages)
        delete page;
}

void PageTabs::InsertItem(int index, const QString& text) {
    m_strip->insertTab(index, text);
    m_strip->resize(m_strip->sizeHint());
}

QRect PageTabs::ItemRect(int index) const {
    return m_strip->tabRect(index).translated(m_strip->pos());
}

void PageTabs::CreatePages() {
    m_currentPage = 0;
    for (int index = 0; index < m_pageCount; ++index) {
        m_pages[index]->Create(this);
        // A page has no caption; screen readers call it by its tab.
        m_pages[index]->setAccessibleName(m_strip->tabText(index));
    }
    LayoutPages();
}

void PageTabs::LayoutPages() {
    // Client and item rectangles with exclusive right and bottom edges.
    const int clientRight = width();
    const int clientBottom = height();
    const QRect item = ItemRect(0);
    const int itemBottom = item.y() + item.height();
    const QRect page(item.x(), itemBottom + 1, clientRight - item.x() - 1,
                     clientBottom - itemBottom - 2);
    for (int index = 0; index < m_pageCount; ++index) {
        m_pages[index]->setGeometry(page);
        m_pages[index]->raise();
        m_pages[index]->setVisible(index == 0);
    }
}

void PageTabs::OnLButtonDown(QMouseEvent* event) {
    QMouseEvent onStrip(
        event->type(), m_strip->mapFrom(this, mapFromGlobal(event->globalPosition())),
        event->globalPosition(), event->button(), event->buttons(), event->modifiers());
    m_strip->DefaultMousePress(&onStrip);
    if (m_strip->currentIndex() == m_currentPage || m_strip->currentIndex() < 0)
        return;
    SwitchTo(m_strip->currentIndex(), Qt::MouseFocusReason);
}

void PageTabs::OnPageKey(int step) {
    // From the page shown, whichever tab the strip's own arrow keys may have moved to.
    const int index = (m_currentPage + step % m_pageCount + m_pageCount) % m_pageCount;
    m_strip->setCurrentIndex(index);
    if (index != m_currentPage)
        SwitchTo(index, Qt::ShortcutFocusReason);
}

void PageTabs::SwitchTo(int index, Qt::FocusReason reason) {
    m_pages[m_currentPage]->hide();
    m_currentPage = index;
    m_pages[m_currentPage]->show();
    SetDialogFocus(m_pages[m_currentPage], reason);
}

void PageTabs::mousePressEvent(QMouseEvent* event) {
    OnLButtonDown(event);
}

void PageTabs::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionTabWidgetFrame frame;
    frame.initFrom(this);
    const int itemBottom = m_strip->geometry().bottom() + 1;
    frame.rect = QRect(0, itemBottom - 1, width(), height() - itemBottom + 1);
    frame.tabBarSize = m_strip->size();
    frame.shape = QTabBar::RoundedNorth;
    frame.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    painter.drawPrimitive(QStyle::PE_FrameTabWidget, frame);
}

QTabBar* PageTabs::TabBar() const {
    return m_strip;
}
