// The GenSig menu: the parameters of an AM, FM or LFM signal read in the status pane, the signal
// generated (waveforms.h) and saved as a file of words for the memory loader and the plot.
#pragma once

namespace quarn {

struct Desk;

void AmItem(Desk& desk);
void FmItem(Desk& desk);
void LfmItem(Desk& desk);

}  // namespace quarn
