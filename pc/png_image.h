// The graphics frame written as a PNG picture with the 16-colour palette, so that a plot can be
// kept, shown without a display, or checked by a test pixel by pixel.
#pragma once

#include <string_view>

#include "platform/files.h"
#include "pc/graphics.h"

namespace quarn {

// Writes the whole screen; a failed write leaves no file behind and an old one as it was, and says
// why as the system does ("No space left on device").
bool WritePng(const FrameBuffer& fb, std::string_view name, IoError& error, NameForm form = NameForm::kDos);

}  // namespace quarn
