/*
 * Builds a tab panel by hand: a tab bar centred over a framed pane, and one page covering the
 * whole panel for each tab. The bar's currentChanged drives showpage, which shows the matching
 * page and hides the rest, and then raises Change, so setvalue and a click take the same path.
 */
#include "settings/tabpanel.h"

#include <QFrame>
#include <QTabBar>

namespace vidrex {

tabpanel::tabpanel(QWidget* parent, const QRect& place, const std::vector<std::string>& tabs) : QWidget(parent)
{
    setGeometry(place);
    pane = new QFrame(this);
    pane->setFrameShape(QFrame::StyledPanel);
    bar = new QTabBar(this);
    bar->setDrawBase(false);
    bar->setFocusPolicy(Qt::NoFocus);
    for (const std::string& t : tabs)
        bar->addTab(QString::fromStdString(t));
    // The tabs sit centred on the pane's top edge.
    const QSize tabssize = bar->sizeHint();
    bar->setGeometry((place.width() - tabssize.width()) / 2, 0, tabssize.width(), tabssize.height());
    // The pane starts at half the bar's height, so the tabs straddle its top edge: a 24-high bar
    // puts the pane's top at 12.
    pane->setGeometry(0, tabssize.height() / 2, place.width(), place.height() - tabssize.height() / 2);
    for (size_t i = 0; i < tabs.size(); ++i) {
        auto* p = new QWidget(this);
        p->setGeometry(0, 0, place.width(), place.height());
        pages.push_back(p);
    }
    // Above the pages, which cover it with nothing.
    bar->raise();
    // The signal is connected only after this, so building the panel raises no Change.
    showpage(0);
    connect(bar, &QTabBar::currentChanged, this, [this](int index) {
        showpage(index);
        if (Change)
            Change();
    });
}

int tabpanel::value() const
{
    return bar->currentIndex();
}

void tabpanel::setvalue(int index)
{
    bar->setCurrentIndex(index);
}

void tabpanel::showpage(int index)
{
    for (size_t i = 0; i < pages.size(); ++i)
        pages[i]->setVisible(static_cast<int>(i) == index);
}

}  // namespace vidrex
