// The host front: the installed back end, the machine's configuration, and the
// poll that moves input from the back end into the machine.
#include "machine/host/host.h"

#include <cstdio>
#include <cstdlib>

#include "machine/bgi/graphics.h"
#include "machine/console/console.h"
#include "machine/dos/dos.h"
#include "machine/mousedrv/mousedrv.h"

namespace {
const HostBackend* Backend = nullptr;
MachineConfig Config;
const HostScreen* Screen = nullptr;
bool Dirty = false;
}  // namespace

void MachineStart(const HostBackend& backend, const MachineConfig& config) {
  Backend = &backend;
  Config = config;
  DosMachineStart(config);
  MouseDrvInstall(config.mouseDriver, config.mouseVectorIret);
  BgiMachineStart();
}

const MachineConfig& MachineConfiguration() { return Config; }

const HostBackend& Host() {
  if (Backend == nullptr) {
    std::fputs("machine: no host installed\n", stderr);
    std::abort();
  }
  return *Backend;
}

namespace {
std::uint64_t InputCount = 0;  // every key or mouse event a host delivered
}

void HostNoteInput() { ++InputCount; }

void HostPoll() {
  const std::uint64_t before = InputCount;
  Host().pump(false);
  if (InputCount == before && !ConKeyPending()) {
    if (Dirty && Screen != nullptr) {
      Dirty = false;
      Host().present(*Screen);
    }
    Host().pump(true);
  }
}

void HostSetScreen(const HostScreen* screen) {
  Screen = screen;
  Dirty = screen != nullptr;
}

const HostScreen* HostCurrentScreen() { return Screen; }

void HostMarkDirty() { Dirty = true; }

std::uint64_t HostTicks() { return Host().ticksMs(); }
