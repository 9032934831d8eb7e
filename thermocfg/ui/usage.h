#pragma once
// What `thermocfg --help` prints, before any window is made (it works without a display).

#include <QString>

namespace thermocfg {

QString UsageText();
// True when the arguments ask for the usage (--help or -h): the program prints it and ends.
bool AsksForUsage(int argc, char** argv);

} // namespace thermocfg
