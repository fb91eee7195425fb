// The processor's eight input and eight output ports: files given to them (SI, SO, RSI, LF), and
// how a suspended IN gets its word and a suspended OUT delivers one, from a file or at the console.
#pragma once

#include "simulator/emulator.h"

namespace quarn {

void SelectInputCommand(Emulator& emu);   // SI
void SelectOutputCommand(Emulator& emu);  // SO
void ResetInputCommand(Emulator& emu);    // RSI
void ListPortFilesCommand(Emulator& emu); // LF

// The next word of an assigned input port into the port value; false, with the port value 0 and
// the reason shown, when the file cannot give one.
bool ReadInputPort(Emulator& emu, int port);

// The port value as a line of the assigned output port's file. A file that cannot be made is
// reported at once; a write that fails, when the file is closed.
void WriteOutputPort(Emulator& emu, int port);

// Empties the output buffers into their hidden files: at every stop, so that a failure is met at once.
void FlushOutputPorts(Emulator& emu);

// Closes every port file at the end of the session; the output files take their names.
void ClosePorts(Emulator& emu);

}  // namespace quarn
