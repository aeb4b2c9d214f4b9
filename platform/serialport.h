#pragma once
// The deck-control serial port: one of the machine's serial devices, opened
// raw at 38400 baud, 8 data bits, odd parity, one stop bit, without flow
// control, and never blocking the thread that uses it.
//
// Not thread-safe: one thread (the core thread) owns the object and makes
// every call.
#include <functional>
#include <string>
#include <string_view>

namespace vidrex {

class serialport {
public:
    serialport() = default;
    ~serialport();
    serialport(const serialport&) = delete;
    serialport& operator=(const serialport&) = delete;

    // Chooses the device at that place in serialdevices(). Any other number
    // leaves no device chosen and answers false. Closes the port first.
    bool setdevice(int index);
    // Chooses the device only when `listed` is an entry of serialdevices()
    // as it stands now; otherwise no device is chosen and the answer is
    // false. Closes the port first.
    bool setdevice(const std::string& listed);
    // The chosen device as listed (its full path); empty when none.
    const std::string& devicename() const { return device_; }

    // True when the port is open afterwards. Opening an open port keeps it
    // open. False with no device chosen, when the device is missing, when
    // another program holds it, or when it does not keep the deck line's
    // speed, byte size and parity (a pseudo-terminal has no parity to keep).
    bool open();
    // Closes the port; the device stays chosen.
    void close();
    bool isopen() const { return fd_ >= 0; }
    // The open descriptor, for watching it from an event loop; -1 when closed.
    int fd() const { return fd_; }

    // Every byte received and not yet read; empty when none is waiting.
    // Returns at once. When the device has gone (an adapter pulled, the
    // other end hung up) the port closes itself and lost() answers true.
    std::string readall();
    // Whether the last readall closed the port because the device had gone.
    bool lost() const { return lost_; }

    // Sends the bytes, waiting a few milliseconds at most while the device's
    // buffer is full; whatever does not fit by then is dropped. Failures are
    // not reported.
    void write(std::string_view bytes);
    // Drops everything received and not read and everything not yet sent.
    void flush();

    // Called after every open that changed the descriptor and every close,
    // so that whoever watches the descriptor can follow it.
    std::function<void()> descriptorchanged;

private:
    std::string device_;
    int fd_ = -1;
    bool lost_ = false;
};

}  // namespace vidrex
