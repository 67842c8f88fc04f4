// The machine's assembly: the host front, DOS, the mouse driver and the
// graphics library, each started from its part of the configuration.
#include "machine/start/start.h"

#include "machine/bgi/graphics.h"
#include "machine/console/console.h"
#include "machine/dos/dos.h"
#include "machine/mousedrv/mousedrv.h"

void MachineStart(const HostBackend& backend, const MachineConfig& config) {
  HostInstall(backend, ConKeyPending);
  DosMachineStart(config.dosMajor, config.dosMinor, config.occupiedVectors, config.programPath);
  MouseDrvInstall(config.mouseDriver, config.mouseVectorIret);
  BgiMachineStart(config.adapter);
}
