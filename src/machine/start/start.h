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

// What the machine is made of and whose it is: an executable fills it in, a
// host starts the machine from it.
struct MachineConfig {
  int adapter = 9;               // BGI driver number detectgraph reports; negative: no adapter
  bool mouseDriver = true;       // a driver answers on interrupt 33h
  bool mouseVectorIret = false;  // without a driver: 33h points at a bare IRET (CFh) instead of null
  int dosMajor = 5;              // DOS version, major part
  int dosMinor = 0;
  std::vector<int> occupiedVectors;  // interrupt vectors some other resident program holds
  std::string programPath;           // the executable DOS names (DosProgramPath); empty: the running one

  // The program's identity, which the hosts show; the machine names nothing of its own.
  std::string title;             // the window's title
  std::string messagePrefix;     // begins each line a host writes for the user ("Name: ")
  std::string pictureName;       // saved pictures are NAME-001.png, NAME-002.png, ...; empty: "screen"
  std::string frameLogVariable;  // an environment variable that turns on the window's frame log; empty: none
  HostScreen icon;               // the window's icon (its pixels outlive the machine); none without pixels
};

// Installs the back end and builds the machine from the configuration: DOS
// version, interrupt vectors and the program's path, mouse driver, graphics adapter.
void MachineStart(const HostBackend& backend, const MachineConfig& config);
