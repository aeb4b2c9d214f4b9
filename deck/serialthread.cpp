#include "deck/serialthread.h"

#include <QSocketNotifier>

#include "platform/serialport.h"
#include "platform/threadturns.h"

namespace vidrex {

namespace {
// How long to wait before trying a port again that would not open, or whose
// device has gone.
constexpr int retryms = 1000;
}  // namespace

serialthread::serialthread(serialport& port, std::function<void(const std::string&)> newrxdata,
                           std::function<void()> opened)
    : port_(port), newrxdata_(std::move(newrxdata)), opened_(std::move(opened))
{
    retry_.setSingleShot(true);
    connect(&retry_, &QTimer::timeout, this, &serialthread::pass);
    port_.descriptorchanged = [this] { followdescriptor(); };
    followdescriptor();
}

serialthread::~serialthread()
{
    port_.descriptorchanged = nullptr;
}

// The thread that runs reception answers the line: on a busy machine a
// request must not wait for other work's turn to end.
void serialthread::Run()
{
    askshortturns();
    running_ = true;
    followdescriptor();
    retry_.start(0);
}

void serialthread::Kill()
{
    running_ = false;
    retry_.stop();
    dropnotifier();
}

// The notifier may be the one whose signal is running: let it go later.
void serialthread::dropnotifier()
{
    if (!notifier_)
        return;
    notifier_->setEnabled(false);
    notifier_.release()->deleteLater();
}

void serialthread::pass()
{
    if (!running_)
        return;
    if (!port_.open()) {
        retry_.start(retryms);
        return;
    }
    std::string bytes = port_.readall();
    bool lost = port_.lost();
    if (!bytes.empty() && running_)
        newrxdata_(bytes);
    if (lost && running_)
        retry_.start(retryms);
}

// The port opens and closes under other hands too (the preferences' port
// buttons, a vanished device): watch whatever descriptor it has now.
void serialthread::followdescriptor()
{
    int fd = port_.fd();
    if (notifier_ && notifier_->socket() == fd)
        return;
    dropnotifier();
    if (!running_)
        return;
    if (fd >= 0) {
        // Not watched before: a new connection.
        if (opened_)
            opened_();
        notifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        connect(notifier_.get(), &QSocketNotifier::activated, this, &serialthread::pass);
    } else if (!retry_.isActive()) {
        // Closed while a device is chosen: the next pass opens it again.
        retry_.start(0);
    }
}

}  // namespace vidrex
