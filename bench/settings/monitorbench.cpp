// What one traffic line costs the main thread on a shown monitor window:
// the row inserted at the top of its list, which the serial handler pays at
// once, and the turn of the event loop that shows it, which lays the list
// out and paints it (one turn for all the lines that arrive together; the
// monitor's list shows them once their burst is over, timed here as if each
// line were a burst of its own). The main thread answers the serial line
// too, so both must stay small, and the same however long the program has
// run.
//
// The monitor's list (trafficlist, keeping its newest rows) is timed from
// empty and again once a long run's worth of lines has gone through it. The
// baseline, in the same run, is Qt's own QListWidget at its fastest
// settings (uniform row sizes) doing the same work: newest on top, the
// oldest row dropped past the same number of rows. The same QListWidget
// keeping every row shows what an unbounded list costs after that run.
//
// Figures, one per line at the end ("name: value"), in microseconds a line:
//   monitor_insert_us_from_empty, monitor_insert_us_after_long_run
//   monitor_turn_us_from_empty, monitor_turn_us_after_long_run
//   monitor_insert_long_run_vs_empty_ratio, monitor_turn_long_run_vs_empty_ratio
//   qlistwidget_insert_us_after_long_run, qlistwidget_turn_us_after_long_run
//   monitor_vs_qlistwidget_insert_ratio, monitor_vs_qlistwidget_turn_ratio
//   unbounded_insert_us_after_long_run, unbounded_turn_us_after_long_run
//   unbounded_vs_monitor_turn_ratio
#include <QApplication>
#include <QListWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "settings/trafficlist.h"
#include "settings/usbmon.h"
#include "tests/support/headlessqt.h"

namespace vidrex {
namespace {

using steady = std::chrono::steady_clock;

// A controller polling once a frame for about an hour.
constexpr int longrun = 100000;
// Lines timed per figure, and runs per figure (the best counts).
constexpr int timedlines = 2000;
constexpr int repetitions = 3;

const char* const lines[] = {"61 0C 01 6E  Rx-0", "74 04 00 00 00 01 79 ", "61 20 0F 90  Rx-0",
                             "72 20 00 81 00 00 00 00 00 00 00 00 00 00 00 00 00 00 13 "};

std::string lineat(int i)
{
    return lines[i % 4];
}

// A list under test: its widget, how a line goes in, how it is emptied,
// and what ends a line's wait to show (nothing for a list that shows at once).
struct listundertest {
    QWidget* widget;
    std::function<void(const std::string&)> insert;
    std::function<void()> clear;
    std::function<void()> show = [] {};
};

// Microseconds a line inserting, and in the turn of the event loop after it.
struct cost {
    double insert = 1e300;
    double turn = 1e300;
};

cost timelines(listundertest& list, int from)
{
    double insert = 0, turn = 0;
    for (int i = 0; i < timedlines; ++i) {
        const std::string line = lineat(from + i);
        const auto start = steady::now();
        list.insert(line);
        const auto inserted = steady::now();
        list.show();
        QCoreApplication::processEvents();
        const auto turned = steady::now();
        insert += std::chrono::duration<double, std::micro>(inserted - start).count();
        turn += std::chrono::duration<double, std::micro>(turned - inserted).count();
    }
    return {insert / timedlines, turn / timedlines};
}

cost best(cost a, cost b)
{
    return {std::min(a.insert, b.insert), std::min(a.turn, b.turn)};
}

// The best of the runs from empty, and of the runs after the long run.
std::pair<cost, cost> measure(listundertest& list)
{
    cost empty, longran;
    for (int r = 0; r < repetitions; ++r) {
        list.clear();
        QCoreApplication::processEvents();
        empty = best(empty, timelines(list, 0));
        list.clear();
        for (int i = 0; i < longrun; ++i)
            list.insert(lineat(i));
        list.show();
        QCoreApplication::processEvents();
        longran = best(longran, timelines(list, longrun));
    }
    return {empty, longran};
}

QListWidget* stocklist(QWidget& window)
{
    auto* list = new QListWidget(&window);
    list->setGeometry(260, 56, 274, 105);
    list->setUniformItemSizes(true);
    return list;
}

}  // namespace
}  // namespace vidrex

int main(int argc, char** argv)
{
    using namespace vidrex;
    prepareheadlessqt();
    QApplication app(argc, argv);

    // Each list alone in a shown window of the monitor's size, where the
    // monitor has it.
    QWidget monitorwindow, stockwindow, unboundedwindow;
    for (QWidget* w : {&monitorwindow, &stockwindow, &unboundedwindow}) {
        w->resize(841, 227);
        w->show();
    }
    auto* monitor = new trafficlist(&monitorwindow, usbmon::keptrows);
    monitor->setGeometry(260, 56, 274, 105);
    monitor->show();
    listundertest monitorlist{monitor, [monitor](const std::string& l) { monitor->insertnewest(l); },
                              [monitor] { monitor->deleteallrows(); }, [monitor] { monitor->showwaiting(); }};

    QListWidget* stock = stocklist(stockwindow);
    stock->show();
    listundertest stocklistbounded{stock,
                                   [stock](const std::string& l) {
                                       stock->insertItem(0, QString::fromStdString(l));
                                       if (stock->count() > usbmon::keptrows)
                                           delete stock->takeItem(stock->count() - 1);
                                   },
                                   [stock] { stock->clear(); }};

    QListWidget* unbounded = stocklist(unboundedwindow);
    unbounded->show();
    listundertest unboundedlist{unbounded,
                                [unbounded](const std::string& l) { unbounded->insertItem(0, QString::fromStdString(l)); },
                                [unbounded] { unbounded->clear(); }};
    QCoreApplication::processEvents();

    const auto [monitorempty, monitorlong] = measure(monitorlist);
    const cost stocklong = measure(stocklistbounded).second;
    const cost unboundedlong = measure(unboundedlist).second;

    std::printf("monitor list: %d rows kept; %d lines timed a figure, best of %d runs; long run %d lines\n\n",
                usbmon::keptrows, timedlines, repetitions, longrun);
    const std::pair<const char*, double> figures[] = {
        {"monitor_insert_us_from_empty", monitorempty.insert},
        {"monitor_insert_us_after_long_run", monitorlong.insert},
        {"monitor_turn_us_from_empty", monitorempty.turn},
        {"monitor_turn_us_after_long_run", monitorlong.turn},
        {"monitor_insert_long_run_vs_empty_ratio", monitorlong.insert / monitorempty.insert},
        {"monitor_turn_long_run_vs_empty_ratio", monitorlong.turn / monitorempty.turn},
        {"qlistwidget_insert_us_after_long_run", stocklong.insert},
        {"qlistwidget_turn_us_after_long_run", stocklong.turn},
        {"monitor_vs_qlistwidget_insert_ratio", monitorlong.insert / stocklong.insert},
        {"monitor_vs_qlistwidget_turn_ratio", monitorlong.turn / stocklong.turn},
        {"unbounded_insert_us_after_long_run", unboundedlong.insert},
        {"unbounded_turn_us_after_long_run", unboundedlong.turn},
        {"unbounded_vs_monitor_turn_ratio", unboundedlong.turn / monitorlong.turn},
    };
    for (const auto& [name, value] : figures)
        std::printf("%s: %.2f\n", name, value);
    return 0;
}
