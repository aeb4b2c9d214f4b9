#pragma once
// The machine's serial devices, as full paths in a stable sorted order.
#include <functional>
#include <string>
#include <vector>

namespace vidrex {

// Every link in /dev/serial/by-id/, then the /dev/ttyUSB*, /dev/ttyACM* and
// /dev/ttyAMA* devices, then the /dev/ttyS* devices that have a real UART
// behind them; each group sorted by name (numbers in numeric order).
std::vector<std::string> serialdevices();

// Tests replace the machine's list (with pseudo-terminals); an empty
// function restores it.
void setserialdevicelister(std::function<std::vector<std::string>()> lister);

}  // namespace vidrex
