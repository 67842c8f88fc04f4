// The machine's assembly: builds the emulated PC from its parts and puts a host
// behind it. It sits above the machine's modules (bgi, dos, console, mousedrv)
// and the host front, and nothing of the machine calls up into it; a host calls
// MachineStart once, before the program runs.
//
// Offers: MachineConfig, MachineStart.
#pragma once

#include <string>
#include <vector>

#include "machine/host/host.h"

// What the machine is made of; a host fills it in before the machine starts.
struct MachineConfig {
  int adapter = 9;               // BGI driver number detectgraph reports; negative: no adapter
  bool mouseDriver = true;       // a driver answers on interrupt 33h
  bool mouseVectorIret = false;  // without a driver: 33h points at a bare IRET (CFh) instead of null
  int dosMajor = 5;              // DOS version, major part
  int dosMinor = 0;
  std::vector<int> occupiedVectors;  // interrupt vectors some other resident program holds
  std::string programPath;           // the executable DOS names (DosProgramPath); empty: the running one
};

// Installs the back end and builds the machine from the configuration: DOS
// version, interrupt vectors and the program's path, mouse driver, graphics adapter.
void MachineStart(const HostBackend& backend, const MachineConfig& config);
