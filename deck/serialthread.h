#pragma once
// The receive path of the deck-control line. The port's descriptor is
// watched by the event loop of the core thread, so the program sleeps until
// bytes arrive; every wake-up reads all waiting bytes and hands them on at
// once, and the handler (the protocol engine) writes its reply before the
// next read. While the port will not open, and after its device vanished,
// opening is tried again every second, without a message. Each port taken
// up anew is a new connection: `opened` runs before its first bytes, so
// that the handler can drop what the last one left half-received.
//
// Kept under its old name: it stands where the receive thread stood, but no
// thread of its own runs here.
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

class QSocketNotifier;

namespace vidrex {

class serialport;

class serialthread : public QObject {
    Q_OBJECT
public:
    serialthread(serialport& port, std::function<void(const std::string&)> newrxdata,
                 std::function<void()> opened = nullptr);
    ~serialthread() override;

    // Starts reception at the event loop's next turn.
    void Run();
    // Stops reception; nothing reaches the handler afterwards. The port
    // stays as it is.
    void Kill();
    bool running() const { return running_; }

private:
    void pass();
    void followdescriptor();
    void dropnotifier();

    serialport& port_;
    std::function<void(const std::string&)> newrxdata_;
    std::function<void()> opened_;
    std::unique_ptr<QSocketNotifier> notifier_;
    QTimer retry_;
    bool running_ = false;
};

}  // namespace vidrex
