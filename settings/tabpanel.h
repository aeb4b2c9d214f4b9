#pragma once
// A tab panel: a row of tabs over a framed pane, and a
// page of controls for each tab, of which only the selected tab's shows.
// Every page covers the whole panel, so a control's place on its page is
// its place on the panel; nothing on a page lies under the tabs.
//
// Qt's QTabWidget would place its pages only once it is first shown, and
// the forms give every control its place in window coordinates before that.
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

class QFrame;
class QTabBar;

namespace vidrex {

class tabpanel : public QWidget {
public:
    // The first tab is selected.
    tabpanel(QWidget* parent, const QRect& place, const std::vector<std::string>& tabs);

    QWidget* page(int index) const { return pages.at(static_cast<size_t>(index)); }
    QTabBar* tabbar() const { return bar; }
    // The selected tab's index.
    int value() const;
    void setvalue(int index);

    // Raised when another tab is selected, by a click or from code.
    std::function<void()> Change;

private:
    void showpage(int index);

    QFrame* pane;
    QTabBar* bar;
    std::vector<QWidget*> pages;
};

}  // namespace vidrex
